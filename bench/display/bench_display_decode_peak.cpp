// What one decode of each picture of the large mix takes over the process, at the sizes of a
// 1920x1080 and a 3840x2160 screen: each decode runs in a process of its own, so that one does
// not hide in the memory another left behind.
#include "BenchSupport.h"
#include "decodehelper/PictureDecoder.h"
#include "platform/LargeMemory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace vantrel;

namespace {

/// In the child: decodes `path` to fit `bound` and prints how far the peak rose over where the
/// process stood before.
int decodeOnce(const QString& path, QSize bound) {
    const double before = bench::currentRssMb();
    bench::resetPeakRss();
    const DecodedPicture picture = decodePicture(path, bound);
    if (picture.loadResult != 0 || picture.image.isNull())
        return 1;
    // The picture itself, at most screen size, is what the show keeps; the rest is the decode.
    std::printf("%.1f %.1f\n", bench::peakRssMb() - before,
                double(picture.image.sizeInBytes()) / (1024.0 * 1024.0));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    platform::returnLargeBlocksWhenFreed(); // as the program does at its start
    bench::useOffscreenUnlessChosen();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--one"))
        return decodeOnce(arguments[2], QSize(arguments[3].toInt(), arguments[4].toInt()));

    QTemporaryDir dir;
    const QStringList mix = bench::writeMixedPictures(dir.path());
    int status = 0;
    for (const QSize bound : {QSize(1920, 1080), QSize(3840, 2160)}) {
        for (const QString& path : mix) {
            QProcess child;
            child.start(app.applicationFilePath(),
                        {QStringLiteral("--one"), path, QString::number(bound.width()),
                         QString::number(bound.height())});
            const bool done = child.waitForFinished(300'000) && child.exitCode() == 0;
            const QStringList figures =
                QString::fromLatin1(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
            const QString name =
                QStringLiteral("decode_peak_%1_%2p_mb")
                    .arg(QFileInfo(path).fileName().replace(u'-', u'_').replace(u'.', u'_'),
                         QString::number(bound.height()));
            if (!done || figures.size() != 2) {
                std::printf("# %s failed\n", qPrintable(name));
                status = 1;
                continue;
            }
            std::printf("# %s: the picture shown takes %s MB of it\n",
                        qPrintable(QFileInfo(path).fileName()), qPrintable(figures[1].trimmed()));
            bench::printFigure(qPrintable(name), figures[0].toDouble(), "MB");
        }
    }
    return status;
}
