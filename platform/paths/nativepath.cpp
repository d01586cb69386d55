/*
 * Converts Linux file-name bytes to QString and back without loss. fromNative decodes valid UTF-8
 * and maps every other byte to one lone surrogate. toNative turns exactly those surrogates back
 * into their bytes and encodes everything else as UTF-8.
 */
#include "nativepath.h"

#include <algorithm>

namespace paths {

namespace {

// Length of the valid UTF-8 sequence starting at s[i] and its code point, or 0.
int validSequence(const QByteArray& s, int i, char32_t* cp) {
    // Reads byte k as unsigned, because char may be signed and bytes from 0x80 up would otherwise
    // compare as negative.
    const auto byte = [&](int k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int len;
    char32_t value;
    char32_t min;
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2, value = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, value = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, value = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid, so its bytes are escaped one at a
    // time.
    if (i + len > s.size())
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and encoded surrogates; C0 80, for example,
    // decodes to 0, which is below its minimum of 0x80.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *cp = value;
    return len;
}

} // namespace

QString fromNative(const QByteArray& bytes) {
    // Most names are plain ASCII, which converts one byte to one character.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    for (int i = 0; i < bytes.size();) {
        char32_t cp;
        const int len = validSequence(bytes, i, &cp);
        if (len == 0) {
            // Only bytes 0x80 to 0xFF can get here, because ASCII is always valid, so the escape
            // lies in U+DC80 to U+DCFF; the next byte starts a fresh decoding attempt.
            out.append(QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(cp)) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += len;
    }
    return out;
}

QByteArray toNative(const QString& path) {
    QByteArray out;
    out.reserve(path.size());
    for (int i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        if (u >= 0xDC80 && u <= 0xDCFF) {
            out.append(char(u - 0xDC00));
        } else if (QChar::isHighSurrogate(u) && i + 1 < path.size() &&
                   QChar::isLowSurrogate(path[i + 1].unicode())) {
            out.append(QString(path.constData() + i, 2).toUtf8());
            ++i;
        } else {
            out.append(QString(QChar(u)).toUtf8());
        }
    }
    return out;
}

} // namespace paths
