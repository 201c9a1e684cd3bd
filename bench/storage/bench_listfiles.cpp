// Reading and writing a 100,000-line play list, beside a plain std::getline read of the same file.
#include "storage/ListFiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

constexpr int kLines = 100'000;
constexpr int kRuns = 15;

template <class Work> double medianMs(Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

TextList samplePlayList() {
    TextList list;
    for (int i = 0; i < kLines; ++i) {
        list.entries.append(QStringLiteral("/home/ann/Pictures/Vantrel/albums/Album %1/IMG_%2.jpg")
                                .arg(i / 1000, 3, 10, QLatin1Char('0'))
                                .arg(i, 6, 10, QLatin1Char('0')));
    }
    return list;
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const TextList list = samplePlayList();

    const double write = medianMs([&] { SavePlayList(folder, list, kPlayListFile); });
    qsizetype count = 0;
    const double read = medianMs([&] {
        TextList paths;
        TextList display;
        ReadPlayList(folder, paths, kPlayListFile, display);
        count = paths.count();
    });
    const std::string path = (folder + u'/' + kPlayListFile).toStdString();
    const double getline = medianMs([&] {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(std::move(line));
        }
    });
    if (count != kLines) {
        std::fprintf(stderr, "read %lld lines, expected %d\n", static_cast<long long>(count),
                     kLines);
        return 1;
    }
    std::printf("playlist_read_100k_ms %.2f ms\n", read);
    std::printf("playlist_write_100k_ms %.2f ms\n", write);
    std::printf("getline_read_100k_ms %.2f ms\n", getline);
    return 0;
}
