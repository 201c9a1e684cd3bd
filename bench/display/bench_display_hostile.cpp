// Peak resident memory while the decoder meets small files that declare 20000 x 20000 pixels:
// each is refused before the memory is taken, or decoded reduced within the budget. Counted
// for this process and the decoding helper together, as the saver would meet them.

#include "BenchSupport.h"
#include "HugePictures.h"
#include "decoding/DecodeService.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace vantrel;

int main(int argc, char** argv) {
    bench::useOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    // A first decode starts the helper, so that each file below is measured from its own start.
    const QString warmUp = folder.filePath(QStringLiteral("small.jpg"));
    if (!bench::writePhotoJpeg(warmUp, QSize(64, 48), 1) ||
        decodeInHelper(warmUp, QSize(64, 48)).loadResult != 0)
        return 1;
    const double before = bench::currentRssMb();
    double worst = 0;
    for (const QString& kind : testing::hugeKinds()) {
        const QString path = folder.filePath(kind);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(testing::hugeDeclared(kind, QSize(20000, 20000))) <= 0)
            return 1;
        file.close();
        bench::resetPeakRss();
        bench::resetHelpersPeakRss();
        const DecodedPicture picture = decodeInHelper(path, QSize(1920, 1080));
        const double own = bench::peakRssMb(), helper = bench::helpersPeakRssMb();
        worst = std::max(worst, own + helper);
        std::printf("# %s: load result %d, peak %.1f MB here and %.1f MB in the helper\n",
                    qPrintable(kind), int(picture.loadResult), own, helper);
    }
    std::printf("# resident before the first file: %.1f MB\n", before);
    bench::printFigure("huge_declared_peak_mb", worst, "MB");
    return 0;
}
