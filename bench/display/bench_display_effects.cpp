// Time to paint one 1920x1080 frame of each transition effect, on one core. Prints the
// slowest effect's time and the three slowest effects.

#include "BenchSupport.h"
#include "display/Transition.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <sched.h>

using namespace vantrel;

namespace {

void pinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    sched_setaffinity(0, sizeof(set), &set);
}

/// The mean time of one frame over the course of the effect, in milliseconds.
double frameMs(int number, const QImage& from, const QImage& to, QImage& target) {
    const Transition transition(number, from.size());
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        double total = 0;
        for (int step = 1; step <= 9; ++step) {
            QElapsedTimer timer;
            timer.start();
            QPainter painter(&target);
            transition.paint(painter, from, to, step / 10.0);
            painter.end();
            total += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
        times.push_back(total / 9);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv) {
    pinToOneCore();
    bench::useOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    const QSize size(1920, 1080);
    const QImage from = bench::outgoingSample(size);
    const QImage to = bench::incomingSample(size);
    QImage target(size, QImage::Format_RGB32);
    std::vector<std::pair<double, int>> results;
    for (int number = 0; number < kEffectCount; ++number)
        results.emplace_back(frameMs(number, from, to, target), number);
    std::sort(results.rbegin(), results.rend());
    bench::printFigure("slowest_effect_ms", results.front().first, "ms");
    for (int i = 0; i < 3; ++i) {
        const auto& [ms, number] = results[static_cast<std::size_t>(i)];
        const EffectChoice choice = effectFor(number);
        std::printf("slow_effect_%d %.2f ms (effect %d, %s %d)\n", i + 1, ms, number,
                    familyName(choice.family), choice.variant);
    }
    return 0;
}
