#include "RawNames.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>

using namespace vantrel::platform;
using vantrel::test::kRawName;
using vantrel::test::writeRawFile;

class TestFileNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Valid UTF-8 reads as its characters; every byte that is not part of a valid sequence
    // stands alone as U+DC80 + byte; either way the bytes come back exactly.
    void namesKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const auto raw = [](std::initializer_list<int> bytes) {
            QString s;
            for (int b : bytes) {
                s.append(QChar(char16_t(0xDC00 + b)));
            }
            return s;
        };
        QTest::newRow("ASCII") << QByteArray("/p/a b.jpg") << QStringLiteral("/p/a b.jpg");
        QTest::newRow("UTF-8 letters") << QByteArray("\xC3\xA9t\xC3\xA9") << QStringLiteral("été");
        QTest::newRow("four-byte sequence")
            << QByteArray("\xF0\x9F\x98\x80") << QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("Latin-1 letter") << QByteArray("\xFC") << raw({0xFC});
        QTest::newRow("lone continuation byte")
            << QByteArray("a\x80z") << u'a' + raw({0x80}) + u'z';
        QTest::newRow("cut-off sequence at the end") << QByteArray("\xE2\x82") << raw({0xE2, 0x82});
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << raw({0xC0, 0xAF});
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << raw({0xED, 0xA0, 0x80});
        QTest::newRow("past U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80") << raw({0xF4, 0x90, 0x80, 0x80});
        QTest::newRow("invalid byte before a valid letter")
            << QByteArray("\xFF\xC3\xA9") << raw({0xFF}) + QStringLiteral("é");
    }

    void namesKeepTheirBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QCOMPARE(fileNameFromBytes(bytes), name);
        QCOMPARE(fileNameBytes(name), bytes);
    }

    // Not a table of chosen cases but every pair of bytes and many random runs: no sequence of
    // bytes is lost on the way through a text.
    void everyByteSequenceComesBack() {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                const QByteArray bytes{char(a), char(b)};
                QCOMPARE(fileNameBytes(fileNameFromBytes(bytes)), bytes);
            }
        }
        QRandomGenerator random(20261213);
        for (int run = 0; run < 20000; ++run) {
            QByteArray bytes(int(random.bounded(1, 16)), '\0');
            for (char& c : bytes) {
                c = char(random.bounded(256));
            }
            QCOMPARE(fileNameBytes(fileNameFromBytes(bytes)), bytes);
        }
    }

    // Every character a valid name can hold comes out as Qt's own UTF-8 of it, alone and amid
    // ASCII.
    void everyCharacterEncodesAsUtf8() {
        for (char32_t c = 1; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 61) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            const QString name = QStringLiteral("a/") + QString::fromUcs4(&c, 1) + u'z';
            QCOMPARE(fileNameBytes(name), name.toUtf8());
        }
    }

    // Long names go across in blocks of plain ASCII: whatever breaks a block, wherever it sits,
    // still comes out right, and so does the ASCII around it.
    void anyCharacterAnywhereInALongNameEncodes() {
        const QString ascii = QStringLiteral("/home/ann/Pictures/Holiday 2026/IMG_0001 copy.jpg");
        const QList<QString> breakers{QStringLiteral("\u00e9"), QStringLiteral("\u20ac"),
                                      QStringLiteral("\U0001F600"), QStringLiteral("\u0080"),
                                      QStringLiteral("\u7f80")};
        for (qsizetype at = 0; at <= ascii.size(); ++at) {
            for (const QString& breaker : breakers) {
                const QString name = ascii.left(at) + breaker + ascii.mid(at);
                QCOMPARE(fileNameBytes(name), name.toUtf8());
            }
            const QByteArray raw = ascii.left(at).toUtf8() + "\xe9" + ascii.mid(at).toUtf8();
            QCOMPARE(fileNameBytes(fileNameFromBytes(raw)), raw);
        }
        QCOMPARE(fileNameBytes(ascii), ascii.toUtf8());
    }

    void textsThatNoNameGivesStillEncode() {
        QCOMPARE(fileNameBytes(QString(QChar(char16_t(0xD800)))), QByteArray("\xEF\xBF\xBD"));
        QCOMPARE(
            fileNameBytes(QStringLiteral("a") + QChar(char16_t(0xDC7F)) + QChar(char16_t(0xE9))),
            QByteArray("a\xEF\xBF\xBD\xC3\xA9")); // a low half, yet no byte
        QCOMPARE(fileNameBytes(QString(QChar(char16_t(0xDBFF))) + QChar(char16_t(0xDCFF))),
                 QByteArray("\xF4\x8F\xB3\xBF")); // a valid pair, never two raw bytes
        QVERIFY(holdsRawBytes(fileNameFromBytes(kRawName)));
        QVERIFY(!holdsRawBytes(QStringLiteral("Grüße.jpg")));
    }

    // Listed, asked about and opened by the name as listed: the same file.
    void fileWithRawNameIsListedAndOpened() {
        QTemporaryDir dir;
        const QString path = writeRawFile(dir.path(), kRawName, "picture bytes");
        QVERIFY(!path.isEmpty());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("album")));

        int error = 0;
        const auto entries = folderEntries(dir.path(), &error);
        QVERIFY(entries);
        QCOMPARE(entries->size(), 2);
        for (const FolderEntry& entry : *entries) {
            if (entry.name == QLatin1String("album")) {
                QCOMPARE(entry.kind, FileKind::Folder);
            } else {
                QCOMPARE(entry.name, fileNameFromBytes(kRawName));
                QCOMPARE(entry.kind, FileKind::Regular);
            }
        }
        QCOMPARE(fileFacts(path).kind, FileKind::Regular);
        QCOMPARE(fileFacts(path).size, qint64(13));
        const auto file = openForReading(path);
        QVERIFY(file);
        QCOMPARE(file->readAll(), QByteArray("picture bytes"));
        // Qt's own lossy way finds no such file.
        QVERIFY(!QFile::exists(path));
    }

    void whatCannotBeOpenedSaysWhy() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing"));
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        int error = 0;
        QVERIFY(!openForReading(missing, &error));
        QCOMPARE(error, ENOENT);
        QVERIFY(!openForReading(dir.path(), &error));
        QCOMPARE(error, EISDIR);
        QVERIFY(!openForReading(pipe, &error)); // and does not wait for a writer
        QCOMPARE(error, EINVAL);
        QCOMPARE(fileFacts(missing).kind, FileKind::Missing);
        QCOMPARE(fileFacts(pipe).kind, FileKind::Other);
        QVERIFY(!folderEntries(missing, &error));
        QCOMPARE(error, ENOENT);
    }

    void replacedFileKeepsItsPermissionsAndNothingIsLeftBeside() {
        QTemporaryDir dir;
        const QString path = writeRawFile(dir.path(), kRawName, "old");
        QVERIFY(!path.isEmpty());
        ::chmod(fileNameBytes(path).constData(), 0600);
        const ReplaceResult result = replaceFile(path, "new contents");
        QCOMPARE(result.error, 0);
        QVERIFY(result.created);
        QCOMPARE(openForReading(path)->readAll(), QByteArray("new contents"));
        struct stat facts {};
        QCOMPARE(::stat(fileNameBytes(path).constData(), &facts), 0);
        QCOMPARE(facts.st_mode & 0777, 0600u);
        QCOMPARE(folderEntries(dir.path())->size(), 1);
    }

    // A folder in the file's place is left as it is, and nothing is made beside it.
    void whatCannotBeReplacedIsLeftAlone() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("list.txt"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        const ReplaceResult result = replaceFile(target, "new");
        QVERIFY(!result.created);
        QCOMPARE(result.error, EISDIR);
        QCOMPARE(fileFacts(target).kind, FileKind::Folder);
        QCOMPARE(folderEntries(dir.path())->size(), 1);

        const ReplaceResult nowhere = replaceFile(dir.filePath(QStringLiteral("no/such")), "x");
        QVERIFY(!nowhere.created);
        QCOMPARE(nowhere.error, ENOENT);
    }

    void readableNamesShowRawBytesAsReplacements() {
        const QString name = fileNameFromBytes("a\xFF\xF0\x9F\x98\x80.wav");
        QCOMPARE(readableFileName(name), QStringLiteral("a\uFFFD") +
                                             QString::fromUcs4(U"\U0001F600", 1) +
                                             QStringLiteral(".wav"));
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_FileNames.moc"
