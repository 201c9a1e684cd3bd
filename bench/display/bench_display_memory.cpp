// Peak resident memory while one view loads 300 24-megapixel photographs in a row.

#include "BenchSupport.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace vantrel;

int main(int argc, char** argv) {
    bench::useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QStringList paths;
    // Seeds 1 to 3 give three files that the 300 loads cycle through, so only three 6000x4000
    // JPEGs are ever encoded.
    for (quint32 seed = 1; seed <= 3; ++seed) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(seed));
        if (!bench::writePhotoJpeg(path, QSize(6000, 4000), seed))
            return 1;
        paths << path;
    }
    ImageView view;
    view.setDisplayMode(kDisplayModeFit);
    view.resize(1920, 1080);
    // Reset only after setup, so both peak figures cover the loads and not the encoding of the
    // files.
    bench::resetPeakRss();
    double peakAfter20 = 0;
    for (int i = 0; i < 300; ++i) {
        // i % 3 runs 0, 1, 2, 0, …, so no two loads in a row use the same file.
        view.setImageFile(paths[i % paths.size()]);
        if (view.LoadResult() != 0)
            return 1;
        // True only at i = 19, after the twentieth load; compared with the final peak, it shows
        // whether memory keeps rising over the remaining 280 loads.
        if (i + 1 == 20)
            peakAfter20 = bench::peakRssMb();
    }
    bench::printFigure("peak_rss_300_loads_mb", bench::peakRssMb(), "MB");
    bench::printFigure("peak_rss_after_20_loads_mb", peakAfter20, "MB");
    bench::printFigure("rss_after_300_loads_mb", bench::currentRssMb(), "MB");
    return 0;
}
