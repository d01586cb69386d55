/*
 * Opens a media file for reading and decides from its first bytes which of three device types will
 * play it, turning each system failure into a MediaError whose text gives the reason. The
 * constructor checks the path by name, opens it, checks the open descriptor again, rejects an
 * empty file, then reads up to 40 bytes for sniffType. MediaFile owns the descriptor until takeFd
 * hands it to the caller. readAll reads through that same descriptor at explicit offsets, so the
 * descriptor's own file offset never moves.
 */
#include "mediafile.h"

#include "devicetexts.h"
#include "nativepath.h"
#include "riff.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

// The MIDI header is tested before any RIFF form. "AVI " and "RMID" count only in a plain RIFF
// layout, while "WAVE" matches in any layout riff::form recognises.
DeviceType sniffType(const QByteArray& head) {
    if (head.startsWith("MThd"))
        return DeviceType::Sequencer;
    const riff::Form form = riff::form(head);
    if (form.layout == riff::Layout::Riff && form.type == "AVI ")
        return DeviceType::DigitalVideo;
    if (form.layout == riff::Layout::Riff && form.type == "RMID")
        return DeviceType::Sequencer;
    // RF64, BW64 and Wave64 carry wave audio only.
    if (form.layout != riff::Layout::None && form.type == "WAVE")
        return DeviceType::WaveAudio;
    return DeviceType::None;
}

namespace {

// A missing path, or a missing folder on the way to it, reads as not found. Any code without its
// own text keeps the system's message inside the unreadable-file text.
QString systemError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return text::fileNotFound();
    case EACCES:
    case EPERM:
        return text::permissionDenied();
    case ENAMETOOLONG:
        return text::nameTooLong();
    default:
        return text::fileUnreadable(QString::fromLocal8Bit(strerror(error)));
    }
}

} // namespace

MediaFile::MediaFile(const QString& path) : m_native(paths::toNative(path)) {
    if (m_native.isEmpty())
        throw MediaError(text::noFileName());
    // A NUL byte would end the C string early and name a different file, so such a path is
    // reported as not found.
    if (m_native.contains('\0'))
        throw MediaError(systemError(ENOENT));
    // Only a regular file is opened at all: opening a FIFO would wait for (or release) its
    // writer. O_NONBLOCK covers a regular file swapped for a FIFO after the check.
    struct stat named;
    if (::stat(m_native.constData(), &named) != 0)
        throw MediaError(systemError(errno));
    if (S_ISDIR(named.st_mode))
        throw MediaError(text::isFolder());
    if (!S_ISREG(named.st_mode))
        throw MediaError(text::notRegularFile());
    m_fd = ::open(m_native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        throw MediaError(systemError(errno));
    struct stat st;
    // The name may now lead to something other than what stat saw, so the opened descriptor itself
    // must be a regular file.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        throw MediaError(text::notRegularFile());
    }
    m_size = st.st_size;
    if (m_size == 0) {
        ::close(m_fd);
        throw MediaError(text::fileEmpty());
    }
    // The descriptor may block again: it is a regular file.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    char head[40];
    // A file shorter than 40 bytes yields fewer bytes, and they are sniffed as they are: a 3-byte
    // file has no header to match and ends as unknownKind.
    const ssize_t got = ::pread(m_fd, head, sizeof head, 0);
    if (got < 0) {
        const int error = errno;
        ::close(m_fd);
        throw MediaError(systemError(error));
    }
    m_type = sniffType(QByteArray(head, int(got)));
    if (m_type == DeviceType::None) {
        ::close(m_fd);
        throw MediaError(text::unknownKind());
    }
}

MediaFile::~MediaFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// Afterwards the destructor closes nothing, so the caller must close the descriptor.
int MediaFile::takeFd() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

// The size comes from the fstat at open. A file that has shrunk since then makes pread return 0,
// and the result is cut to what was read: a 1000-byte file now holding 600 returns 600 bytes.
QByteArray MediaFile::readAll(qint64 limit) {
    if (m_size > limit)
        throw MediaError(text::tooLargeForKind());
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
