// Pictures decoded in the sandboxed helper: the same as decoded here, and a decoder that
// crashes, hangs or takes all memory costs one helper and that one picture, never the caller.
#include "HugePictures.h"
#include "TestPictures.h"
#include "decodehelper/PictureDecoder.h"
#include "decoding/DecodeService.h"
#include "decoding/LoadResult.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

/// How many files this process holds open.
qsizetype openFiles() {
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

} // namespace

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
        // Every reader and library, inside the sandbox, after it can open no file.
        QTest::newRow("tiff") << picture(QStringLiteral("e.tif"), "tiff") << QSize();
        QTest::newRow("webp smaller")
            << picture(QStringLiteral("f.webp"), "webp", {640, 480}) << QSize(100, 100);
        QTest::newRow("png smaller")
            << picture(QStringLiteral("g.png"), "png", {640, 480}) << QSize(100, 100);
        const QString gif = m_dir.filePath(QStringLiteral("h.gif"));
        QVERIFY(runTool(QStringLiteral("convert"), {picture(QStringLiteral("h.png"), "png"), gif}));
        QTest::newRow("gif") << gif << QSize();
        const QString source = picture(QStringLiteral("source.png"), "png", {96, 64});
        for (const auto& [format, tool, extra] :
             {std::tuple{"heic", "heif-enc",
                         QStringList{QStringLiteral("-p"), QStringLiteral("x265:pools=none"),
                                     QStringLiteral("-o")}},
              std::tuple{"avif", "avifenc", QStringList{}},
              std::tuple{"jxl", "cjxl", QStringList{}}}) {
            const QString target = m_dir.filePath(QStringLiteral("phone.") + QLatin1String(format));
            QVERIFY(runTool(QLatin1String(tool), extra.isEmpty()
                                                     ? QStringList{source, target}
                                                     : extra + QStringList{target, source}));
            QTest::newRow(format) << target << QSize(48, 48);
        }
        const QString bmp = m_dir.filePath(QStringLiteral("rle.bmp"));
        QVERIFY(writeBytes(bmp, hugeRleBmp({8000, 8000})));
        QTest::newRow("rle bmp past the budget") << bmp << QSize(800, 600);
    }
    void sameAsDecodedHere() {
        QFETCH(QString, file);
        QFETCH(QSize, bound);
        DecodeService service(helper());
        const DecodedPicture there = service.decode(file, bound);
        const DecodedPicture here = decodePicture(file, bound);
        QCOMPARE(there.outage, QString());
        QCOMPARE(there.loadResult, here.loadResult);
        QCOMPARE(there.fullSize, here.fullSize);
        QCOMPARE(there.reduced, here.reduced);
        QCOMPARE(there.image, here.image);
        QCOMPARE(there.taken, here.taken);
    }

    // From inside the real helper, once it has shut itself in: every call a decoder taken over
    // by a hostile file could use against the user is refused, and what decoding needs is not.
    void theHelpersAllowList_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer");
        for (const char* call :
             {"socket", "socket-unix", "connect", "io_uring_setup", "kill-parent", "tgkill-parent",
              "ptrace", "unshare-user", "fork", "execve", "open", "memfd_create", "fchmod",
              "fchown", "futimens", "fsetxattr", "ftruncate", "raise-limit", "fcntl-setown"}) {
            QTest::newRow(call) << call << "refused";
        }
        for (const char* call : {"thread", "pread", "pwrite", "seal", "mmap", "own-signal"}) {
            QTest::newRow(call) << call << "allowed";
        }
    }
    void theHelpersAllowList() {
        QFETCH(QString, call);
        QFETCH(QString, answer);
        static const QStringList answers = [] {
            QProcess helper;
            helper.start(QStringLiteral(VANTREL_DECODE_HELPER_PATH), {"--test-calls"});
            helper.waitForFinished();
            return QString::fromLatin1(helper.readAllStandardOutput()).split(u'\n');
        }();
        QVERIFY2(answers.contains(answer + u' ' + call), qPrintable(answers.join(u',')));
    }

    // A helper that cannot start says nothing about the picture: it is one no decoder read,
    // and the words say why, for the user.
    void aHelperThatCannotStartCostsNoPicture_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("why");
        QTest::newRow("not installed") << QString() << QStringList() << "it is not installed";
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("gone")) << QStringList()
                                 << "No such file or directory";
        QFile notRunnable(m_dir.filePath(QStringLiteral("not-runnable")));
        QVERIFY(notRunnable.open(QIODevice::WriteOnly) && notRunnable.write("#!/bin/sh\n") > 0);
        QTest::newRow("not runnable")
            << notRunnable.fileName() << QStringList() << "Permission denied";
        QTest::newRow("ends at once")
            << QStringLiteral("/bin/sh") << QStringList{"-c", "exit 3"} << "it ended with status 3";
        QTest::newRow("never ready")
            << QStringLiteral("/bin/sleep") << QStringList{"30"} << "it did not answer";
    }
    void aHelperThatCannotStartCostsNoPicture() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, why);
        DecodeService::Options options;
        options.program = program;
        options.arguments = arguments;
        options.waitLimitMs = 300;
        DecodeService service(options);
        const DecodedPicture picture =
            service.decode(this->picture(QStringLiteral("fine.png"), "png"), QSize());
        QCOMPARE(picture.loadResult, loadresult::Cancelled);
        QVERIFY(picture.image.isNull());
        QCOMPARE(picture.outage, QStringLiteral("Pictures cannot be shown: the decoding helper "
                                                "could not start (%1)")
                                     .arg(why));
    }

    // Whatever the helper sends is checked before it is used: a reply that lies ends that
    // helper as a crash does and costs no picture, and every file it sent is closed.
    void repliesThatLieAreRefused_data() {
        QTest::addColumn<QString>("lie");
        QTest::newRow("a plain file for the pixels") << "lie-plain";
        QTest::newRow("the pixels unsealed") << "lie-unsealed";
        QTest::newRow("more pixels than the file holds") << "lie-large";
        QTest::newRow("a row wider than any picture") << "lie-wide";
        QTest::newRow("files nobody asked for") << "lie-fds";
        QTest::newRow("an answer to a question not asked yet") << "lie-twice";
    }
    void repliesThatLieAreRefused() {
        QFETCH(QString, lie);
        const QString liar = picture(lie + QStringLiteral(".png"), "png", {64, 48});
        const QString good = picture(QStringLiteral("good.png"), "png", {40, 30});
        DecodeService service(helper({QStringLiteral("--test-faults")}));
        QCOMPARE(service.decode(good, QSize(100, 100)).loadResult, loadresult::Ok);
        const qsizetype filesBefore = openFiles();
        const DecodedPicture lied = service.decode(liar, QSize(100, 100));
        QCOMPARE(lied.loadResult, loadresult::Cancelled);
        QVERIFY(lied.image.isNull());
        QVERIFY(lied.outage.contains(QLatin1String("broke the protocol")));
        QCOMPARE(openFiles(), filesBefore - 1); // the helper's socket went with it
        QCOMPARE(service.decode(good, QSize(100, 100)).loadResult, loadresult::Ok);
        QCOMPARE(service.helpersStarted(), 2);
    }

    // The time limit is for a decoder that spins: one that only waits, as on a slow disk,
    // keeps its picture. A picture that ended two helpers in a row is not sent again.
    void aSpinningDecoderIsEndedAWaitingOneIsNot() {
        DecodeService::Options options = helper({QStringLiteral("--test-faults")});
        options.cpuLimitMs = 300;
        DecodeService service(options);
        const QString slow = picture(QStringLiteral("slow.png"), "png");
        QCOMPARE(service.decode(slow, QSize()).loadResult, loadresult::Ok);
        const QString spin = picture(QStringLiteral("spin.png"), "png");
        for (int i = 0; i < 3; ++i) {
            // Each at a size of its own, so that none shares the decode before it.
            const DecodedPicture spun = service.decode(spin, QSize(100 + i, 100));
            QCOMPARE(spun.loadResult, loadresult::Cancelled);
        }
        QCOMPARE(service.decodesSent(), 3);
        QCOMPARE(service.helpersStarted(), 2);
    }

    // A name that is no valid UTF-8 reaches the helper byte for byte.
    void oddNamesArriveWhole() {
        const QString plain = picture(QStringLiteral("plain.png"), "png");
        const QString odd = m_dir.path() + QStringLiteral("/Gr\u00fc\u00dfe \u20ac 1.png");
        QVERIFY(QFile::copy(plain, odd));
        DecodeService service(helper());
        QCOMPARE(service.decode(odd, QSize()).loadResult, loadresult::Ok);
    }

    // Each fault costs its helper, and its picture only for now; the next picture decodes in a
    // new helper.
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
        options.cpuLimitMs = 1500;
        options.waitLimitMs = 1500;
        DecodeService service(options);
        QCOMPARE(service.decode(good, QSize()).loadResult, loadresult::Ok);
        const DecodedPicture broken = service.decode(bad, QSize());
        QCOMPARE(broken.loadResult, loadresult::Cancelled);
        QVERIFY(broken.outage.startsWith(QStringLiteral("the-%1.png is skipped").arg(fault)));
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
