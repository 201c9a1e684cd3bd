// Reading and writing a 100,000-line play list, beside a plain std::getline read of the same file
// and a plain POSIX write of the same bytes with the same safety steps as ours.
#include "storage/ListFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vantrel;

namespace {

constexpr int kLines = 100'000;
constexpr int kRuns = 15;
constexpr int kWriteRuns = 41; // syncing to disk varies a lot from one run to the next

double msOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <class Work> double medianMs(Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(msOf(timer));
    }
    return median(times);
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

/// The same steps as our writer takes, by plain system calls: a new file beside the old one that
/// takes its permissions, one write, a sync, a close and a rename over the old one.
bool posixReplace(const std::string& path, const QByteArray& contents) {
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    const std::string beside = path + ".new";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    if (replacing) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    const char* at = contents.constData();
    size_t left = size_t(contents.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno != EINTR) {
            ::close(fd);
            return false;
        }
        at += std::max<ssize_t>(written, 0);
        left -= size_t(std::max<ssize_t>(written, 0));
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced && ::rename(beside.c_str(), path.c_str()) == 0;
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const TextList list = samplePlayList();

    // Ours and the plain calls in turn, so both meet the disk in the same moods.
    SavePlayList(folder, list, kPlayListFile);
    QFile ours(folder + u'/' + kPlayListFile);
    ours.open(QIODevice::ReadOnly);
    const QByteArray bytes = ours.readAll();
    ours.close();
    const std::string posixPath = (folder + QStringLiteral("/posix.txt")).toStdString();
    std::vector<double> writes;
    std::vector<double> posixWrites;
    for (int i = 0; i < kWriteRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        SavePlayList(folder, list, kPlayListFile);
        writes.push_back(msOf(timer));
        timer.start();
        if (!posixReplace(posixPath, bytes)) {
            std::perror("posix write");
            return 1;
        }
        posixWrites.push_back(msOf(timer));
    }
    const double write = median(writes);
    const double posixWrite = median(posixWrites);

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
    std::printf("posix_write_sync_100k_ms %.2f ms\n", posixWrite);
    std::printf("playlist_write_ratio %.2f x\n", write / posixWrite);
    std::printf("getline_read_100k_ms %.2f ms\n", getline);
    return 0;
}
