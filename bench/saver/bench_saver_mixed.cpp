// Memory over a long show of a mix of large pictures, in the running saver on a real X server:
// a 24-megapixel JPEG, a progressive JPEG of about 16 MB, a 40-megapixel PNG, a 24-megapixel
// TIFF, a WebP, and the phones' HEIC, AVIF and JPEG XL when their encoders are there; 300
// pictures from a list that repeats them, the first with transitions, the rest without.
//
// Built twice: bench_saver_mixed on the screen it is given (1920x1080 under bench/run), and
// bench_saver_mixed_4k, on the 3840x2160 screen bench/run gives it.
#include "BenchSupport.h"
#include "decoding/BackgroundDecoder.h"
#include "decoding/DecodedPicture.h"
#include "platform/LargeMemory.h"
#include "show/frmMainSS.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

#ifdef VANTREL_MIXED_4K
constexpr bool k4k = true;
#else
constexpr bool k4k = false;
#endif

/// Shows `count` pictures, each as soon as the one before is in; with transitions, each stays
/// until its transition has ended.
void show(frmMainSS& saver, int count, bool transitions) {
    for (int i = 0; i < count; ++i) {
        saver.slideShow().tick();
        while (saver.pictureDue())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        saver.tmr().stop();
        if (transitions)
            runFor(1500);
        QCoreApplication::processEvents();
    }
}

/// Shows the saver and waits for its first picture, and with transitions for its first
/// transition to end: the ticks by hand then never overlap the show's own first one.
void start(frmMainSS& saver, bool transitions) {
    saver.showSaver();
    runFor(slides::kFirstTickMs + 50);
    while (saver.pictureDue())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    runFor(transitions ? 1500 : 50);
    saver.tmr().stop();
}

} // namespace

int main(int argc, char* argv[]) {
    platform::returnLargeBlocksWhenFreed(); // as the program does at its start
    QApplication app(argc, argv);
    const QSize screen = QGuiApplication::primaryScreen()->size() *
                         QGuiApplication::primaryScreen()->devicePixelRatio();
    std::printf("# screen %dx%d\n", screen.width(), screen.height());
    if (k4k && screen != QSize(3840, 2160)) {
        std::fprintf(stderr,
                     "bench_saver_mixed_4k needs a 3840x2160 screen (bench/run gives it one)\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QStringList mix = writeMixedPictures(data);
    TextList pictures;
    for (int i = 0; i < 300; ++i)
        pictures.entries.append(mix[i % mix.size()]);
    SavePlayList(data, pictures, kPlayListFile);

    // What must be held at the least: the two frames of a transition and the next picture,
    // decoded at the screen's size.
    const double frameMb = double(screen.width()) * screen.height() * 4 / (1024.0 * 1024.0);

    SettingsStore store(dir.filePath(QStringLiteral("vantrel3.ini")));
    store.write(Setting::Mute, QStringLiteral("1"));
    const double startMb = currentRssMb();
    resetPeakRss();
    const TogetherPeak together;
    {
        frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                               }});
        start(saver, true);
        show(saver, 24, true); // the default effect: two frames while it runs
    }
    // The first window's last decode ahead runs out on its worker: the second show starts
    // after it, as one show would have gone on.
    while (BackgroundDecoder::decodesRunning() > 0)
        runFor(20);
    const double withTransitionsMb = peakRssMb();
    // The rest without transitions, so that 300 pictures take minutes, not a quarter of an hour.
    store.write(Setting::TransEffect, QStringLiteral("1"));
    frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                           }});
    start(saver, false);
    show(saver, 276, false);

    std::printf("# resident before the first window: %.1f MB\n", startMb);
    printFigure(k4k ? "show_mixed_4k_transitions_peak_rss_mb"
                    : "show_mixed_transitions_peak_rss_mb",
                withTransitionsMb, "MB");
    printFigure("mixed_frames_floor_mb", 3 * frameMb, "MB");
    // The saver alone, and the saver with its decoding helpers: what they held at once, and
    // each helper's own peak (added up, they would have held at most this much more).
    while (BackgroundDecoder::decodesRunning() > 0)
        runFor(20);
    const double saverMb = peakRssMb();
    const double helpersMb = helpersPeakRssMb();
    printFigure(k4k ? "show_mixed_4k_peak_rss_mb" : "show_mixed_peak_rss_mb", saverMb, "MB");
    printFigure(k4k ? "show_mixed_4k_helpers_peak_rss_mb" : "show_mixed_helpers_peak_rss_mb",
                helpersMb, "MB");
    printFigure(k4k ? "show_mixed_4k_together_peak_rss_mb" : "show_mixed_together_peak_rss_mb",
                together.mb(), "MB");
    return 0;
}
