#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are byte strings that need not be valid UTF-8. A QString made by
// fromNative() keeps every byte that is not part of a valid UTF-8 sequence as a lone
// surrogate U+DC80..U+DCFF, so toNative() gives back exactly the bytes on disk. Qt's own
// conversion replaces such bytes with U+FFFD, and the file could then never be opened.
namespace paths {

QString fromNative(const QByteArray& bytes);
QByteArray toNative(const QString& path);

} // namespace paths
