#pragma once

#include "pcmsource.h"

#include <memory>

namespace media {

// Wave audio read by libsndfile: PCM of 8 to 32 bits, float, mu-law, A-law, IMA and MS
// ADPCM, GSM 6.10, with or without bytes after the data chunk. Takes over fd (closed on
// failure too). Throws MediaError when the file cannot be read or holds no sound.
std::unique_ptr<PcmSource> openWav(int fd);

} // namespace media
