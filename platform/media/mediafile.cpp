#include "mediafile.h"

#include "nativepath.h"
#include "riff.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

QString messageText(const char* text) {
    QString message = QString::fromUtf8(text).trimmed();
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return message.isEmpty() ? QStringLiteral("Unknown error code") : message;
}

DeviceType sniffType(const QByteArray& head) {
    if (head.startsWith("MThd"))
        return DeviceType::Sequencer;
    const riff::Form form = riff::form(head);
    if (form.layout == riff::Layout::Riff && form.type == "AVI ")
        return DeviceType::DigitalVideo;
    if (form.layout == riff::Layout::Riff && form.type == "RMID")
        return DeviceType::Sequencer;
    // RF64 and Wave64 carry wave audio only.
    if (form.layout != riff::Layout::None && form.type == "WAVE")
        return DeviceType::WaveAudio;
    return DeviceType::None;
}

namespace {

QString systemError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("The file cannot be found");
    case EACCES:
    case EPERM:
        return QStringLiteral("The file cannot be read: permission denied");
    case ENAMETOOLONG:
        return QStringLiteral("The file name is too long");
    default:
        return QStringLiteral("The file cannot be read: %1")
            .arg(QString::fromLocal8Bit(strerror(error)));
    }
}

} // namespace

MediaFile::MediaFile(const QString& path) : m_native(paths::toNative(path)) {
    if (m_native.isEmpty())
        throw MediaError(QStringLiteral("No file name was given"));
    if (m_native.contains('\0'))
        throw MediaError(systemError(ENOENT));
    // Only a regular file is opened at all: opening a FIFO would wait for (or release) its
    // writer. O_NONBLOCK covers a regular file swapped for a FIFO after the check.
    struct stat named;
    if (::stat(m_native.constData(), &named) != 0)
        throw MediaError(systemError(errno));
    if (S_ISDIR(named.st_mode))
        throw MediaError(QStringLiteral("The name is of a folder, not a file"));
    if (!S_ISREG(named.st_mode))
        throw MediaError(QStringLiteral("Only regular files can be played"));
    m_fd = ::open(m_native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        throw MediaError(systemError(errno));
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        throw MediaError(QStringLiteral("Only regular files can be played"));
    }
    m_size = st.st_size;
    if (m_size == 0) {
        ::close(m_fd);
        throw MediaError(QStringLiteral("The file is empty"));
    }
    // The descriptor may block again: it is a regular file.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    char head[40];
    const ssize_t got = ::pread(m_fd, head, sizeof head, 0);
    if (got < 0) {
        const int error = errno;
        ::close(m_fd);
        throw MediaError(systemError(error));
    }
    m_type = sniffType(QByteArray(head, int(got)));
    if (m_type == DeviceType::None) {
        ::close(m_fd);
        throw MediaError(
            QStringLiteral("The file is not a video (AVI), wave audio (WAV) or MIDI file"));
    }
}

MediaFile::~MediaFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int MediaFile::takeFd() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

QByteArray MediaFile::readAll(qint64 limit) {
    if (m_size > limit)
        throw MediaError(QStringLiteral("The file is too large for its kind"));
    QByteArray data(int(m_size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < m_size) {
        const ssize_t got = ::pread(m_fd, data.data() + done, size_t(m_size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw MediaError(systemError(errno));
        if (got == 0)
            break;
        done += got;
    }
    data.truncate(int(done));
    return data;
}

} // namespace media
