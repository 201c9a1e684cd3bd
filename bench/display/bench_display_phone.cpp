// A 12-megapixel photograph in HEIC, AVIF and JPEG XL decoded to a picture fitted into
// 1920x1080, beside each format's own command-line decoder converting the same file in the same
// run (to PNG for heif-convert and avifdec, to PPM for djxl).

#include "BenchSupport.h"
#include "decodehelper/PictureDecoder.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

using namespace vantrel;

namespace {

// Every figure is the median of five runs, so one slow run does not move it.
constexpr int kRuns = 5;
const QSize kPictureSize(4000, 3000);
// Fitted into this size, a 4000x3000 picture scales by 1080/3000 = 0.36 to 1440x1080, the size
// oursMs expects back.
const QSize kViewSize(1920, 1080);

// The program is looked up on the search path first; when it is not found, nothing is started and
// the caller gets false.
bool run(const QString& program, const QStringList& arguments) {
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        std::fprintf(stderr, "%s is missing\n", qPrintable(program));
        return false;
    }
    QProcess process;
    // Merged channels make readAll after a failure return the program's error output as well as
    // its normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(found, arguments);
    // Waits at most 600,000 ms; a timeout and a nonzero exit code both count as failure.
    if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAll().constData());
        return false;
    }
    return true;
}

double oursMs(const QString& path) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const DecodedPicture picture = decodePicture(path, kViewSize);
        // The time is recorded before the check, so a failed or wrongly sized decode is reported
        // but still goes into the median.
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (picture.loadResult != 0 || picture.image.size() != QSize(1440, 1080))
            std::fprintf(stderr, "decode of %s failed: %d\n", qPrintable(path), picture.loadResult);
    }
    return bench::median(times);
}

// Each time includes starting the process and writing its output file; one failed run returns -1
// at once instead of a median.
double theirsMs(const QString& program, const QStringList& arguments) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run(program, arguments))
            return -1;
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return bench::median(times);
}

// One format under test: the two figure names, the file suffix, the encoder with its options, and
// the decoder with the suffix of the file it writes.
struct Format {
    const char* ours;
    const char* theirs;
    QString suffix;
    QString encoder;
    QStringList encoderArguments; // before the source and target
    QString decoder;
    QString output; // the decoder's output file suffix
};

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    if (!bench::photoLike(kPictureSize, 12).save(png, "png", 0))
        return 1;
    const QList<Format> formats{
        {"heic_12mp_ms",
         "heif_convert_12mp_ms",
         QStringLiteral("heic"),
         QStringLiteral("heif-enc"),
         {QStringLiteral("-q"), QStringLiteral("85")},
         QStringLiteral("heif-convert"),
         QStringLiteral("png")},
        {"avif_12mp_ms",
         "avifdec_12mp_ms",
         QStringLiteral("avif"),
         QStringLiteral("avifenc"),
         {QStringLiteral("-s"), QStringLiteral("9"), QStringLiteral("-j"), QStringLiteral("2")},
         QStringLiteral("avifdec"),
         QStringLiteral("png")},
        {"jxl_12mp_ms",
         "djxl_12mp_ms",
         QStringLiteral("jxl"),
         QStringLiteral("cjxl"),
         {QStringLiteral("-e"), QStringLiteral("3")},
         QStringLiteral("djxl"),
         QStringLiteral("ppm")},
    };
    int status = 0;
    for (const Format& format : formats) {
        const QString file = dir.filePath(QStringLiteral("photo.") + format.suffix);
        const QString out = dir.filePath(QStringLiteral("out.") + format.output);
        // heif-enc takes the target through -o before the source, while avifenc and cjxl take the
        // source and then the target, hence the two argument lists.
        const bool made =
            format.encoder == QLatin1String("heif-enc")
                ? run(format.encoder,
                      format.encoderArguments + QStringList{QStringLiteral("-o"), file, png})
                : run(format.encoder, format.encoderArguments + QStringList{png, file});
        // A format whose encoder is missing or fails prints no figures and makes the exit status
        // 1, but the remaining formats still run.
        if (!made) {
            status = 1;
            continue;
        }
        bench::printFigure(format.ours, oursMs(file), "ms");
        // Every decoder run overwrites the same out file; a failed run prints -1 as the figure.
        bench::printFigure(format.theirs, theirsMs(format.decoder, {file, out}), "ms");
    }
    return status;
}
