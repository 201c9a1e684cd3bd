// Time from setting ImageFile to the fitted frame being ready, for a 24-megapixel photograph
// in a 1920x1080 view, decoded in the helper, beside libjpeg-turbo's djpeg decoding the same
// file at the smallest M/8 scale that still covers the view. Each run shows a copy of its own,
// so that no run is served by the decode of the one before.

#include "BenchSupport.h"
#include "decodehelper/PictureDecoder.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kRuns = 7;
const QSize kPictureSize(6000, 4000);
const QSize kViewSize(1920, 1080);

double viewLoadMs(ImageView& view, const QString& path) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const QString copy = path + QString::number(run) + QStringLiteral(".jpg");
        if (!QFile::copy(path, copy))
            return -1;
        QElapsedTimer timer;
        timer.start();
        view.setImageFile(copy);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (view.LoadResult() != 0)
            std::fprintf(stderr, "load failed: %d\n", view.LoadResult());
    }
    return bench::median(times);
}

/// The same decode in this process, as the helper's own decoder does it: the gap between this
/// and the view's load is what the helper costs.
double decodeHereMs(const QString& path, QSize bound) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const DecodedPicture picture = decodePicture(path, bound);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (picture.loadResult != 0)
            std::fprintf(stderr, "decode failed: %d\n", picture.loadResult);
    }
    return bench::median(times);
}

/// The smallest eighths at which the decoded picture still covers the fitted picture.
int coveringEighths() {
    const QSize fitted = fitRect(kPictureSize, kViewSize).size();
    for (int m = 1; m < 8; ++m) {
        if (kPictureSize.width() * m / 8 >= fitted.width() &&
            kPictureSize.height() * m / 8 >= fitted.height())
            return m;
    }
    return 8;
}

double djpegMs(const QString& path, int eighths) {
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty())
        return -1;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(djpeg, {QStringLiteral("-scale"), QStringLiteral("%1/8").arg(eighths),
                                  QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path});
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo-24mp.jpg"));
    if (!folder.isValid() || !bench::writePhotoJpeg(path, kPictureSize, 1))
        return 1;
    ImageView view;
    view.setDisplayMode(kDisplayModeFit);
    view.resize(kViewSize);
    const double viewMs = viewLoadMs(view, path);
    const int eighths = coveringEighths();
    const double djpeg = djpegMs(path, eighths);
    bench::printFigure("load_24mp_ms", viewMs, "ms");
    bench::printFigure("decode_24mp_in_process_ms", decodeHereMs(path, view.decodeBound()), "ms");
    bench::printFigure("djpeg_scaled_ms", djpeg, "ms");
    std::printf("djpeg_scale %d/8\n", eighths);
    bench::printFigure("load_ratio_vs_djpeg", djpeg > 0 ? viewMs / djpeg : 0, "ratio");
    return 0;
}
