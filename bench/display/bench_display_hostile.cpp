// Peak resident memory while the decoder meets small files that declare 20000 x 20000 pixels:
// each is refused before the memory is taken, or decoded reduced within the budget.

#include "BenchSupport.h"
#include "HugePictures.h"
#include "decoding/PictureDecoder.h"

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
        const DecodedPicture picture = decodePicture(path, QSize(1920, 1080));
        const double peak = bench::peakRssMb();
        worst = std::max(worst, peak);
        std::printf("# %s: load result %d, peak %.1f MB\n", qPrintable(kind),
                    int(picture.loadResult), peak);
    }
    std::printf("# resident before the first file: %.1f MB\n", before);
    bench::printFigure("huge_declared_peak_mb", worst, "MB");
    return 0;
}
