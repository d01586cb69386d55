/*
 * Pure helpers for the window: time texts, path joining and splitting, extension-based file kinds,
 * a stat-based path kind and the knob-to-volume packing.
 */
#include "playerlogic.h"

#include "folders.h"
#include "nativepath.h"

#include <sys/stat.h>

namespace Main {

QString formatMinSec(qint32 milliseconds) {
    const qint32 seconds = milliseconds / 1000;
    const qint32 minutes = seconds / 60;
    // Example: 83500 ms gives 83 s, minutes 1 and rest "23", so "1:23"; 5000 ms gives "5", padded
    // to "0:05".
    QString rest = QString::number(seconds % 60).left(2);
    if (rest.size() == 1)
        rest.prepend('0');
    return QString::number(minutes) + ':' + rest;
}

QString elapsedOfTotal(qint64 elapsedMs, qint64 totalMs) {
    // Both values are narrowed to qint32 before formatting.
    return formatMinSec(qint32(elapsedMs)) + QStringLiteral(" of ") + formatMinSec(qint32(totalMs));
}

QString AddBackslash(const QString& path) {
    // "/" is the only separator here: a folder may well end in ":" or "\\".
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString fileExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0)
        return {};
    const QString extension = path.mid(dot);
    // A dot in a folder name is not an extension: "/a.b/c" yields ".b/c", which holds "/", so
    // empty is returned.
    if (extension.contains('/') || extension.contains('\\') || extension.contains(':'))
        return {};
    return extension;
}

bool isVideoFile(const QString& path) {
    return fileExtension(path).compare(".avi", Qt::CaseInsensitive) == 0;
}

bool isMidiFile(const QString& path) {
    const QString extension = fileExtension(path);
    for (const char* midi : {".mid", ".midi", ".rmi", ".kar"}) {
        if (extension.compare(QLatin1String(midi), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString playingText(const QString& path) {
    QString name = controls::shownName(path);
    for (QChar& c : name) {
        // Only ASCII letters change; other characters keep their case.
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return "Playing " + name;
}

PathKind pathKind(const QString& path) {
    struct stat st;
    // A failed stat, for whatever reason, counts as Missing; stat follows symbolic links.
    if (::stat(paths::toNative(path).constData(), &st) != 0)
        return PathKind::Missing;
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

QString parentFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0 or no slash at all gives "/": "/a" and "a" both give "/", "/x/y" gives
    // "/x".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

quint32 knobVolume(int position) {
    // The product is cut to 16 bits; position 5 gives 32765 in each word.
    const auto level = static_cast<quint16>(position * 6553);
    return level + level * 65536u;
}

} // namespace Main
