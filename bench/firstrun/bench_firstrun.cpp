// The first-run build over 100 albums of 1,000 files each, the user's wallpaper already made.
#include "firstrun/FirstRunBuilder.h"
#include "storage/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantrel;

namespace {

constexpr int kAlbums = 100;
// 100 albums of 1,000 files each make 100,000 files.
constexpr int kFilesPerAlbum = 1000;
// An odd count, so the sorted times have one middle element, which is printed as the median.
constexpr int kRuns = 9;

/// Album names and file names in mixed case, created in an order unlike the sorted one.
bool makeTree(const QString& albums) {
    for (int a = 0; a < kAlbums; ++a) {
        const QString album =
            albums + QStringLiteral("/Album %1 %2")
                         .arg((a * 37) % kAlbums, 3, 10, QLatin1Char('0'))
                         .arg(a % 2 ? QStringLiteral("summer") : QStringLiteral("Winter"));
        if (!QDir().mkpath(album)) {
            return false;
        }
        for (int f = 0; f < kFilesPerAlbum; ++f) {
            // 7919 shares no factor with 1000, so n takes every value 1 to 1000 once in a
            // scattered order: f = 0 gives 1, and f = 1 gives 919 + 1 = 920.
            const int n = (f * 7919) % kFilesPerAlbum + 1;
            QFile file(album + QStringLiteral("/%1_%2.jpg")
                                   .arg(n % 3 ? QStringLiteral("img") : QStringLiteral("IMG"))
                                   .arg(n, 4, 10, QLatin1Char('0')));
            // Opening for writing creates an empty file, which QFile closes when it goes out of
            // scope at the end of the iteration.
            if (!file.open(QIODevice::WriteOnly)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    if (!makeTree(data + QStringLiteral("/albums"))) {
        std::fprintf(stderr, "could not create the albums\n");
        return 1;
    }
    SettingsStore settings(dir.filePath(QStringLiteral("vantrel3.ini")));
    settings.write(Setting::FirstRun, QStringLiteral("Y"));
    FirstRunOptions options;
    // Never the real desktop or the user's own wallpaper file.
    options.wallpaper = {dir.filePath(QStringLiteral("Vantrel.bmp")), [](const QString&) {
                         }};

    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // All nine runs use the same data folder, settings and options, with nothing reset between
        // them.
        if (!BuildPlayList(data, settings, options)) {
            std::fprintf(stderr, "the build failed\n");
            return 1;
        }
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // For nine sorted times, index 9 / 2 = 4 is the fifth, the median.
    std::printf("firstrun_100k_files_ms %.1f ms\n", times[times.size() / 2]);
    return 0;
}
