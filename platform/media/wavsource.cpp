#include "wavsource.h"

#include "mediadevice.h"
#include "mediafile.h"

#include <sndfile.h>

namespace media {

namespace {

class WavSource : public PcmSource {
public:
    WavSource(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
    ~WavSource() override { sf_close(file_); }

    int rate() const override { return info_.samplerate; }
    int channels() const override { return info_.channels; }
    qint64 frames() const override { return info_.frames; }
    qint64 read(float* out, qint64 count) override { return sf_readf_float(file_, out, count); }
    void seek(qint64 frame) override { sf_seek(file_, frame, SEEK_SET); }

private:
    SNDFILE* file_;
    SF_INFO info_;
};

} // namespace

std::unique_ptr<PcmSource> openWav(int fd) {
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file)
        throw MediaError(QStringLiteral("The wave audio file cannot be read: %1")
                             .arg(messageText(sf_strerror(nullptr))));
    auto source = std::make_unique<WavSource>(file, info);
    if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 8)
        throw MediaError(QStringLiteral("The wave audio file has an unusable format"));
    if (info.frames <= 0)
        throw MediaError(QStringLiteral("The wave audio file holds no sound"));
    if (info.frames / info.samplerate > kLongestPlayMs / 1000)
        throw MediaError(QStringLiteral("The wave audio file's length is damaged"));
    return source;
}

} // namespace media
