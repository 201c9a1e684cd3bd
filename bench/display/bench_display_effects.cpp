// Processor time to paint one frame of each transition effect, on one core, at 1920x1080 and at
// 3840x2160. Prints the slowest effect's time and the three slowest effects at each size, and
// beside the 4K figure the floor it compares with: one plain copy of a 4K frame.

#include "BenchSupport.h"
#include "display/Transition.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sched.h>
#include <string>

using namespace vantrel;

namespace {

void pinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    sched_setaffinity(0, sizeof(set), &set);
}

/// The processor time this thread has used, in milliseconds: on a machine shared with other
/// work it leaves out the time the thread waited for a core.
double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// The mean time of one frame over the course of the effect, in milliseconds.
double frameMs(int number, const QImage& from, const QImage& to, QImage& target) {
    const Transition transition(number, from.size());
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        double total = 0;
        for (int step = 1; step <= 9; ++step) {
            const double start = threadMs();
            QPainter painter(&target);
            transition.paint(painter, from, to, step / 10.0);
            painter.end();
            total += threadMs() - start;
        }
        times.push_back(total / 9);
    }
    return bench::median(times);
}

void timeEffects(QSize size, const char* suffix) {
    const QImage from = bench::outgoingSample(size);
    const QImage to = bench::incomingSample(size);
    QImage target(size, QImage::Format_RGB32);
    std::vector<std::pair<double, int>> results;
    for (int number = 0; number < effectCount(); ++number)
        results.emplace_back(frameMs(number, from, to, target), number);
    std::sort(results.rbegin(), results.rend());
    const std::string name = std::string("slowest_effect") + suffix + "_ms";
    bench::printFigure(name.c_str(), results.front().first, "ms");
    if (size.width() >= 3840)
        bench::printFigure("copy_4k_frame_ms", bench::copyFrameMs(from, target), "ms");
    for (int i = 0; i < (std::getenv("ALL") ? effectCount() : 3); ++i) {
        const auto& [ms, number] = results[static_cast<std::size_t>(i)];
        const EffectChoice choice = effectFor(number);
        std::printf("slow%s_effect_%d %.2f ms (effect %d, %s %d)\n", suffix, i + 1, ms, number,
                    choice.family->name, choice.variant);
    }
}

} // namespace

int main(int argc, char** argv) {
    pinToOneCore();
    bench::useOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    timeEffects(QSize(1920, 1080), "");
    timeEffects(QSize(3840, 2160), "_4k");
    return 0;
}
