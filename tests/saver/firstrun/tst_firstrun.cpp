/*
 * Tests building the play list from the album folders, and making a single wallpaper on a user's
 * first run. Before each test, `init` creates a fresh temporary folder holding a data folder with
 * an empty albums folder and a settings file. `recording()` swaps picture loading and wallpaper
 * setting for closures that log their paths, so tests can see what was loaded and whether the
 * desktop would change. Some tests use the real decoder, `decodeForScreen`, and external encoders
 * in place of the recorder.
 */
#include "DecodedPictures.h"
#include "RawNames.h"
#include "TestSupport.h"
#include "firstrun/FirstRunBuilder.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>

using namespace vantrel;
using vantrel::test::RecordingMessages;

// The play list the saver builds from the albums when it has none, and the one wallpaper it
// makes on a user's first run. The desktop is a recording target.
class TestFirstRun : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Recreated by `init` for each test. One test replaces it with a store whose folder cannot be
    // made.
    std::unique_ptr<SettingsStore> m_settings;
    // The data folder: albums sit under it, and the play list is written to its playlist.txt.
    QString m_data;
    // Paths passed to the recording loader, in the order they were asked for.
    QStringList m_loaded;
    // Paths the wallpaper setter was called with.
    QStringList m_setCalls;

    QString albums() const { return m_data + QStringLiteral("/albums"); }

    // Creates any missing parent folders, then writes the contents. It is true only if the file
    // opened and every byte was written.
    bool makeFile(const QString& relative, const QByteArray& contents = "x") {
        const QString path = m_data + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }

    QString wallpaperFile() const { return m_dir->filePath(QStringLiteral("wall/Vantrel.bmp")); }

    static QImage red() {
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return picture;
    }

    // The loader logs the path and returns a 16x8 red picture. The wallpaper entry pairs the file
    // to write with a setter that only logs its path.
    FirstRunOptions recording() {
        FirstRunOptions options;
        options.loadPicture = [this](const QString& path) {
            m_loaded.append(path);
            return test::decodedAs(red());
        };
        options.wallpaper = {wallpaperFile(), [this](const QString& path) {
                                 m_setCalls.append(path);
                             }};
        return options;
    }

    QByteArray playListBytes() const {
        QFile file(m_data + QStringLiteral("/playlist.txt"));
        // A missing or unreadable list gives the text "(missing)", so it can never compare equal
        // to an empty list.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // The FIRSTRUN value as the saver reads it.
    QString firstRun() const { return m_settings->readForSaver(Setting::FirstRun); }

private Q_SLOTS:
    void init() {
        // Runs before every test, so files, settings and recorded calls never carry over from one
        // test to the next.
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = m_dir->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(albums()));
        m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("s.ini")));
        m_loaded.clear();
        m_setCalls.clear();
    }

    void everyAlbumFileInAlbumAndNameOrder() {
        // With FIRSTRUN already "Y", this build must neither load a picture nor set a wallpaper.
        m_settings->write(Setting::FirstRun, QStringLiteral("Y"));
        QVERIFY(makeFile(QStringLiteral("albums/beach/Grüße am Meer.jpg")));
        QVERIFY(makeFile(QStringLiteral("albums/beach/a b.png")));
        QVERIFY(makeFile(QStringLiteral("albums/Autumn/b.jpg")));
        QVERIFY(makeFile(QStringLiteral("albums/Autumn/A.jpg")));
        QVERIFY(makeFile(QStringLiteral("albums/Autumn/notes.txt")));    // no picture, still listed
        QVERIFY(makeFile(QStringLiteral("albums/Autumn/.thumbs")));      // hidden
        QVERIFY(makeFile(QStringLiteral("albums/Autumn/raw/deep.jpg"))); // two levels down
        QVERIFY(makeFile(QStringLiteral("albums/.cache/hidden.jpg")));
        QVERIFY(makeFile(QStringLiteral("albums/loose.jpg"))); // not in an album
        QVERIFY(QDir().mkpath(albums() + QStringLiteral("/zoo")));

        TextList paths;
        TextList display;
        QVERIFY(FirstRunPlayList(m_data, *m_settings, paths, display, recording()));
        const QString a = albums();
        // Only files directly inside an album are listed, whatever their type. Hidden files and
        // folders, a subfolder's files, files loose in the albums folder, and empty albums give
        // nothing. Names compare without case: "a b.png" comes before "Grüße am Meer.jpg", even
        // though 'G' sorts before 'a' by code.
        const QStringList expected{
            a + QStringLiteral("/Autumn/A.jpg"), a + QStringLiteral("/Autumn/b.jpg"),
            a + QStringLiteral("/Autumn/notes.txt"), a + QStringLiteral("/beach/a b.png"),
            a + QStringLiteral("/beach/Grüße am Meer.jpg")};
        QCOMPARE(paths.entries, expected);
        // Each entry, the last included, ends in CR LF, and the file is UTF-8.
        QCOMPARE(playListBytes(),
                 (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        // The display list holds file names alone, in the same order as the paths.
        QCOMPARE(display.entries,
                 (QStringList{QStringLiteral("A.jpg"), QStringLiteral("b.jpg"),
                              QStringLiteral("notes.txt"), QStringLiteral("a b.png"),
                              QStringLiteral("Grüße am Meer.jpg")}));
        QVERIFY(m_loaded.isEmpty());
        QVERIFY(m_setCalls.isEmpty());
    }

    // An album that is a link to a folder elsewhere (the dialog adds them so) is read through
    // the link; a link that leads nowhere is no album.
    void linkedAlbumsAreReadThroughTheLink() {
        m_settings->write(Setting::FirstRun, QStringLiteral("Y"));
        QVERIFY(makeFile(QStringLiteral("elsewhere/Holiday/sea.jpg")));
        QVERIFY(QFile::link(m_data + QStringLiteral("/elsewhere/Holiday"),
                            albums() + QStringLiteral("/Holiday")));
        // A link to a folder that does not exist; it must add nothing and must not fail the build.
        QVERIFY(QFile::link(m_data + QStringLiteral("/gone"), albums() + QStringLiteral("/Gone")));
        TextList paths;
        TextList display;
        QVERIFY(FirstRunPlayList(m_data, *m_settings, paths, display, recording()));
        QCOMPARE(paths.entries, QStringList{albums() + QStringLiteral("/Holiday/sea.jpg")});
    }

    // A name that is not valid UTF-8 is listed with its exact bytes; a name with a line end
    // cannot be a line of the list and is left out, not split in two.
    void oddNamesAreListedWholeOrLeftOut() {
        m_settings->write(Setting::FirstRun, QStringLiteral("Y"));
        QVERIFY(QDir().mkpath(albums() + QStringLiteral("/old")));
        // A file whose name is not valid UTF-8. Its path is returned, and the play list must carry
        // the exact bytes of its name.
        const QString raw =
            test::writeRawFile(albums() + QStringLiteral("/old"), test::kRawName, "x");
        QVERIFY(!raw.isEmpty());
        // Names containing a line feed or a carriage return are left out entirely.
        QVERIFY(makeFile(QStringLiteral("albums/old/two\nlines.jpg")));
        QVERIFY(makeFile(QStringLiteral("albums/old/carriage\rreturn.jpg")));
        QVERIFY(makeFile(QStringLiteral("albums/old/plain.jpg")));
        TextList paths;
        TextList display;
        QVERIFY(FirstRunPlayList(m_data, *m_settings, paths, display, recording()));
        QCOMPARE(paths.entries, (QStringList{raw, albums() + QStringLiteral("/old/plain.jpg")}));
        // The expected list is built from bytes, because the raw name cannot pass through a
        // `QString`.
        const QByteArray folder = platform::fileNameBytes(albums()) + "/old/";
        QCOMPARE(playListBytes(), folder + test::kRawName + "\r\n" + folder + "plain.jpg\r\n");
    }

    void largeAlbumKeepsNameOrder() {
        m_settings->write(Setting::FirstRun, QStringLiteral("Y"));
        QStringList names;
        // Creates img02999.JPG down to img00000.JPG, prepending each name so that `names` ends up
        // in ascending order. The list is then read back through `ReadPlayList`.
        for (int i = 2999; i >= 0; --i) {
            names.prepend(QStringLiteral("img%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
            QVERIFY(makeFile(QStringLiteral("albums/big/") + names.first()));
        }
        QVERIFY(BuildPlayList(m_data, *m_settings, recording()));
        TextList paths;
        TextList display;
        ReadPlayList(m_data, paths, kPlayListFile, display);
        QCOMPARE(display.entries, names);
    }

    void noAlbumsWriteAnEmptyList() {
        // The albums folder exists but is empty, so an old list must be replaced by an empty file
        // rather than kept.
        QVERIFY(makeFile(QStringLiteral("playlist.txt"), "/old/entry.jpg\r\n"));
        TextList paths;
        TextList display;
        QVERIFY(FirstRunPlayList(m_data, *m_settings, paths, display, recording()));
        QCOMPARE(playListBytes(), QByteArray());
        QCOMPARE(paths.count(), 0);
        QCOMPARE(display.count(), 0);
    }

    void firstPictureWithTheNumberBecomesTheWallpaperOnce_data() {
        QTest::addColumn<QString>("stored"); // empty: never written
        QTest::addColumn<bool>("wallpaper");
        // Only a missing value or exactly "N" leads to a wallpaper. "Y" and a lower-case "n" both
        // count as already done.
        QTest::newRow("first run") << QString() << true;
        QTest::newRow("N") << QStringLiteral("N") << true;
        QTest::newRow("Y") << QStringLiteral("Y") << false;
        QTest::newRow("lower-case n") << QStringLiteral("n") << false;
    }
    void firstPictureWithTheNumberBecomesTheWallpaperOnce() {
        QFETCH(QString, stored);
        QFETCH(bool, wallpaper);
        if (!stored.isEmpty()) {
            m_settings->write(Setting::FirstRun, stored);
        }
        QVERIFY(makeFile(QStringLiteral("albums/a/plain.jpg")));
        // In album order this is the first name containing 0001. plain.jpg comes before it but has
        // no number, and b/pic0001.jpg comes later.
        QVERIFY(makeFile(QStringLiteral("albums/a/IMG10001.JPG")));
        QVERIFY(makeFile(QStringLiteral("albums/b/pic0001.jpg")));
        const QString first = albums() + QStringLiteral("/a/IMG10001.JPG");

        // The first build stores "Y" when it makes the wallpaper, so the second build must load
        // nothing. Both builds list all three files.
        for (int run = 0; run < 2; ++run) { // the second start makes no wallpaper
            QVERIFY(BuildPlayList(m_data, *m_settings, recording()));
            QCOMPARE(playListBytes().count("\r\n"), 3);
        }
        QCOMPARE(m_loaded, wallpaper ? QStringList{first} : QStringList{});
        QCOMPARE(m_setCalls, wallpaper ? QStringList{wallpaperFile()} : QStringList{});
        // After a wallpaper, "Y" is stored. Otherwise the stored value stays as it was.
        QCOMPARE(firstRun(), stored.isEmpty() || wallpaper ? QStringLiteral("Y") : stored);
        if (wallpaper) {
            // The written wallpaper file must read back as the red picture the loader returned.
            QCOMPARE(QImage(wallpaperFile()).convertToFormat(QImage::Format_RGB32), red());
        }
    }

    // Whatever happens to the wallpaper costs the wallpaper alone: the list is written, no
    // message comes, and a later "0001" picture is not tried in its place. A store that cannot
    // be written marks no first run; a picture that cannot be read does (the real decoder reads
    // a text file named like a picture); one no decoder could look at leaves it to come.
    void wallpaperTroubleCostsOnlyTheWallpaper_data() {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("mark"); // FIRSTRUN as stored after the build
        QTest::newRow("store cannot be written") << "store"
                                                 << ""; // nothing stored
        QTest::newRow("picture cannot be read") << "picture"
                                                << "Y";
        QTest::newRow("no decoder could look") << "outage"
                                               << "N";
    }
    void wallpaperTroubleCostsOnlyTheWallpaper() {
        QFETCH(QString, trouble);
        QFETCH(QString, mark);
        RecordingMessages messages;
        // Both albums hold a "0001" picture that is really text, so a retry would show as a second
        // load.
        QVERIFY(makeFile(QStringLiteral("albums/a/pic0001.jpg"), "no picture at all"));
        QVERIFY(makeFile(QStringLiteral("albums/b/pic0001.jpg"), "no picture at all"));
        FirstRunOptions options = recording();
        if (trouble == QLatin1String("store")) {
            // A file where the store's folder should be: it reads as empty, takes no write.
            QVERIFY(makeFile(QStringLiteral("blocker")));
            // The store's path lies under a plain file, so its folder can never be created.
            m_settings = std::make_unique<SettingsStore>(m_data + QStringLiteral("/blocker/s.ini"));
        } else if (trouble == QLatin1String("picture")) {
            options.loadPicture = decodeForScreen;
        } else {
            // The loader reports that the decoding helper failed instead of returning a picture.
            options.loadPicture = [this](const QString& path) {
                m_loaded.append(path);
                return test::decoderOutage(QStringLiteral("the decoding helper ended"));
            };
        }
        QVERIFY(BuildPlayList(m_data, *m_settings, options));
        QCOMPARE(playListBytes(), (albums() + QStringLiteral("/a/pic0001.jpg\r\n") + albums() +
                                   QStringLiteral("/b/pic0001.jpg\r\n"))
                                      .toUtf8());
        if (mark.isEmpty()) {
            QVERIFY(!QFileInfo::exists(m_settings->filePath())); // nothing could be stored
        } else {
            QCOMPARE(firstRun(), mark);
        }
        QVERIFY(m_setCalls.isEmpty());
        // At most the first "0001" picture is tried.
        QVERIFY(m_loaded.size() <= 1);
        QVERIFY(!QFileInfo::exists(wallpaperFile()));
        QVERIFY(messages.shown.isEmpty());
    }

    void failuresEndTheBuildWithoutAMessage_data() {
        QTest::addColumn<QString>("broken");
        QTest::newRow("albums folder missing") << QStringLiteral("albums");
        QTest::newRow("list file cannot be made") << QStringLiteral("playlist.txt");
    }
    void failuresEndTheBuildWithoutAMessage() {
        QFETCH(QString, broken);
        RecordingMessages messages;
        QVERIFY(makeFile(QStringLiteral("albums/a/one.jpg")));
        const QString path = m_data + u'/' + broken;
        // `path` is cleared and remade as a folder. For the list file, this leaves a folder where
        // the list should be written. For albums, the second removal leaves no albums folder at
        // all.
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(QDir().mkpath(path + QStringLiteral("/in the way"))); // a folder, not a list
        if (broken == QLatin1String("albums")) {
            QVERIFY(QDir(path).removeRecursively());
        }
        // Filled beforehand so the test can show a failed build leaves the caller's list
        // unchanged.
        TextList paths{{QStringLiteral("unchanged")}, 0};
        TextList display;
        QVERIFY(!FirstRunPlayList(m_data, *m_settings, paths, display, recording()));
        QCOMPARE(paths.entries, QStringList{QStringLiteral("unchanged")});
        QVERIFY(messages.shown.isEmpty());
    }

    void defaultDecoderFitsTheScreen() {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // A picture twice as wide as the screen and half as tall. Fitting it to the screen's width
        // halves it, giving the screen's width by a quarter of its height. On 1920x1080, for
        // example, 3840x540 becomes 1920x270.
        QImage picture(screen.width() * 2, screen.height() / 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString path = m_dir->filePath(QStringLiteral("wide.png"));
        QVERIFY(picture.save(path));
        QCOMPARE(decodeForScreen(path).image.size(), QSize(screen.width(), screen.height() / 4));
    }

    // A phone's album: HEIC, AVIF and JPEG XL made by the formats' own encoders go into the
    // list, and the HEIC numbered "0001" becomes the wallpaper through the real decoder.
    void phoneAlbumGoesIntoTheListAndMakesTheWallpaper() {
        QImage picture(32, 16, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        const QString png = m_dir->filePath(QStringLiteral("source.png"));
        QVERIFY(picture.save(png));
        QVERIFY(QDir().mkpath(albums() + QStringLiteral("/phone")));
        const QString heic = albums() + QStringLiteral("/phone/IMG_0001.HEIC");
        const QString avif = albums() + QStringLiteral("/phone/IMG_0002.avif");
        const QString jxl = albums() + QStringLiteral("/phone/IMG_0003.jxl");
        // Each encoder must be installed and finish within 60 seconds with exit code 0. The
        // failure message names the program that failed.
        const QList<QPair<QString, QStringList>> encoders{
            {QStringLiteral("heif-enc"), {QStringLiteral("-o"), heic, png}},
            {QStringLiteral("avifenc"), {png, avif}},
            {QStringLiteral("cjxl"), {png, jxl}}};
        for (const auto& [program, arguments] : encoders) {
            QProcess encoder;
            encoder.start(program, arguments);
            QVERIFY2(encoder.waitForFinished(60'000) && encoder.exitCode() == 0,
                     qPrintable(program + QStringLiteral(" failed (scripts/setup.sh)")));
        }
        FirstRunOptions options = recording();
        options.loadPicture = decodeForScreen;
        QVERIFY(BuildPlayList(m_data, *m_settings, options));
        // The three files are listed in name order, which puts the HEIC file first. As the only
        // name containing 0001, it becomes the wallpaper.
        QCOMPARE(playListBytes(), (heic + QStringLiteral("\r\n") + avif + QStringLiteral("\r\n") +
                                   jxl + QStringLiteral("\r\n"))
                                      .toUtf8());
        QCOMPARE(m_setCalls, QStringList{wallpaperFile()});
        const QImage wallpaper(wallpaperFile());
        QVERIFY(!wallpaper.isNull());
        const QRgb middle = wallpaper.pixel(wallpaper.width() / 2, wallpaper.height() / 2);
        // The encoders and decoders may shift colours slightly, so the middle pixel only needs to
        // stay near (200, 40, 40).
        QVERIFY2(qAbs(qRed(middle) - 200) < 24 && qGreen(middle) < 70 && qBlue(middle) < 70,
                 qPrintable(QColor(middle).name()));
        for (const QString& path : {avif, jxl})
            QVERIFY2(!decodeForScreen(path).image.isNull(), qPrintable(path));
    }

    void decoderGivesNothingForWhatItCannotRead() {
        // A missing file and a text file named like a JPEG both give a null image, not a failure
        // of the test process.
        QVERIFY(decodeForScreen(m_dir->filePath(QStringLiteral("none.png"))).image.isNull());
        QVERIFY(makeFile(QStringLiteral("text.jpg"), "no picture"));
        QVERIFY(decodeForScreen(m_data + QStringLiteral("/text.jpg")).image.isNull());
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
