#include "playerlogic.h"

#include <QDir>

namespace Main {

QString FormatMinSec(qint32 milliseconds) {
    const qint32 seconds = milliseconds / 1000;
    const qint32 minutes = seconds / 60;
    QString rest = QString::number(seconds % 60).left(2);
    if (rest.size() == 1)
        rest.prepend('0');
    return QString::number(minutes) + ':' + rest;
}

QString AddBackslash(const QString& path) {
    if (path.isEmpty())
        return path;
    const QChar last = path.back();
    if (last == '\\' || last == '/' || last == ':')
        return path;
    return path + QDir::separator();
}

QString FileExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0)
        return {};
    const QString extension = path.mid(dot);
    if (extension.contains('/') || extension.contains('\\') || extension.contains(':'))
        return {};
    return extension;
}

bool IsVideoFile(const QString& path) {
    return FileExtension(path).compare(".avi", Qt::CaseInsensitive) == 0;
}

bool IsMidiFile(const QString& path) {
    return FileExtension(path).compare(".mid", Qt::CaseInsensitive) == 0;
}

QString PlayingText(const QString& path) {
    QString name = path;
    for (QChar& c : name) {
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return "Playing " + name;
}

} // namespace Main
