// What decoding in the sandboxed helper costs beside decoding in this process: a 1080p JPEG
// through the helper against the same decode here (the floor), and the time from a helper's
// death to the next picture decoded, beside the decode alone.

#include "BenchSupport.h"
#include "decodehelper/PictureDecoder.h"
#include "decoding/DecodeService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kRuns = 15;
const QSize kSize(1920, 1080);

QString photograph(const QTemporaryDir& dir, const QString& name) {
    QImage image(kSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, kSize.width(), kSize.height());
    sky.setColorAt(0, QColor(30, 60, 140));
    sky.setColorAt(1, QColor(250, 170, 90));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 400; ++i) {
        painter.fillRect((i * 97) % kSize.width(), (i * 53) % kSize.height(), 40, 30,
                         QColor::fromHsv((i * 37) % 360, 200, 220));
    }
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path, "jpeg", 90);
    return path;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString photo = photograph(dir, QStringLiteral("photo.jpg"));
    DecodeService::Options options;
    options.program = DecodeService::helperProgram();
    options.arguments = {QStringLiteral("--test-faults")};
    DecodeService service(options);
    service.decode(photo, kSize); // the helper started and warm

    // A copy of the photograph for every run: the service would serve a picture asked for again
    // at once from the decode before.
    QStringList copies;
    for (int i = 0; i < 3 * kRuns; ++i) {
        copies << dir.filePath(QStringLiteral("copy-%1.jpg").arg(i));
        QFile::copy(photo, copies.last());
    }
    int next = 0;
    const double here = bench::medianMs(kRuns, [&] {
        const DecodedPicture picture = decodePicture(copies[next++], kSize);
        if (picture.loadResult != 0 || picture.image.size() != kSize) {
            std::fprintf(stderr, "the photograph did not decode here: %d\n", picture.loadResult);
        }
    });
    const double there = bench::medianMs(kRuns, [&] {
        if (service.decode(copies[next++], kSize).loadResult != 0) {
            std::fprintf(stderr, "the helper did not decode the photograph\n");
        }
    });
    std::printf("decode_in_process_ms %.2f ms\n", here);
    std::printf("decode_in_helper_ms %.2f ms\n", there);
    std::printf("decode_service_overhead_ms %.2f ms\n", there - here);

    // A crash, then the next picture: from the helper's death to that picture decoded.
    std::vector<double> recoveries;
    for (int i = 0; i < kRuns; ++i) {
        service.decode(photograph(dir, QStringLiteral("crash-%1.jpg").arg(i)), kSize);
        QElapsedTimer timer;
        timer.start();
        service.decode(copies[next++], kSize);
        recoveries.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("decoder_crash_recovery_ms %.2f ms\n", bench::median(recoveries));
    return 0;
}
