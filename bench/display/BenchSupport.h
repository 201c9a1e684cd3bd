#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::bench {

/// Lets the programs run without a display: Qt's offscreen platform unless one is chosen.
void useOffscreenUnlessChosen();

/// A photograph-like test picture: smooth gradients with fine noise, different for each seed.
QImage photoLike(QSize size, quint32 seed);

/// Two frames that differ everywhere, for showing and timing effects.
QImage outgoingSample(QSize size);
QImage incomingSample(QSize size);

/// Writes a photograph-like JPEG (quality 90) of `size` to `path`.
bool writePhotoJpeg(const QString& path, QSize size, quint32 seed);

/// Writes the pictures of a mix of large ones into the folder `data`, each once, and gives
/// their paths: a 24-megapixel JPEG, a progressive JPEG of about 16 MB, a 40-megapixel PNG, a
/// 24-megapixel TIFF, a WebP, and the phones' HEIC, AVIF and JPEG XL when their encoders are
/// there.
QStringList writeMixedPictures(const QString& data);

/// Runs the event loop for `ms` milliseconds.
void runFor(int ms);

/// The median of some timings.
double median(std::vector<double> values);

/// The median processor time of one memcpy of `from` into `target` (of the same size), in
/// milliseconds: the floor that no way of drawing a whole frame can beat.
double copyFrameMs(const QImage& from, QImage& target);

/// The median wall time of `runs` runs of `step`, in milliseconds.
template <class Step> double medianMs(int runs, Step step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

/// The process's peak resident memory in MB, and a way to start counting it afresh.
double peakRssMb();
double currentRssMb();
void resetPeakRss();

/// The peak resident memory in MB of the decoding helpers that wait for work, added up (an
/// upper bound of what they held at once), and a way to start counting theirs afresh.
double helpersPeakRssMb();
void resetHelpersPeakRss();

/// The largest memory of this process and its children (the decoding helpers) added up, each
/// one's proportional share (Pss) so that the libraries they share count once, sampled every
/// 2 ms on a thread of its own while it lives: what the saver and its helpers hold at once,
/// which a sum of each one's own peak would overstate.
class TogetherPeak {
public:
    TogetherPeak();
    ~TogetherPeak();
    TogetherPeak(const TogetherPeak&) = delete;
    TogetherPeak& operator=(const TogetherPeak&) = delete;

    double mb() const { return double(m_peakKb.load()) / 1024.0; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peakKb{0};
    std::thread m_sampler;
};

/// Prints one figure as "name value unit".
void printFigure(const char* name, double value, const char* unit);

} // namespace vantrel::bench
