/*
 * Provides the helpers the bench programs share: synthetic test pictures, writing them to disk
 * (Qt's writers for most formats, external encoders for the phone formats), medians of timings,
 * and memory figures read from Linux's /proc. writeMixedPictures builds on photoLike, writeWith
 * and runEncoder. The peak figures only mean something after the matching reset (resetPeakRss
 * before peakRssMb, resetHelpersPeakRss before helpersPeakRssMb). TogetherPeak samples this
 * process and its children on its own thread from construction until destruction.
 */
#include "BenchSupport.h"

#include "decoding/DecodeService.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vantrel::bench {
namespace {

// Looks the program up on PATH and runs it for at most 600 s. A missing program, a timeout or a
// nonzero exit code each print a line starting with "#" and give false, so the caller leaves that
// format out.
bool runEncoder(const QString& program, const QStringList& arguments) {
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        std::printf("# %s is not installed: its format is left out\n", qPrintable(program));
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(found, arguments);
    if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
        std::printf("# %s failed: its format is left out\n", qPrintable(program));
        return false;
    }
    return true;
}

// A negative quality or compression leaves the writer's default in place; the PNG and TIFF calls
// pass quality -1 and compression 1.
bool writeWith(const QImage& image, const QString& path, const char* format, int quality,
               bool progressive = false, int compression = -1) {
    QImageWriter writer(path, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image);
}

} // namespace

void useOffscreenUnlessChosen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A fixed seed gives the same picture on every run. The phase repeats every 7 seeds, so seeds 1
// and 8 share their gradients and differ only in noise. Noise is bounded(17) - 8, so -8..8 is
// added to every channel. At x = y = 0 with seed 1, phase 0.7 and r = 128 + 100·sin(0.7) ≈ 192
// before noise.
QImage photoLike(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    const double phase = (seed % 7) * 0.7;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = static_cast<double>(y) / size.height();
        for (int x = 0; x < size.width(); ++x) {
            const double fx = static_cast<double>(x) / size.width();
            const int noise = static_cast<int>(random.bounded(17)) - 8;
            const int r = static_cast<int>(128 + 100 * std::sin(3 * fx + phase)) + noise;
            const int g = static_cast<int>(128 + 90 * std::cos(4 * fy + fx + phase)) + noise;
            const int b = static_cast<int>(60 + 150 * fx * fy) + noise;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

// A vertical orange-to-red gradient with a disc of radius height/4 centred a third of the way
// across.
QImage outgoingSample(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(255, 170, 60));
    sky.setColorAt(1, QColor(150, 30, 40));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 235, 120));
    p.setPen(Qt::NoPen);
    const int r = size.height() / 4;
    p.drawEllipse(QPoint(size.width() / 3, size.height() / 2), r, r);
    return image;
}

// A horizontal blue gradient crossed by diagonal lines spaced height/6 apart. At 1080 rows that is
// 180 px apart, with a pen max(2, 27) = 27 px wide.
QImage incomingSample(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sea(0, 0, size.width(), 0);
    sea.setColorAt(0, QColor(20, 60, 160));
    sea.setColorAt(1, QColor(40, 180, 170));
    p.fillRect(image.rect(), sea);
    p.setPen(QPen(QColor(230, 240, 255), std::max(2, size.height() / 40)));
    for (int x = -size.height(); x < size.width(); x += size.height() / 6)
        p.drawLine(x, size.height(), x + size.height(), 0);
    return image;
}

bool writePhotoJpeg(const QString& path, QSize size, quint32 seed) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(photoLike(size, seed));
}

// Runs a nested event loop, so timers and queued events are handled during the wait instead of
// blocking them.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes the vector by value so sorting leaves the caller's copy alone. With an even count it gives
// the upper middle value: for 4 values, index 2. An empty vector gives 0.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Copies from.sizeInBytes() bytes, so target must be at least as large as from. Uses thread
// processor time over 15 rounds, the same clock the effect timings use.
double copyFrameMs(const QImage& from, QImage& target) {
    std::vector<double> times;
    for (int round = 0; round < 15; ++round) {
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        std::memcpy(target.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        // A negative nanosecond difference is fine: from 1.9 s to 2.1 s this gives 1000 ms + (-800
        // ms) = 200 ms.
        times.push_back(double(end.tv_sec - start.tv_sec) * 1e3 +
                        double(end.tv_nsec - start.tv_nsec) / 1e6);
    }
    return median(std::move(times));
}

namespace {
// Status values are in kB, so "VmHWM:   204800 kB" gives 204800 / 1024 = 200 MB. An unreadable
// file or an absent field gives 0.
double statusFieldMb(const char* field, const QString& process = QStringLiteral("self")) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key(field);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}
} // namespace

double peakRssMb() {
    return statusFieldMb("VmHWM:");
}

double currentRssMb() {
    return statusFieldMb("VmRSS:");
}

