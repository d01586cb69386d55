// A bare Qt Widgets window of the player window's size, for comparing launch time and
// memory with the player (launch.sh). With --text it also holds what any window of text
// and lists pays for at its first paint (the font configuration, a font file, the item
// views and the accessibility bridge they wake), but none of the player's own work.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QWidget window;
    window.setWindowTitle(text ? "Qt Window With Text" : "Bare Qt Window");
    window.setGeometry(252, 103, 501, 403);
    if (text) {
        QFont font("Liberation Sans");
        font.setPixelSize(13);
        font.setBold(true);
        window.setFont(font);
        auto* label = new QLabel("Bare Qt window with text and lists", &window);
        label->setGeometry(10, 10, 300, 20);
        auto* combo = new QComboBox(&window);
        combo->addItem("/");
        combo->setGeometry(10, 40, 150, 24);
        auto* list = new QListWidget(&window);
        list->addItems({"one.avi", "two.wav", "three.mid"});
        list->setGeometry(10, 70, 150, 200);
        auto* button = new QPushButton("Close", &window);
        button->setGeometry(10, 280, 80, 28);
    }
    window.show();
    return app.exec();
}
