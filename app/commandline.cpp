/*
 * Turns the program's arguments into one CommandLine. Options are recognised until "--". Help and
 * version end the parse at once. A bad option or a URL that is not a local file marks the result
 * Invalid, but reading goes on. Each accepted name becomes an absolute path.
 */
#include "commandline.h"

#include "folders.h"
#include "nativepath.h"

#include <QFile>
#include <QUrl>

namespace {

// Empty means refused: a "file:" URL that is invalid, not local, or names another host. Example:
// "clip.avi" with workingFolder "/home/a" gives cleanFolder(joinPath("/home/a", "clip.avi")).
QString absolutePath(const QByteArray& argument, const QString& workingFolder) {
    QString path = paths::fromNative(argument);
    // A URL is parsed by QUrl, never by hand; only local files are accepted.
    if (argument.startsWith("file:")) {
        const QUrl url(QString::fromUtf8(argument));
        const bool here = url.host().isEmpty() || url.host() == QLatin1String("localhost");
        if (!url.isValid() || !url.isLocalFile() || !here)
            return QString();
        // The URL's path goes back to bytes, so it is read the same way as a plain argument.
        path = paths::fromNative(QFile::encodeName(url.toLocalFile()));
    }
    if (!path.startsWith(QLatin1Char('/')))
        path = controls::joinPath(workingFolder, path);
    return controls::cleanFolder(path);
}

} // namespace

CommandLine parseCommandLine(const QList<QByteArray>& arguments, const QString& workingFolder) {
    CommandLine result;
    // After "--", even "-x" is taken as a file name.
    bool options = true;
    for (const QByteArray& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            // Paths and errors gathered so far are dropped.
            return {CommandLine::Help, {}, {}};
        } else if (options && argument == "--version") {
            return {CommandLine::Version, {}, {}};
        } else if (options && argument.startsWith('-') && argument.size() > 1) {
            // The loop goes on, so later paths are still collected and the last error is the one
            // kept.
            result.action = CommandLine::Invalid;
            result.error = QStringLiteral("unknown option %1").arg(paths::fromNative(argument));
        } else if (!argument.isEmpty()) {
            const QString path = absolutePath(argument, workingFolder);
            if (path.isEmpty()) {
                result.action = CommandLine::Invalid;
                result.error =
                    QStringLiteral("%1 is not a local file").arg(QString::fromLocal8Bit(argument));
            } else {
                result.paths << path;
            }
        }
    }
    return result;
}

QList<QByteArray> commandLineArguments(int argc, char** argv) {
    QList<QByteArray> arguments;
    // Starts at 1 to skip the program's name.
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

QString usageText() {
    return QStringLiteral(
        "Usage: telvo [OPTION]... [FILE|FOLDER]...\n"
        "Play AVI video, WAV sound and MIDI music (.mid, .midi, .rmi, .kar).\n"
        "\n"
        "With one file: the lists show its folder with the file selected, and it plays.\n"
        "With several files of one folder: they are selected and played one after another.\n"
        "With a folder: the lists show it.\n"
        "When the player already runs, it is given the files and comes to the front.\n"
        "\n"
        "  -h, --help     show this help and end\n"
        "      --version  show the version and end\n"
        "\n"
        "Environment: TELVO_SOUNDFONT names the soundfont for MIDI music.\n");
}

QString versionText() {
    return QStringLiteral("telvo (Dunmere's Telvo Player) %1\n").arg(QStringLiteral(TELVO_VERSION));
}
