// Filling the file list from a folder of 10,000 files of which 300 are media files (100 each
// of .avi, .wav and .mid, the rest other names), next to QDir::entryList with the same three
// patterns on the same folder. The list's own listing (controls::listMatchingFiles) is timed
// apart from the widget, which adds the items and paints them.

#include "filelistbox.h"
#include "folders.h"
#include "widgetbench.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kMask = QStringLiteral("*.avi;*.wav;*.mid");

const QString& bigFolder() {
    static QTemporaryDir folder;
    static const bool made = [] {
        const char* media[] = {"avi", "wav", "mid"};
        for (int i = 0; i < 10000; ++i) {
            const QString name =
                i < 300 ? QString("clip%1.%2").arg(i, 4, 10, QChar('0')).arg(media[i % 3])
                        : QString("note%1.txt").arg(i, 5, 10, QChar('0'));
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
        return true;
    }();
    static const QString path = made ? folder.path() : QString();
    return path;
}

void BM_FileListBox_SetDirectory(benchmark::State& state) {
    TFileListBox box;
    box.setMask(kMask);
    box.setMultiSelect(true);
    box.resize(161, 129);
    box.show();
    for (auto _ : state) {
        box.setDirectory(bigFolder());
        box.repaint();
    }
    if (box.count() != 300)
        state.SkipWithError("the list does not hold the 300 media files");
}
BENCHMARK(BM_FileListBox_SetDirectory)->Unit(benchmark::kMillisecond);

void BM_ListMatchingFiles(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(controls::listMatchingFiles(bigFolder(), kMask));
}
BENCHMARK(BM_ListMatchingFiles)->Unit(benchmark::kMillisecond);

void BM_QDirEntryList(benchmark::State& state) {
    const QStringList filters = {"*.avi", "*.wav", "*.mid"};
    for (auto _ : state) {
        QStringList names = QDir(bigFolder()).entryList(filters, QDir::Files, QDir::Name);
        if (names.size() != 300)
            state.SkipWithError("entryList did not find the 300 media files");
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_QDirEntryList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv, [] {
        if (!bigFolder().isEmpty())
            return true;
        std::fprintf(stderr, "could not make the folder of 10,000 files\n");
        return false;
    });
}