void resetPeakRss() {
    // Writing 5 to clear_refs resets the peak resident size of the process (Linux 4.0 on).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Only helpers the service lists as idle are counted; a helper that is busy at that moment is left
// out. A helper whose status cannot be read adds 0.
double helpersPeakRssMb() {
    double sum = 0;
    for (const qint64 helper : DecodeService::instance().idleHelpers()) {
        const double peak = statusFieldMb("VmHWM:", QString::number(helper));
        std::printf("# decoding helper %lld: peak %.1f MB\n", helper, peak);
        sum += peak;
    }
    return sum;
}

// Covers the same idle helpers as helpersPeakRssMb, so the reset and the later reading should both
// find the same helpers idle.
void resetHelpersPeakRss() {
    for (const qint64 helper : DecodeService::instance().idleHelpers()) {
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(helper));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
}

namespace {

/// The memory of `process` (a process id, or "self") in kB, its pages shared with others (the
/// libraries both programs map) counted in shares, so that a sum counts each page once.
qint64 residentKb(const QString& process) {
    // Reads the Pss line in kB. A child that exited between being listed and being read gives 0
    // and simply drops out of the sum.
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(process));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

/// This process's children, as every one of its threads names them.
QStringList children() {
    // Each thread's children file lists only the children that thread started, so every task is
    // read. The last id may carry a newline, which the sampler trims.
    QStringList ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (list.open(QIODevice::ReadOnly))
            ids += QString::fromLatin1(list.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    return ids;
}

} // namespace

// The thread starts inside the member initialiser. m_stop and m_peakKb are declared before
// m_sampler, so they already exist when the lambda first reads them.
TogetherPeak::TogetherPeak()
    : m_sampler([this] {
          while (!m_stop.load()) {
              qint64 kb = residentKb(QStringLiteral("self"));
              for (const QString& child : children())
                  kb += residentKb(child.trimmed());
              // Only the sampler thread writes m_peakKb, so a separate load and store cannot lose
              // a higher value.
              if (kb > m_peakKb.load())
                  m_peakKb.store(kb);
              // At one sample every 2 ms, a spike shorter than that can go unseen.
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
      }) {
}

// Joining before the members are destroyed keeps the thread from touching a freed m_stop or
// m_peakKb.
TogetherPeak::~TogetherPeak() {
    m_stop.store(true);
    m_sampler.join();
}

// Flushes at once, so each figure leaves the buffer as it is printed even when stdout is a fully
// buffered pipe, as it is for the child decodes.
void printFigure(const char* name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

QStringList writeMixedPictures(const QString& data) {
    QStringList files;
    // Each picture Qt writes is recorded, or noted as failed with a "#" line.
    const auto add = [&](const QString& name, bool made) {
        if (made)
            files.append(data + u'/' + name);
        else
            std::printf("# %s could not be made\n", qPrintable(name));
    };
    add(QStringLiteral("photo-24mp.jpg"),
        writePhotoJpeg(data + QStringLiteral("/photo-24mp.jpg"), QSize(6000, 4000), 1));
    add(QStringLiteral("progressive-16mb.jpg"),
        writeWith(photoLike(QSize(7600, 5000), 2), data + QStringLiteral("/progressive-16mb.jpg"),
                  "jpeg", 97, true));
    add(QStringLiteral("large-40mp.png"),
        writeWith(photoLike(QSize(8000, 5000), 3), data + QStringLiteral("/large-40mp.png"), "png",
                  -1, false, 1));
    add(QStringLiteral("scan-24mp.tif"),
        writeWith(photoLike(QSize(6000, 4000), 4), data + QStringLiteral("/scan-24mp.tif"), "tiff",
                  -1, false, 1));
    add(QStringLiteral("web-12mp.webp"),
        writeWith(photoLike(QSize(4000, 3000), 5), data + QStringLiteral("/web-12mp.webp"), "webp",
                  80));
    const QString phone = data + QStringLiteral("/phone-source.png");
    // The phone source PNG exists only to feed the external encoders and is removed afterwards. If
    // it cannot be written, no HEIC, AVIF or JPEG XL is made. An encoder's failure shows only
    // through runEncoder's own message.
    if (writeWith(photoLike(QSize(4032, 3024), 6), phone, "png", -1, false, 1)) {
        const QString heic = data + QStringLiteral("/phone-12mp.heic");
        if (runEncoder(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("80"),
                                                    QStringLiteral("-o"), heic, phone}))
            files.append(heic);
        const QString avif = data + QStringLiteral("/phone-12mp.avif");
        if (runEncoder(QStringLiteral("avifenc"),
                       {QStringLiteral("-s"), QStringLiteral("9"), QStringLiteral("-j"),
                        QStringLiteral("2"), phone, avif}))
            files.append(avif);
        const QString jxl = data + QStringLiteral("/phone-12mp.jxl");
        if (runEncoder(QStringLiteral("cjxl"),
                       {QStringLiteral("-e"), QStringLiteral("3"), phone, jxl}))
            files.append(jxl);
        QFile::remove(phone);
    }
    // Sizes are printed in decimal MB (bytes / 1e6), while the memory figures use 1024-based MB.
    for (const QString& file : files)
        std::printf("# %s: %.1f MB\n", qPrintable(QFileInfo(file).fileName()),
                    double(QFileInfo(file).size()) / 1e6);
    return files;
}

} // namespace vantrel::bench
