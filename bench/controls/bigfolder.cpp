// Helper of bigfolder.sh.
//   telvo-bigfolder make FOLDER COUNT   fills FOLDER with COUNT empty files, 3 % of them media
//                                       (.avi, .wav, .mid in turn), the rest other names
//   telvo-bigfolder list FOLDER RUNS    times QDir::entryList with the media name filters on
//                                       FOLDER, RUNS times; prints the median in ms and the
//                                       number of names found

#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

int make(const char* folder, int count) {
    const char* media[] = {"avi", "wav", "mid"};
    const int mediaCount = count * 3 / 100;
    char path[4096];
    for (int i = 0; i < count; ++i) {
        if (i < mediaCount)
            std::snprintf(path, sizeof path, "%s/clip%06d.%s", folder, i, media[i % 3]);
        else
            std::snprintf(path, sizeof path, "%s/note%06d.txt", folder, i);
        const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(path);
            return 1;
        }
        close(fd);
    }
    return 0;
}

int list(const char* folder, int runs) {
    const QStringList filters = {"*.avi", "*.wav", "*.mid"};
    const QDir dir(QString::fromLocal8Bit(folder));
    std::vector<double> ms;
    qsizetype found = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        found = dir.entryList(filters, QDir::Files, QDir::Name).size();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%.1f %lld\n", ms[ms.size() / 2], static_cast<long long>(found));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "make")
        return make(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::string_view(argv[1]) == "list")
        return list(argv[2], std::max(1, std::atoi(argv[3])));
    std::fprintf(stderr, "usage: %s make FOLDER COUNT | list FOLDER RUNS\n", argv[0]);
    return 2;
}
