/*
 * Exercises the two wallpaper exports. The dialog export writes the picture as a BMP, asks the
 * desktop to use it and tells the user. The first-run export sets the FirstRun mark in the
 * settings, loads the picture through the supplied decoder, then writes and sets it. In every test
 * the desktop is a WallpaperTarget whose setter records each path in m_setCalls, which init clears
 * before each test; written bitmaps are read back and compared as RGB32.
 */
#include "DecodedPictures.h"
#include "TestSupport.h"
#include "base/Failure.h"
#include "desktop/WallpaperExport.h"
#include "storage/Settings.h"

#include <QImage>
#include <QImageReader>
#include <QTest>

using namespace vantrel;
using vantrel::test::RecordingMessages;

// The two exports, with the desktop replaced by a recording target.
class TestWallpaperExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Paths the target's setter was asked to apply, in call order.
    QStringList m_setCalls;

    // A target for file whose setter only records the path, so no real desktop is touched.
    WallpaperTarget recordingTarget(const QString& file) {
        return {file, [this](const QString& path) {
                    m_setCalls.append(path);
                }};
    }

    static QImage filled(QColor colour, QSize size = {64, 48}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }

    static QImage bitmapAt(const QString& path) {
        // The format is forced to BMP, and conversion to RGB32 keeps QCOMPARE from failing on the
        // decoded format alone.
        QImageReader reader(path, "bmp");
        return reader.read().convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void init() { m_setCalls.clear(); }

    void wallpaperFileLivesInTheUsersDataLocation() {
        // The expected path is built from XDG_DATA_HOME, so the test environment must set it.
        QCOMPARE(wallpaperFilePath(),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/vantrel/Vantrel.bmp"));
    }

    void dialogExportWritesTheBitmapSetsItAndTellsTheUser() {
        RecordingMessages messages;
        // The folder does not exist yet, so the export must create it.
        const QString file = m_dir.filePath(QStringLiteral("new folder/Vantrel.bmp"));
        QImage picture = filled(Qt::blue);
        picture.setPixelColor(0, 0, Qt::yellow);
        exportWallpaperFromDialog(picture, recordingTarget(file));
        // The yellow corner makes a bitmap written upside down or mirrored fail the comparison.
        QCOMPARE(bitmapAt(file), picture);
        QCOMPARE(m_setCalls, QStringList{file});
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0],
                 (MessageBox{QStringLiteral("Current picture has been saved as your desktop "
                                            "wallpaper."),
                             QStringLiteral("VANTREL CONFIRMATION"), Buttons::Ok, Icon::None}));

        // A second export leaves one file, holding the second picture.
        exportWallpaperFromDialog(filled(Qt::green, {30, 20}), recordingTarget(file));
        // The second, smaller picture must fully replace the first, size included.
        QCOMPARE(bitmapAt(file), filled(Qt::green, {30, 20}));
        // Exactly one file is left in the folder, with no temporary or second name.
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Vantrel.bmp")});
    }

    void transparencyBecomesBlack() {
        RecordingMessages messages;
        const QString file = m_dir.filePath(QStringLiteral("alpha.bmp"));
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        picture.setPixelColor(1, 1, Qt::red);
        // The picture is fully transparent except for one red pixel.
        exportWallpaperFromDialog(picture, recordingTarget(file));
        const QImage saved = bitmapAt(file);
        // Transparent pixels come out black; the opaque red pixel keeps its colour.
        QCOMPARE(saved.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(saved.pixelColor(1, 1), QColor(Qt::red));
    }

    // A folder that cannot hold the file (here a plain file stands in its place): every step
    // still runs and the user still hears that the picture was saved.
    void dialogExportEndsWithItsMessageWhateverFailed() {
        RecordingMessages messages;
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // This path puts Vantrel.bmp inside a plain file, so neither creating the folder nor
        // writing can succeed.
        const QString file = blocker.fileName() + QStringLiteral("/Vantrel.bmp");
        // A null picture and a setter that throws FileNotFound: neither prevents the setter call
        // or the message.
        exportWallpaperFromDialog(QImage(), {file, [this](const QString& path) {
                                                 m_setCalls.append(path);
                                                 throw Failure(failure::FileNotFound);
                                             }});
        QCOMPARE(m_setCalls, QStringList{file});
        QCOMPARE(messages.shown.size(), 1);
        // Only the text is checked here.
        QCOMPARE(messages.shown[0].text,
                 QStringLiteral("Current picture has been saved as your desktop wallpaper."));
    }

    void firstRunExportMarksTheUserBeforeLoading() {
        // Each test uses its own settings file, so no FirstRun value carries over from another
        // test.
        SettingsStore settings(m_dir.filePath(QStringLiteral("firstrun.ini")));
        const QString file = m_dir.filePath(QStringLiteral("first.bmp"));
        QVERIFY(filled(Qt::white).save(file, "BMP")); // an older wallpaper, replaced
        QString markWhileLoading;
        exportFirstRunWallpaper(
            settings, QStringLiteral("/albums/a/pic0001.jpg"),
            [&](const QString& path) {
                // Records the FirstRun value at the moment of loading, which shows the mark is
                // written before the picture is decoded.
                markWhileLoading = settings.readForSaver(Setting::FirstRun);
                // Only the expected path decodes to red; any other path gives an empty picture.
                return test::decodedAs(
                    path.endsWith(QStringLiteral("pic0001.jpg")) ? filled(Qt::red) : QImage());
            },
            recordingTarget(file));
        QCOMPARE(markWhileLoading, QStringLiteral("Y"));
        // The old white wallpaper is overwritten by the decoded red one.
        QCOMPARE(bitmapAt(file), filled(Qt::red));
        QCOMPARE(m_setCalls, QStringList{file});
    }

    // A picture that cannot be read is no missing file: it ends the export, after the mark.
    void firstRunExportStopsOnAPictureItCannotRead() {
        SettingsStore settings(m_dir.filePath(QStringLiteral("unreadable.ini")));
        QFile text(m_dir.filePath(QStringLiteral("notes0001.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no picture") > 0);
        text.close();
        const QString file = m_dir.filePath(QStringLiteral("unreadable.bmp"));
        try {
            exportFirstRunWallpaper(
                settings, text.fileName(), [](const QString&) { return DecodedPicture(); },
                recordingTarget(file));
            QFAIL("no failure");
        } catch (const Failure& f) {
            QVERIFY(f.number() != failure::FileNotFound);
        }
        // After the failure the mark stays, no setter call was made and no wallpaper file was
        // written.
        QCOMPARE(settings.readForSaver(Setting::FirstRun), QStringLiteral("Y"));
        QVERIFY(m_setCalls.isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // A picture that no decoder could look at (the helper missing, say) is nothing against the
    // picture: no failure, the old wallpaper as it was, and the user's first run still to come.
    void firstRunExportCostsNothingWhenNoDecoderCouldLook() {
        SettingsStore settings(m_dir.filePath(QStringLiteral("outage.ini")));
        const QString file = m_dir.filePath(QStringLiteral("outage.bmp"));
        QVERIFY(filled(Qt::white).save(file, "BMP"));
        exportFirstRunWallpaper(
            settings, QStringLiteral("/albums/a/pic0001.jpg"),
            [](const QString&) {
                // A decoder outage, not an unreadable picture.
                return test::decoderOutage(QStringLiteral("the decoding helper is missing"));
            },
            recordingTarget(file));
        // FirstRun reads N afterwards, unlike the unreadable-picture case.
        QCOMPARE(settings.readForSaver(Setting::FirstRun), QStringLiteral("N"));
        // The old white bitmap is left untouched.
        QCOMPARE(bitmapAt(file), filled(Qt::white));
        QVERIFY(m_setCalls.isEmpty());
    }

    void missingFileStepsArePassedOver() {
        SettingsStore settings(m_dir.filePath(QStringLiteral("missing.ini")));
        const QString file = m_dir.filePath(QStringLiteral("missing.bmp"));
        // No old wallpaper to delete, and a desktop that finds no file: both are passed over.
        exportFirstRunWallpaper(settings, QStringLiteral("x0001.png"),
                                [](const QString&) { return test::decodedAs(filled(Qt::red)); },
                                {file, [this](const QString& path) {
                                     m_setCalls.append(path);
                                     throw Failure(failure::FileNotFound);
                                 }});
        QCOMPARE(m_setCalls, QStringList{file});
        // The bitmap is still written and kept.
        QVERIFY(QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestWallpaperExport)
#include "tst_wallpaperexport.moc"
