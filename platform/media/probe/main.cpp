// telvo-probe FILE...: opens each file as the player does and prints one tab-separated line:
// path, device type (or "error"), length in ms, what the device plays of a wave or MIDI file
// (its container and sound: "RF64 wave, 48000 Hz, 6 channels, speakers 0x3F", "RMID, 2
// tracks, 480 ticks a beat"), error text. With --play it also plays each file to its end
// through a silent real-time output and adds the notify result and the milliseconds the play
// took. Exit status 0 when every file opened, 1 otherwise.
#include "mediadevice.h"
#include "mediafile.h"
#include "miditempo.h"
#include "nativepath.h"
#include "riff.h"
#include "wavsource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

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

QByteArray containerName(const QByteArray& head) {
    switch (media::riff::form(head).layout) {
    case media::riff::Layout::Riff:
        return "RIFF";
    case media::riff::Layout::Rf64:
        return "RF64";
    case media::riff::Layout::Bw64:
        return "BW64";
    case media::riff::Layout::Wave64:
        return "Wave64";
    case media::riff::Layout::None:
        break;
    }
    return "?";
}

// The container and sound of a wave or MIDI file as the device reads them; empty for video.
// Throws MediaError as the device's open does.
QByteArray formatText(const QByteArray& path) {
    media::MediaFile file(paths::fromNative(path));
    if (file.type() == media::DeviceType::WaveAudio) {
        const int fd = file.takeFd();
        QByteArray head(40, '\0');
        head.truncate(int(std::max<ssize_t>(0, ::pread(fd, head.data(), size_t(head.size()), 0))));
        const std::unique_ptr<media::PcmSource> source = media::openWav(fd);
        QByteArray text = containerName(head) + " wave, " + QByteArray::number(source->rate()) +
                          " Hz, " + QByteArray::number(source->channels()) +
                          (source->channels() == 1 ? " channel" : " channels");
        if (source->speakers())
            text += ", speakers 0x" + QByteArray::number(source->speakers(), 16).toUpper();
        return text;
    }
    if (file.type() == media::DeviceType::Sequencer) {
        const QByteArray whole = file.readAll(64 * 1024 * 1024);
        const QByteArray smf = media::midi::standardFile(whole);
        if (smf.size() < 14)
            return "MIDI";
        const int tracks = (quint8(smf[10]) << 8) | quint8(smf[11]);
        const int division = (quint8(smf[12]) << 8) | quint8(smf[13]);
        QByteArray text = (smf.size() == whole.size() ? "SMF, " : "RMID, ") +
                          QByteArray::number(tracks) + " tracks";
        if (!(division & 0x8000))
            text += ", " + QByteArray::number(division) + " ticks a beat";
        return text;
    }
    return QByteArray();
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
                                   QByteArray::number(device.length()), formatText(file),
                                   QByteArray()};
            if (play) {
                QElapsedTimer clock;
                clock.start();
                const media::NotifyResult result = playToEnd(device);
                line << resultName(result) << QByteArray::number(clock.elapsed());
            }
            printLine(line);
        } catch (const media::MediaError& e) {
            allOpened = false;
            printLine({file, "error", "0", QByteArray(), e.message().toUtf8()});
        }
        device.close();
    }
    return allOpened ? 0 : 1;
}
