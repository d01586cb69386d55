// Shows the player's marquee animating in a window of its own for a number of seconds
// (default 10), then prints how many frames reached the screen. Used by idle_cpu.sh.
#include "marque.h"
#include "playermarque.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

class CountingMarque : public KVMarque {
public:
    long Frames = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++Frames;
        KVMarque::paintEvent(event);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    CountingMarque marque;
    ApplyPlayerSettings(marque);
    marque.setWindowTitle(QStringLiteral("Marquee"));
    marque.show();
    marque.SetActive(true);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    const int status = app.exec();
    std::printf("frames %ld in %d s\n", marque.Frames, seconds);
    return status;
}
