// Processor time to paint one frame of a standing picture's slow move (pan and zoom), as the
// picture view paints it, at 1920x1080 and at 3840x2160, beside the floor it compares with: one
// plain copy of a frame of that size.

#include "BenchSupport.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"

#include <QApplication>
#include <ctime>
#include <sched.h>

using namespace vantrel;

namespace {

/// The move's clock, set by hand so that every frame is a different step of the move.
class BenchClock final : public TransitionClock {
public:
    void restart() override { ms = 0; }
    qint64 elapsedMs() const override { return ms; }
    qint64 ms = 0;
};

/// The processor time of the whole process: Qt's painter hands large drawings to threads of its
/// own, which a thread's clock would leave out.
double processMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// A 3:2 photo on a 16:9 screen, as decoded for it: bars beside, the move inside.
double moveFrameMs(QSize size) {
    BenchClock clock;
    ImageView view;
    view.setClock(&clock);
    view.setDisplayMode(kDisplayModeFit);
    view.resize(size);
    view.setPanZoom(30000);
    DecodedPicture picture;
    picture.image = bench::incomingSample(fitRect(QSize(3000, 2000), size).size());
    picture.fullSize = QSize(6000, 4000);
    picture.reduced = true;
    view.showPicture(QStringLiteral("photo.jpg"), std::move(picture));
    QImage target(size, QImage::Format_RGB32);
    std::vector<double> times;
    for (int step = 1; step <= 60; ++step) {
        clock.ms = step * 480;
        const double start = processMs();
        view.render(&target);
        times.push_back(processMs() - start);
    }
    return bench::median(times);
}

double copyFrameMs(QSize size) {
    const QImage from = bench::outgoingSample(size);
    QImage target(size, QImage::Format_RGB32);
    return bench::copyFrameMs(from, target);
}

} // namespace

int main(int argc, char** argv) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    sched_setaffinity(0, sizeof(set), &set);
    bench::useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    bench::printFigure("pan_zoom_frame_ms", moveFrameMs(QSize(1920, 1080)), "ms");
    bench::printFigure("copy_1080p_frame_ms", copyFrameMs(QSize(1920, 1080)), "ms");
    bench::printFigure("pan_zoom_frame_4k_ms", moveFrameMs(QSize(3840, 2160)), "ms");
    bench::printFigure("copy_4k_frame_ms", copyFrameMs(QSize(3840, 2160)), "ms");
    return 0;
}
