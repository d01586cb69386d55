// A bare Qt Widgets window of the player window's size, for comparing launch time and
// memory with the player (launch.sh).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare Qt Window");
    window.setGeometry(252, 103, 501, 403);
    window.show();
    return app.exec();
}
