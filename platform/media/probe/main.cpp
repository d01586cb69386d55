// telvo-probe FILE...: opens each file as the player does and prints one tab-separated line:
// path, device type (or "error"), length in ms, error text. With --play it also plays each
// file to its end through a silent real-time output and adds the notify result and the
// milliseconds the play took. Exit status 0 when every file opened, 1 otherwise.
#include "mediadevice.h"
#include "nativepath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

const char* resultName(media::NotifyResult result) {
    switch (result) {
    case media::NotifyResult::Successful:
        return "successful";
    case media::NotifyResult::Superseded:
        return "superseded";
    case media::NotifyResult::Aborted:
        return "aborted";
    case media::NotifyResult::Failure:
        return "failure";
    }
    return "failure";
}

// Fields are printed as they are; a tab or line break inside one would break the line.
QByteArray field(QByteArray text) {
    text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return text;
}

void printLine(const QList<QByteArray>& fields) {
    QByteArray line;
    for (const QByteArray& f : fields) {
        if (!line.isEmpty())
            line += '\t';
        line += field(f);
    }
    line += '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// Plays to the end; answers the notify result, or failure when nothing comes in a long while.
media::NotifyResult playToEnd(media::MediaDevice& device) {
    media::NotifyResult result = media::NotifyResult::Failure;
    QEventLoop loop;
    QObject::connect(&device, &media::MediaDevice::notify, &loop, [&](media::NotifyResult r) {
        result = r;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(int(std::min<qint64>(device.length() * 2 + 10000, INT_MAX)));
    device.play(true);
    loop.exec();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool play = false;
    QList<QByteArray> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--play") {
            play = true;
        } else if (options && (arg == "--help" || arg == "-h")) {
            std::printf("usage: telvo-probe [--play] [--] FILE...\n");
            return 0;
        } else {
            files << arg;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: telvo-probe [--play] [--] FILE...\n");
        return 2;
    }
    if (play)
        media::setSilentOutput(true);

    bool allOpened = true;
    media::MediaDevice device;
    for (const QByteArray& file : files) {
        try {
            device.open(paths::fromNative(file));
            QList<QByteArray> line{file, media::typeName(device.type()).toUtf8(),
                                   QByteArray::number(device.length()), QByteArray()};
            if (play) {
                QElapsedTimer clock;
                clock.start();
                const media::NotifyResult result = playToEnd(device);
                line << resultName(result) << QByteArray::number(clock.elapsed());
            }
            printLine(line);
        } catch (const media::MediaError& e) {
            allOpened = false;
            printLine({file, "error", "0", e.message().toUtf8()});
        }
        device.close();
    }
    return allOpened ? 0 : 1;
}
