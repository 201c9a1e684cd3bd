// The running saver on a real X server at 1920x1080 with 24-megapixel photographs: how soon a
// tick's picture starts to come in, what a standing picture with the band costs (beside a timer
// that does nothing but fire as often as the band steps), what a picture that moves while it
// stands costs, and memory over a long show. On a
// Wayland compositor the first two, named "..._wayland", beside what Qt takes to show a band-sized
// window that changes as often as the band steps.
#include "BenchSupport.h"
#include "display/ImageView.h"
#include "platform/LargeMemory.h"
#include "show/TickerLabel.h"
#include "show/frmMainSS.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>
#include <tuple>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

/// Times the first paint of the picture view after `start`, painting it itself to see the end.
class FirstPaint : public QObject {
public:
    QElapsedTimer clock;
    double ms = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || ms >= 0) {
            return false;
        }
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event); // paints it here, filter removed
        ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        return true;
    }
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double tickToFirstFrameMs(frmMainSS& saver) {
    std::vector<double> times;
    for (int i = 0; i < 8; ++i) {
        runFor(1500); // the transition ends and the next picture decodes meanwhile
        saver.tmr().stop();
        FirstPaint paint;
        saver.imgSS()->installEventFilter(&paint);
        paint.clock.start();
        saver.slideShow().tick();
        while (paint.ms < 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        times.push_back(paint.ms);
    }
    return median(times);
}

/// The share of a core the process takes over `ms` of running its event loop.
double cpuPercentOver(int ms) {
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(ms);
    return 100.0 * (cpuSeconds() - before) / (static_cast<double>(wall.elapsed()) / 1000.0);
}

double idleCpuPercent(frmMainSS& saver) {
    runFor(1500);
    saver.tmr().stop(); // a standing picture; the band scrolls on
    runFor(3000);       // the last transition and the decoding ahead are over
    return cpuPercentOver(20000);
}

/// The floor under the band: a timer that does nothing, firing as often as the band steps.
double idleTimerFloorCpuPercent(int intervalMs) {
    QTimer timer;
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.start();
    return cpuPercentOver(20000);
}

/// Qt's own cost of a band on Wayland: a surface of the band's size over a full-screen window
/// that stands still, repainted at each step.
double bandWindowFloorCpuPercent(int intervalMs, QSize size) {
    class Screen : public QRasterWindow {
    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::black);
        }
    } screen;
    screen.showFullScreen();
    class Band : public QRasterWindow {
    public:
        int offset = 0;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            const QRect all(QPoint(0, 0), size());
            painter.fillRect(all, Qt::black);
            painter.setPen(Qt::white);
            painter.drawText(all.translated(-offset % width(), 0), Qt::AlignVCenter,
                             QStringLiteral("Honey never spoils."));
        }
    } band;
    band.setParent(&screen);
    band.setFlag(Qt::WindowTransparentForInput);
    band.setGeometry(QRect(QPoint(0, screen.height() - size.height()), size));
    band.show();
    QTimer timer;
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++band.offset;
        band.update();
    });
    timer.start();
    runFor(3000);
    return cpuPercentOver(20000);
}

} // namespace

int main(int argc, char* argv[]) {
    platform::returnLargeBlocksWhenFreed(); // as the program does at its start
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    TextList pictures;
    for (quint32 i = 0; i < 3; ++i) {
        const QString path = data + QStringLiteral("/photo%1.jpg").arg(i);
        writePhotoJpeg(path, QSize(6000, 4000), i + 1);
        pictures.entries.append(path);
    }
    SavePlayList(data, pictures, kPlayListFile);
    QFile trivia(data + u'/' + kTriviaFile);
    trivia.open(QIODevice::WriteOnly);
    trivia.write(
        "Honey never spoils: edible honey has been found in tombs thousands of years old.\r\n");
    trivia.close();

    SettingsStore store(dir.filePath(QStringLiteral("vantrel3.ini")));
    store.write(Setting::Mute, QStringLiteral("1"));
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                               }});
        saver.showSaver();
        runFor(300);
        printFigure("tick_to_first_frame_wayland_ms", tickToFirstFrameMs(saver), "ms");
        printFigure("idle_cpu_percent_wayland", idleCpuPercent(saver), "%");
        const int step = saver.tmrScroll.interval();
        const QSize band = saver.lblScroll()->size();
        saver.close();
        printFigure("band_window_floor_cpu_percent_wayland", bandWindowFloorCpuPercent(step, band),
                    "%");
        return 0;
    }
    {
        frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                               }});
        saver.showSaver();
        runFor(300);
        printFigure("tick_to_first_frame_ms", tickToFirstFrameMs(saver), "ms");
        printFigure("idle_cpu_percent", idleCpuPercent(saver), "%");
        const int step = saver.tmrScroll.interval();
        printFigure("band_step_interval_ms", step, "ms");
        saver.tmrScroll.stop();
        saver.hide();
        printFigure("idle_timer_floor_cpu_percent", idleTimerFloorCpuPercent(step), "%");
    }
    // A picture that moves while it stands, the band scrolling on: for a minute (measured over
    // 30 s), and for 10 s (measured over 8 s), whose move is faster and so takes more frames.
    for (const auto& [pause, name, overMs] :
         {std::tuple{"60", "pan_zoom_cpu_percent", 30000},
          std::tuple{"10", "pan_zoom_cpu_percent_pause_10s", 8000}}) {
        SettingsStore moving(dir.filePath(QStringLiteral("moving%1.ini").arg(pause)));
        moving.write(Setting::Mute, QStringLiteral("1"));
        moving.write(Setting::Pause, QString::fromLatin1(pause));
        moving.WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                            QStringLiteral("PAN_ZOOM"), QStringLiteral("1"));
        frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, moving, {}, [] {
                                               }});
        saver.showSaver();
        runFor(1500); // the first picture is in and moving
        saver.tmr().stop();
        printFigure(name, cpuPercentOver(overMs), "%");
    }

    // A long show: transitions off, so 300 pictures take seconds, not minutes.
    store.write(Setting::TransEffect, QStringLiteral("1"));
    frmMainSS saver(frmMainSS::Environment{QStringLiteral("/s"), data, store, {}, [] {
                                           }});
    saver.showSaver();
    runFor(300);
    saver.tmr().stop();
    resetPeakRss();
    double after20 = 0;
    for (int i = 1; i <= 300; ++i) {
        saver.slideShow().tick();
        while (saver.pictureDue()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        saver.tmr().stop();
        QCoreApplication::processEvents();
        if (i == 20) {
            after20 = peakRssMb();
        }
    }
    std::printf("show_20_peak_rss_mb %.1f MB\n", after20);
    printFigure("show_300_peak_rss_mb", peakRssMb(), "MB");
    return 0;
}
