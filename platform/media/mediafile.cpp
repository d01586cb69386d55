#include "mediafile.h"

#include "nativepath.h"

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
    if (head.size() >= 12 && head.startsWith("RIFF")) {
        const QByteArray form = head.mid(8, 4);
        if (form == "AVI ")
            return DeviceType::DigitalVideo;
        if (form == "WAVE")
            return DeviceType::WaveAudio;
    }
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

MediaFile::MediaFile(const QString& path) : native_(paths::toNative(path)) {
    if (native_.isEmpty())
        throw MediaError(QStringLiteral("No file name was given"));
    if (native_.contains('\0'))
        throw MediaError(systemError(ENOENT));
    // Only a regular file is opened at all: opening a FIFO would wait for (or release) its
    // writer. O_NONBLOCK covers a regular file swapped for a FIFO after the check.
    struct stat named;
    if (::stat(native_.constData(), &named) != 0)
        throw MediaError(systemError(errno));
    if (S_ISDIR(named.st_mode))
        throw MediaError(QStringLiteral("The name is of a folder, not a file"));
    if (!S_ISREG(named.st_mode))
        throw MediaError(QStringLiteral("Only regular files can be played"));
    fd_ = ::open(native_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0)
        throw MediaError(systemError(errno));
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw MediaError(QStringLiteral("Only regular files can be played"));
    }
    size_ = st.st_size;
    if (size_ == 0) {
        ::close(fd_);
        throw MediaError(QStringLiteral("The file is empty"));
    }
    // The descriptor may block again: it is a regular file.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    char head[12];
    const ssize_t got = ::pread(fd_, head, sizeof head, 0);
    if (got < 0) {
        const int error = errno;
        ::close(fd_);
        throw MediaError(systemError(error));
    }
    type_ = sniffType(QByteArray(head, int(got)));
    if (type_ == DeviceType::None) {
        ::close(fd_);
        throw MediaError(
            QStringLiteral("The file is not a video (AVI), wave audio (WAV) or MIDI file"));
    }
}

MediaFile::~MediaFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

int MediaFile::takeFd() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

QByteArray MediaFile::readAll(qint64 limit) {
    if (size_ > limit)
        throw MediaError(QStringLiteral("The file is too large for its kind"));
    QByteArray data(int(size_), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size_) {
        const ssize_t got = ::pread(fd_, data.data() + done, size_t(size_ - done), done);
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
