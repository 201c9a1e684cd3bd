// Draws every transition effect at a quarter, half and three quarters of its way into PNG
// files, named after the effect's number, family and variant.
//   effect_catalogue FOLDER [WIDTHxHEIGHT]

#include "BenchSupport.h"
#include "display/Transition.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

using namespace vantrel;

int main(int argc, char** argv) {
    bench::useOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[0] is the program itself, so a missing FOLDER leaves fewer than two entries and exits
    // with status 2.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: effect_catalogue FOLDER [WIDTHxHEIGHT]\n");
        return 2;
    }
    QSize size(640, 360);
    if (args.size() > 2) {
        // "1280x720" splits into two parts; any other shape keeps 640x360, and a part that is not
        // a number becomes 0 through toInt.
        const QStringList parts = args[2].split(QLatin1Char('x'));
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    const QDir folder(args[1]);
    // mkpath creates the folder and any missing parents, and also succeeds when the folder already
    // exists.
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    const QImage from = bench::outgoingSample(size);
    const QImage to = bench::incomingSample(size);
    for (int number = 0; number < effectCount(); ++number) {
        const EffectChoice choice = effectFor(number);
        for (const double t : {0.25, 0.5, 0.75}) {
            // Effect 7 at t = 0.25 becomes "007-<family>-<variant>-t025.png"; padding to three
            // digits keeps the files in effect order when sorted by name.
            const QString name = QStringLiteral("%1-%2-%3-t%4.png")
                                     .arg(number, 3, 10, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(choice.family->name))
                                     .arg(choice.variant)
                                     .arg(qRound(t * 100), 3, 10, QLatin1Char('0'));
            // The first file that fails to save stops the run with status 1.
            if (!renderTransitionFrame(number, from, to, t).save(folder.filePath(name)))
                return 1;
        }
    }
    std::printf("%d effects drawn into %s\n", effectCount(), qPrintable(folder.absolutePath()));
    return 0;
}
