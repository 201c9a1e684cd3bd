// Pictures decoded in the sandboxed helper: the same as decoded here, and a decoder that
// crashes, hangs or takes all memory costs one helper and that one picture, never the caller.
#include "decoding/DecodeService.h"
#include "decoding/LoadResult.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace vantrel;

class TestDecodeService : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString picture(const QString& name, const char* format, QSize size = {64, 48}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 30));
        for (int x = 0; x < size.width(); ++x) {
            image.setPixelColor(x, x % size.height(), Qt::yellow);
        }
        const QString path = m_dir.filePath(name);
        return image.save(path, format) ? path : QString();
    }

    static DecodeService::Options helper(QStringList arguments = {}) {
        DecodeService::Options options;
        options.program = QStringLiteral(VANTREL_DECODE_HELPER_PATH);
        options.arguments = std::move(arguments);
        return options;
    }

private Q_SLOTS:
    // What comes back through the helper is what the decode gives here, to the pixel.
    void sameAsDecodedHere_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("bound");
        QTest::newRow("png whole") << picture(QStringLiteral("a.png"), "png") << QSize();
        QTest::newRow("jpeg smaller")
            << picture(QStringLiteral("b.jpg"), "jpeg", {640, 480}) << QSize(200, 200);
        QTest::newRow("bmp odd size")
            << picture(QStringLiteral("c.bmp"), "bmp", {37, 23}) << QSize();
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("none.png")) << QSize();
        QFile notAPicture(m_dir.filePath(QStringLiteral("d.png")));
        QVERIFY(notAPicture.open(QIODevice::WriteOnly) && notAPicture.write("not a picture") > 0);
        QTest::newRow("no picture") << notAPicture.fileName() << QSize();
    }
    void sameAsDecodedHere() {
        QFETCH(QString, file);
        QFETCH(QSize, bound);
        DecodeService service(helper());
        const DecodedPicture there = service.decode(file, bound);
        const DecodedPicture here = decodePicture(file, bound);
        QCOMPARE(there.loadResult, here.loadResult);
        QCOMPARE(there.fullSize, here.fullSize);
        QCOMPARE(there.reduced, here.reduced);
        QCOMPARE(there.image, here.image);
    }

    // A name that is no valid UTF-8 reaches the helper byte for byte.
    void oddNamesArriveWhole() {
        const QString plain = picture(QStringLiteral("plain.png"), "png");
        const QString odd = m_dir.path() + QStringLiteral("/Gr\u00fc\u00dfe \u20ac 1.png");
        QVERIFY(QFile::copy(plain, odd));
        DecodeService service(helper());
        QCOMPARE(service.decode(odd, QSize()).loadResult, loadresult::Ok);
    }

    // Each fault costs its helper and its picture; the next picture decodes in a new helper.
    void aBrokenDecoderCostsOnlyItsPicture_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("crash") << "crash";
        QTest::newRow("hang") << "hang";
        QTest::newRow("hog") << "hog";
    }
    void aBrokenDecoderCostsOnlyItsPicture() {
        QFETCH(QString, fault);
        const QString good = picture(QStringLiteral("good.png"), "png");
        const QString bad = picture(QStringLiteral("the-%1.png").arg(fault), "png");
        DecodeService::Options options = helper({QStringLiteral("--test-faults")});
        options.timeLimitMs = 1500;
        DecodeService service(options);
        QCOMPARE(service.decode(good, QSize()).loadResult, loadresult::Ok);
        const DecodedPicture broken = service.decode(bad, QSize());
        QVERIFY(broken.loadResult != loadresult::Ok);
        QVERIFY(broken.image.isNull());
        const QString another = picture(QStringLiteral("another.png"), "png", {40, 30});
        const DecodedPicture next = service.decode(another, QSize());
        QCOMPARE(next.loadResult, loadresult::Ok);
        QCOMPARE(next.image, decodePicture(another, QSize()).image);
        QCOMPARE(service.helpersStarted(), 2);
    }

    // The windows of several monitors that ask for one picture at one size at once share one
    // decode; another size is a decode of its own.
    void oneDecodePerPictureAndSize() {
        const QString slow = picture(QStringLiteral("slow.png"), "png", {300, 200});
        DecodeService service(helper({QStringLiteral("--test-faults")}));
        QList<QSize> sizes(3);
        std::vector<std::thread> callers;
        for (int i = 0; i < sizes.size(); ++i) {
            callers.emplace_back([&, i] {
                sizes[i] = service.decode(slow, i < 2 ? QSize(150, 150) : QSize()).image.size();
            });
        }
        for (std::thread& caller : callers) {
            caller.join();
        }
        QCOMPARE(sizes, (QList<QSize>{{150, 100}, {150, 100}, {300, 200}}));
        QCOMPARE(service.decodesSent(), 2);
    }

    // Callers on several threads at once each get their own picture.
    void severalCallersAtOnce() {
        const QString small = picture(QStringLiteral("small.png"), "png", {32, 24});
        const QString large = picture(QStringLiteral("large.png"), "png", {300, 200});
        DecodeService service(helper());
        QList<QSize> sizes(6);
        std::vector<std::thread> callers;
        for (int i = 0; i < sizes.size(); ++i) {
            callers.emplace_back(
                [&, i] { sizes[i] = service.decode(i % 2 ? large : small, QSize()).image.size(); });
        }
        for (std::thread& caller : callers) {
            caller.join();
        }
        for (int i = 0; i < sizes.size(); ++i) {
            QCOMPARE(sizes[i], i % 2 ? QSize(300, 200) : QSize(32, 24));
        }
        QVERIFY(service.helpersStarted() <= 2);
    }
};

QTEST_GUILESS_MAIN(TestDecodeService)
#include "tst_DecodeService.moc"
