/*
 * Tests the settings store and the saver and dialog readers built on it. Each slot works on its
 * own SettingsStore over an ini file in one temporary folder, and init() clears that folder before
 * each slot. The storedPlaces table pairs every way of writing with the exact keys the file must
 * hold afterwards. Three slots share it: one checks where each key lands, one checks that
 * settingKeys() adds no key the table lacks, and one checks that all writes together produce
 * kEarlierFile byte for byte. Other slots check which Failure numbers unreadable, unwritable,
 * hostile or full stores throw, how text becomes numbers, and each reader's defaults and
 * fallbacks.
 */
#include "HostileFiles.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "storage/SaverSettings.h"
#include "storage/Settings.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace vantrel;
using vantrel::test::RecordingMessages;
using vantrel::test::reportOf;

namespace {

/// One way the program writes to the store, and every key of the file afterwards with its value:
/// the names as the file has always spelt them.
struct StoredPlace {
    // Row tag in everyKeyKeepsItsPlaceInTheFile_data; aFileWrittenEarlierReadsTheSame matches "no
    // repeats off" literally to leave that row out, so renaming it changes that test.
    const char* name;
    // Performs the one write of this row against whatever store the test hands in.
    std::function<void(SettingsStore&)> write;
    // Expected content of the whole file after that single write, keyed as QSettings::allKeys
    // spells it: "application/section/key" in lower case, one entry per key.
    QMap<QString, QString> file;
};

// The table is a function-local static built on first call, so the data function and the test
// function index the very same rows.
const std::vector<StoredPlace>& storedPlaces() {
    // Builds a writer for a plain text setting; the inner lambda captures setting and text by
    // value because it is stored and called long after this call returns.
    const auto set = [](Setting setting, const char* text) {
        return [=](SettingsStore& store) {
            store.write(setting, QString::fromUtf8(text));
        };
    };
    // Goes through storeShowOption rather than store.write, and the table expects it to store true
    // as "1" and false as "0".
    const auto show = [](Setting option, bool on) {
        return [=](SettingsStore& store) {
            storeShowOption(store, option, on);
        };
    };
    // Each row writes one value away from its default; for example, Setting::FullScreen with "0"
    // must land at vantrel/properties/fullscreen and nowhere else.
    static const std::vector<StoredPlace> places{
        {"pause", set(Setting::Pause, "7"), {{"vantrel/properties/pause", "7"}}},
        {"random", set(Setting::Random, "1"), {{"vantrel/properties/random", "1"}}},
        {"band", set(Setting::FullScreen, "0"), {{"vantrel/properties/fullscreen", "0"}}},
        {"transitions", set(Setting::TransEffect, "1"), {{"vantrel/properties/trans_effect", "1"}}},
        {"mute", set(Setting::Mute, "1"), {{"vantrel/properties/mute", "1"}}},
        {"random sounds",
         set(Setting::RandomSounds, "1"),
         {{"vantrel/properties/random_sounds", "1"}}},
        {"scroll speed",
         set(Setting::ScrollSpeed, "12"),
         {{"vantrel/properties/scrollspeed", "12"}}},
        {"back colour", set(Setting::BackColor, "255"), {{"vantrel/preferences/backcolor", "255"}}},
        {"trivia back colour",
         set(Setting::TriviaBackColor, "65280"),
         {{"vantrel/preferences/triviabackcolor", "65280"}}},
        {"trivia text colour",
         set(Setting::TriviaTextColor, "16711680"),
         {{"vantrel/preferences/triviatextcolor", "16711680"}}},
        {"first run", set(Setting::FirstRun, "Y"), {{"vantrel/preferences/firstrun", "Y"}}},
        {"data folder",
         set(Setting::Path, "/home/someone/Pictures"),
         {{"vantrel/settings/path", "/home/someone/Pictures"}}},
        {"idle minutes", set(Setting::IdleMinutes, "25"), {{"vantrel/start/idle_minutes", "25"}}},
        {"no repeats on", show(Setting::NoRepeats, true), {{"vantrel/show/no_repeats", "1"}}},
        {"no repeats off", show(Setting::NoRepeats, false), {{"vantrel/show/no_repeats", "0"}}},
        {"portrait pairs",
         show(Setting::PortraitPairs, true),
         {{"vantrel/show/portrait_pairs", "1"}}},
        {"caption", show(Setting::Caption, true), {{"vantrel/show/caption", "1"}}},
        {"blur fill", show(Setting::BlurFill, true), {{"vantrel/show/blur_fill", "1"}}},
        {"pan and zoom", show(Setting::PanZoom, true), {{"vantrel/show/pan_zoom", "1"}}},
        {"show keys", show(Setting::ShowKeys, true), {{"vantrel/show/show_keys", "1"}}},
        {"dialog's place",
         [](SettingsStore& store) {
             // Passing true is the case that stores, as windowPosition shows for false; "0.1" and
             // "6700.5" check that fractions are kept in the stored text.
             SaveWindowPosition(store, {1200, 0.1, 8340, 6700.5}, true);
         },
         {{"vantrel/frmconfig/left", "1200"},
          {"vantrel/frmconfig/top", "0.1"},
          {"vantrel/frmconfig/width", "8340"},
          {"vantrel/frmconfig/height", "6700.5"}}},
    };
    // Callers get a reference to the static, never a copy.
    return places;
}

/// A store file as the program has always written it, every key away from its default.
constexpr char kEarlierFile[] = "[vantrel]\n"
                                "frmconfig\\height=6700.5\n"
                                "frmconfig\\left=1200\n"
                                "frmconfig\\top=0.1\n"
                                "frmconfig\\width=8340\n"
                                "preferences\\backcolor=255\n"
                                "preferences\\firstrun=Y\n"
                                "preferences\\triviabackcolor=65280\n"
                                "preferences\\triviatextcolor=16711680\n"
                                "properties\\fullscreen=0\n"
                                "properties\\mute=1\n"
                                "properties\\pause=7\n"
                                "properties\\random=1\n"
                                "properties\\random_sounds=1\n"
                                "properties\\scrollspeed=12\n"
                                "properties\\trans_effect=1\n"
                                "settings\\path=/home/someone/Pictures\n"
                                "show\\blur_fill=1\n"
                                "show\\caption=1\n"
                                "show\\no_repeats=1\n"
                                "show\\pan_zoom=1\n"
                                "show\\portrait_pairs=1\n"
                                "show\\show_keys=1\n"
                                "start\\idle_minutes=25\n";

} // namespace

// Every slot works in m_dir, which lives as long as the test object, so files from earlier slots
// stay unless init() removes them.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The one store path most slots share; init() removes the file so each slot starts with no
    // store on disk.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("vantrel3.ini")); }

    /// Every read and write of `store` fails, naming the file at `path`.
    static void expectUnreadable(SettingsStore& store, const QString& path) {
        // One read and one write, each of which must throw; a QFAIL or a failed QCOMPARE here
        // returns only from this helper, but the slot is already marked failed.
        for (const auto& step : std::initializer_list<std::function<void()>>{
                 [&] { store.readForSaver(Setting::BackColor); },
                 [&] {
                     store.write(Setting::Pause, QStringLiteral("5"));
                 }}) {
            try {
                step();
                // Reached only when the step returned normally instead of throwing.
                QFAIL("a store that cannot be read must fail");
            } catch (const Failure& f) {
                QCOMPARE(f.number(), failure::PathFileAccessError);
                // The description is printed on failure so the actual text shows in the log.
                QVERIFY2(f.description().endsWith(path), qPrintable(f.description()));
            }
        }
    }

private Q_SLOTS:
    // Runs before each slot. Resetting the default locale to C keeps the German locale from
    // numbersFollowTheUsersLocale out of later slots' number parsing.
    void init() {
        QFile::remove(iniPath());
        QLocale::setDefault(QLocale::c());
    }

    // The expectation is built from XDG_CONFIG_HOME; if that variable is unset it becomes
    // "/vantrel/vantrel3.ini".
    void storeLivesInTheUsersConfigFolder() {
        QCOMPARE(SettingsStore::defaultFilePath(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vantrel/vantrel3.ini"));
    }

    // Written as "Vantrel/Properties/PAUSE" and read back as "VANTREL/properties/Pause": the read
    // must still find 7 rather than its default "2", and the file must hold the name in lower case
    // only.
    void namesIgnoreCaseAndWritesReachTheDisk() {
        SettingsStore store(iniPath());
        store.WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Properties"),
                           QStringLiteral("PAUSE"), QStringLiteral("7"));
        QCOMPARE(store.ReadSetting(QStringLiteral("VANTREL"), QStringLiteral("properties"),
                                   QStringLiteral("Pause"), QStringLiteral("2")),
                 QStringLiteral("7"));
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY2(contents.contains("vantrel") && contents.contains("pause=7"), contents);
        QVERIFY(!contents.contains("PAUSE"));
    }

    // The final read must give 9, not the 7 this store wrote itself, although the file's
    // modification time moved only 5 ms.
    void readSeesAnotherProcesssWrite() {
        SettingsStore store(iniPath());
        store.write(Setting::Pause, QStringLiteral("7"));
        QCOMPARE(store.readForSaver(Setting::Pause), QStringLiteral("7"));
        // Another program rewrites the file behind this store's back, keeping its size, a
        // moment later.
        const QDateTime written = QFileInfo(iniPath()).lastModified();
        // QSaveFile replaces the file whole on commit, as another writer would.
        QSaveFile other(iniPath());
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("[vantrel]\nproperties\\pause=9\n");
        QVERIFY(other.commit());
        QFile changed(iniPath());
        QVERIFY(changed.open(QIODevice::ReadWrite));
        // setFileTime needs an open file; ReadWrite opens it without truncating the new contents.
        QVERIFY(changed.setFileTime(written.addMSecs(5), QFileDevice::FileModificationTime));
        changed.close();
        QCOMPARE(store.readForSaver(Setting::Pause), QStringLiteral("9"));
    }

    // Each reader has its own default for an absent key: the dialog gets "2" for ScrollSpeed where
    // the saver gets "5", and the saver gets "N" for FirstRun.
    void absentKeyGivesTheReadersDefault() {
        SettingsStore store(iniPath());
        QCOMPARE(store.readForDialog(Setting::ScrollSpeed), QStringLiteral("2"));
        QCOMPARE(store.readForSaver(Setting::ScrollSpeed), QStringLiteral("5"));
        QCOMPARE(store.readForSaver(Setting::FirstRun), QStringLiteral("N"));
        QVERIFY(!QFile::exists(iniPath())); // reading writes nothing
    }

    // A plain file named blocker stands where a folder is needed, so blocker/vantrel3.ini can
    // never be created.
    void writeToAnUnwritablePlaceFails() {
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsStore blocked(m_dir.filePath(QStringLiteral("blocker/vantrel3.ini")));
        try {
            blocked.write(Setting::Pause, QStringLiteral("5"));
            // Reached only if the write claimed success.
            QFAIL("a write that cannot reach the disk must fail");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), failure::PathFileAccessError);
        }
    }

    // A folder in the store file's place: every read and write fails, and the failure names
    // the file, so that the report tells the user what to look at.
    void storeThatCannotBeReadIsNamedInTheFailure() {
        const QString path = m_dir.filePath(QStringLiteral("folder.ini"));
        // mkpath leaves a folder exactly at the path the store takes as its file.
        QVERIFY(QDir().mkpath(path));
        SettingsStore store(path);
        expectUnreadable(store, path);
        // Unlike store.readForSaver, this reader does not throw here; it returns the 2000 ms
        // default.
        QCOMPARE(readSlideIntervalMs(store), 2000); // the running saver goes on with defaults
    }

    // A pipe, a device or a huge file in the store's place is not read (nothing waits for it,
    // nothing takes it whole) nor written over: it is a store that cannot be read, named in the
    // failure, and stays as it was. A store file of a megabyte is still read.
    void whatIsNoStoreFileIsLeftAlone_data() {
        // One row per kind that test::hostileKinds names; the kind is also the file's base name.
        QTest::addColumn<QString>("kind");
        for (const QString& kind : test::hostileKinds()) {
            QTest::newRow(qPrintable(kind)) << kind;
        }
    }
    void whatIsNoStoreFileIsLeftAlone() {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind + QStringLiteral(".ini"));
        QVERIFY(test::makeHostile(kind, path));
        // Comparing snapshots from before and after shows that no read or write truncated,
        // replaced or wrote into the object.
        const QString before = test::fileSnapshot(path);
        SettingsStore store(path);
        expectUnreadable(store, path);
        QCOMPARE(test::fileSnapshot(path), before);
        // Even over a hostile object, this reader still falls back to its default instead of
        // throwing.
        QCOMPARE(readSlideIntervalMs(store), 2000);
    }
    void aStoreOfAMegabyteIsRead() {
        {
            SettingsStore store(iniPath());
            store.write(Setting::Pause, QStringLiteral("9"));
        }
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::Append));
        // The padding is sized to end just under the limit: with S bytes already present and K the
        // limit, it adds 11 + 2 + (K − S − 16) + 1 bytes, so the file ends at K − 2.
        QVERIFY(file.write("\n[padding]\n" + QByteArray("x=") +
                           QByteArray(SettingsStore::kMostStoreBytes - file.size() - 16, 'y') +
                           "\n") > 0);
        file.close();
        QVERIFY(file.size() <= SettingsStore::kMostStoreBytes);
        // A new store, so the 9 must come from parsing the whole padded file.
        SettingsStore store(iniPath());
        QCOMPARE(store.readForSaver(Setting::Pause), QStringLiteral("9"));
    }

    // A setting written to a full disk fails as a full disk, and the store keeps what it held.
    void fullDiskReportsItselfAndKeepsTheStore() {
        QTemporaryDir disk;
        // Everything runs inside test::onSmallDisk on a 64k file system; an empty outcome means
        // nothing could be mounted, and the slot skips.
        const auto outcome = test::onSmallDisk(disk.path(), "64k", [&]() -> QByteArray {
            const QString path = disk.filePath(QStringLiteral("vantrel3.ini"));
            SettingsStore store(path);
            store.write(Setting::Pause, QStringLiteral("7"));
            // The disk is filled only after the first write, so the file already holds Pause=7
            // when the failing write comes.
            test::fillDisk(disk.path());
            // Stays "written" if the write wrongly succeeds, and then the final comparison fails.
            QByteArray written = "written";
            try {
                // 20000 characters cannot fit on the filled disk.
                store.write(Setting::ScrollSpeed, QString(20000, u'9'));
            } catch (const Failure& f) {
                written = QByteArray::number(f.number()) + ' ' + f.description().toUtf8();
            }
            // A fresh store reads what is on disk, so its 7 proves the failed write left the
            // earlier contents intact.
            SettingsStore again(path);
            return written + '|' + again.readForSaver(Setting::Pause).toUtf8();
        });
        if (!outcome) {
            QSKIP("this machine lets no process mount a small file system");
        }
        // Failure number 61 with the description "Disk full", then the surviving pause of 7.
        QCOMPARE(*outcome, QByteArray("61 Disk full|7"));
    }

    // The expected column holds either the result or the negated failure number, so one int column
    // covers both outcomes.
    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("expected"); // or the failure number, negated
        QTest::newRow("plain") << "12" << 16 << 12;
        QTest::newRow("blanks around") << " 7 " << 16 << 7;
        // Halves round to even: 2.5 gives 2, 3.5 gives 4, and −2.5 gives −2.
        QTest::newRow("half to even down") << "2.5" << 16 << 2;
        QTest::newRow("half to even up") << "3.5" << 16 << 4;
        QTest::newRow("negative half") << "-2.5" << 16 << -2;
        QTest::newRow("exponent") << "1e1" << 16 << 10;
        QTest::newRow("16-bit top") << "32767" << 16 << 32767;
        QTest::newRow("16-bit overflow") << "32768" << 16 << -failure::Overflow;
        // 32767.5 rounds to 32768, which no longer fits 16 bits, so rounding happens before the
        // range check.
        QTest::newRow("16-bit rounds over") << "32767.5" << 16 << -failure::Overflow;
        QTest::newRow("32-bit white") << "16777215" << 32 << 16777215;
        QTest::newRow("32-bit overflow") << "2147483648" << 32 << -failure::Overflow;
        QTest::newRow("empty") << "" << 16 << -failure::TypeMismatch;
        QTest::newRow("words") << "abc" << 32 << -failure::TypeMismatch;
        QTest::newRow("trailing words") << "5 apples" << 32 << -failure::TypeMismatch;
        QTest::newRow("infinity") << "inf" << 32 << -failure::TypeMismatch;
        // Four hundred nines is read as a number too large, not as text that is no number.
        QTest::newRow("huge") << QString(400, u'9') << 32 << -failure::Overflow;
    }

    // A value returned is compared directly; a throw is compared through its negated number.
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(int, bits);
        QFETCH(int, expected);
        try {
            QCOMPARE(toWholeNumber(text, bits), expected);
        } catch (const Failure& f) {
            QCOMPARE(-f.number(), expected);
        }
    }

    // Under the German locale the comma is the decimal mark: "2,5" rounds half to even to 2 and
    // "2,9" reads as 2.9.
    void numbersFollowTheUsersLocale() {
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(toWholeNumber(QStringLiteral("2,5"), 16), 2);
        QCOMPARE(toFloatingPoint(QStringLiteral("2,9")), 2.9);
    }

    // No file exists here, so every value is a saver default; the band is on and its area
    // reserved, while transitions are not switched off.
    void emptyStoreGivesTheSaversDefaults() {
        SettingsStore store(iniPath());
        const SaverColours s = readSaverColours(store);
        QCOMPARE(s.backColor.value, 0);
        QCOMPARE(s.triviaBackColor.value, 0);
        QCOMPARE(s.triviaTextColor.value, 16777215);
        QVERIFY(!readMuted(store));
        QVERIFY(readQuotesBandOn(store));
        QVERIFY(!readTransitionsOff(store));
        QCOMPARE(readSaverScrollSpeed(store), 5);
        QVERIFY(!readRandomSounds(store));
        QCOMPARE(readSlideIntervalMs(store), 2000);
        QVERIFY(!readRandomPictures(store));
        QVERIFY(readBandAreaReserved(store));
    }

    // Scroll speed 0 and 21 fall back to 5 while 20 is kept. Mute is compared as text, so only "0"
    // means sound and "00" is muted. FullScreen "2" turns the band off. TransEffect "1.0" counts
    // as 1 and switches transitions off, while "2" leaves them on.
    void saverReadsStoredValues_data() {
        QTest::addColumn<Setting>("setting");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("speed 0 is 5") << Setting::ScrollSpeed << "0"
                                      << "speed" << 5;
        QTest::newRow("speed 21 is 5") << Setting::ScrollSpeed << "21"
                                       << "speed" << 5;
        QTest::newRow("speed 20") << Setting::ScrollSpeed << "20"
                                  << "speed" << 20;
        QTest::newRow("mute only 0 is sound") << Setting::Mute << "00"
                                              << "muted" << 1;
        QTest::newRow("mute 0") << Setting::Mute << "0"
                                << "muted" << 0;
        QTest::newRow("band 2 is off") << Setting::FullScreen << "2"
                                       << "band" << 0;
        QTest::newRow("transitions 1.0 off") << Setting::TransEffect << "1.0"
                                             << "trans off" << 1;
        QTest::newRow("transitions 2 on") << Setting::TransEffect << "2"
                                          << "trans off" << 0;
        QTest::newRow("colour") << Setting::BackColor << "255"
                                << "back" << 255;
    }

    // Each row writes one setting, yet all five readers run while the map is built, so each must
    // cope with its own key being absent.
    void saverReadsStoredValues() {
        QFETCH(Setting, setting);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        QFETCH(int, expected);
        SettingsStore store(iniPath());
        store.write(setting, stored);
        // Bools from the flag readers become 0 or 1 in this int map.
        const QMap<QString, int> fields{
            {QStringLiteral("speed"), readSaverScrollSpeed(store)},
            {QStringLiteral("muted"), readMuted(store)},
            {QStringLiteral("band"), readQuotesBandOn(store)},
            {QStringLiteral("trans off"), readTransitionsOff(store)},
            {QStringLiteral("back"), readSaverColours(store).backColor.value}};
        // Only the reader the row names is compared.
        QCOMPARE(fields.value(field), expected);
    }

    // Each row stores text one of the three readers cannot turn into a number, either words or a
    // value too large.
    void garbageAtSaverStartEndsInItsReport_data() {
        QTest::addColumn<Setting>("setting");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("number");
        QTest::newRow("colour words") << Setting::BackColor << "red" << failure::TypeMismatch;
        QTest::newRow("colour too big")
            << Setting::TriviaTextColor << "99999999999" << failure::Overflow;
        QTest::newRow("speed words") << Setting::ScrollSpeed << "fast" << failure::TypeMismatch;
        QTest::newRow("transitions words")
            << Setting::TransEffect << "yes" << failure::TypeMismatch;
    }

    // The report built while underHandler runs the readers under module "SS Load" must match
    // exactly, lines joined by "\r\n", with the description looked up from the expected number.
    void garbageAtSaverStartEndsInItsReport() {
        QFETCH(Setting, setting);
        QFETCH(QString, stored);
        QFETCH(int, number);
        SettingsStore store(iniPath());
        store.write(setting, stored);
        RecordingMessages messages;
        const QString report = reportOf(messages, [&] {
            underHandler(QStringLiteral("SS Load"), [&] {
                readSaverColours(store);
                readTransitionsOff(store);
                readSaverScrollSpeed(store);
            });
        });
        QCOMPARE(report, QStringLiteral("Error occured in module: SS Load\r\nError Description: "
                                        "%1\r\nError Number: %2")
                             .arg(failureDescription(number))
                             .arg(number));
    }

    // The interval is the pause's whole seconds times 1000: "2.9" gives 2000 and "65.9" gives
    // 65000. Anything from 66 up, under 1, negative, empty or words falls back to 2000.
    void runningSaverFallsBackOnDefaults_data() {
        QTest::addColumn<QString>("pause");
        QTest::addColumn<int>("interval");
        QTest::newRow("whole part") << "2.9" << 2000;
        QTest::newRow("ten") << "10" << 10000;
        QTest::newRow("sixty and a bit") << "60.9" << 60000;
        // The pause is its whole seconds wherever the slide timer can hold them.
        QTest::newRow("one second") << "1" << 1000;
        QTest::newRow("one and a half") << "1.5" << 1000;
        QTest::newRow("sixty-one") << "61" << 61000;
        QTest::newRow("sixty-five and a bit") << "65.9" << 65000;
        QTest::newRow("sixty-six is past the timer") << "66" << 2000;
        QTest::newRow("words") << "abc" << 2000;
        QTest::newRow("empty") << "" << 2000;
        QTest::newRow("zero would spin") << "0" << 2000;
        QTest::newRow("under a second would spin") << "0.9" << 2000;
        QTest::newRow("negative") << "-5" << 2000;
        QTest::newRow("too long") << "100000000" << 2000;
    }

    // Random holds "maybe" in every row, so each row also checks that a non-number leaves random
    // pictures off rather than throwing.
    void runningSaverFallsBackOnDefaults() {
        QFETCH(QString, pause);
        QFETCH(int, interval);
        SettingsStore store(iniPath());
        store.write(Setting::Pause, pause);
        store.write(Setting::Random, QStringLiteral("maybe"));
        QCOMPARE(readSlideIntervalMs(store), interval);
        QVERIFY(!readRandomPictures(store));
    }

    // "1.0" turns random on. FullScreen "2", which turns the band off, still keeps its area
    // reserved; of the two values here, only "0" frees it.
    void randomAndBandAreaBeforeEachPicture() {
        SettingsStore store(iniPath());
        store.write(Setting::Random, QStringLiteral("1.0"));
        store.write(Setting::FullScreen, QStringLiteral("2"));
        QVERIFY(readRandomPictures(store));
        QVERIFY(readBandAreaReserved(store));
        store.write(Setting::FullScreen, QStringLiteral("0"));
        QVERIFY(!readBandAreaReserved(store));
    }

    // Texts that are no numbers are skipped. The back colour stays empty while the absent trivia
    // text colour gets 16777215. Speed "quick" yields 5, not the 2 of an empty store. Mute "yes"
    // is unchecked, the pause text comes back as stored, and the absent FullScreen is checked.
    void dialogLoadSkipsTextsThatAreNoNumbers() {
        SettingsStore store(iniPath());
        store.write(Setting::BackColor, QStringLiteral("blue"));
        store.write(Setting::ScrollSpeed, QStringLiteral("quick"));
        store.write(Setting::Mute, QStringLiteral("yes"));
        store.write(Setting::Pause, QStringLiteral("abc"));
        const DialogColours s = readDialogColours(store);
        QVERIFY(!s.backColor);
        QCOMPARE(s.triviaTextColor->value, 16777215);
        QCOMPARE(readDialogScrollSpeed(store), 5);
        QVERIFY(!readCheckState(store, Setting::Mute));
        QCOMPARE(readDialogPause(store), QStringLiteral("abc"));
        QCOMPARE(readCheckState(store, Setting::FullScreen), 1);
    }

    // Dialog defaults with no file: speed 2, pause "2", FullScreen checked, Random and Mute
    // unchecked.
    void dialogLoadOnAnEmptyStore() {
        SettingsStore store(iniPath());
        QCOMPARE(readDialogScrollSpeed(store), 2);
        QCOMPARE(readDialogPause(store), QStringLiteral("2"));
        QCOMPARE(readCheckState(store, Setting::FullScreen), 1);
        QCOMPARE(readCheckState(store, Setting::Random), 0);
        QCOMPARE(readCheckState(store, Setting::Mute), 0);
    }

    // A check state outside 0 and 1 is an invalid value, but 40000 fails as overflow first, since
    // it does not fit 16 bits.
    void dialogLoadReportsOtherFailures_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("number");
        QTest::newRow("check box 3") << "3" << failure::InvalidPropertyValue;
        QTest::newRow("check box -1") << "-1" << failure::InvalidPropertyValue;
        QTest::newRow("beyond 16 bits") << "40000" << failure::Overflow;
    }

    // Only the report's first line and its number are checked.
    void dialogLoadReportsOtherFailures() {
        QFETCH(QString, stored);
        QFETCH(int, number);
        SettingsStore store(iniPath());
        store.write(Setting::Random, stored);
        RecordingMessages messages;
        const QString report = reportOf(messages, [&] {
            underHandler(QStringLiteral("Config Load"),
                         [&] { readCheckState(store, Setting::Random); });
        });
        QVERIFY2(report.startsWith(QStringLiteral("Error occured in module: Config Load\r\n")),
                 qPrintable(report));
        QVERIFY(report.endsWith(QStringLiteral("Error Number: %1").arg(number)));
    }

    // Each way of writing reaches the key, and only the key, where the program always kept it.
    void everyKeyKeepsItsPlaceInTheFile_data() {
        // Rows carry their index into storedPlaces, tagged by the row's name.
        QTest::addColumn<int>("place");
        for (std::size_t i = 0; i < storedPlaces().size(); ++i) {
            QTest::newRow(storedPlaces()[i].name) << int(i);
        }
    }
    // allKeys lists every key in the file, so a write that also touches another key fails the
    // comparison.
    void everyKeyKeepsItsPlaceInTheFile() {
        QFETCH(int, place);
        const StoredPlace& expected = storedPlaces()[std::size_t(place)];
        SettingsStore store(iniPath());
        expected.write(store);
        // QSettings reads the file independently, so the store must have put its write on disk by
        // now.
        QSettings file(iniPath(), QSettings::IniFormat);
        QMap<QString, QString> found;
        for (const QString& key : file.allKeys()) {
            found.insert(key, file.value(key).toString());
        }
        QCOMPARE(found, expected.file);
    }

    // A key added to the table has to be given its place above, where it cannot move unseen.
    void everyKeyOfTheTableHasAPlaceInTheFile() {
        QSet<QString> placed;
        for (const StoredPlace& place : storedPlaces()) {
            for (const QString& key : place.file.keys()) {
                placed.insert(key);
            }
        }
        for (const SettingKey& row : settingKeys()) {
            const QString name = QString::fromLatin1(row.application) + u'/' +
                                 QString::fromLatin1(row.section) + u'/' +
                                 QString::fromLatin1(row.key);
            QVERIFY2(placed.contains(name.toLower()), qPrintable(name));
        }
    }

    // What every path writes, all together, is the file the program has always written; and
    // that file reads as the values it was written with.
    void aFileWrittenEarlierReadsTheSame() {
        {
            // "no repeats off" is left out because it would overwrite no_repeats=1 with 0. The
            // scope ends the store before the file is read back.
            SettingsStore store(iniPath());
            for (const StoredPlace& place : storedPlaces()) {
                if (qstrcmp(place.name, "no repeats off") != 0) {
                    place.write(store);
                }
            }
        }
        QFile written(iniPath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A byte-for-byte match: sections and keys must come out in the sorted order kEarlierFile
        // shows, with nothing around "=".
        QCOMPARE(written.readAll(), QByteArray(kEarlierFile));
        written.close();

        // Second half: the file is laid down directly and read through every reader.
        QFile::remove(iniPath());
        QVERIFY(written.open(QIODevice::WriteOnly));
        QVERIFY(written.write(kEarlierFile) > 0);
        written.close();
        SettingsStore store(iniPath());
        const SaverColours colours = readSaverColours(store);
        QCOMPARE(colours.backColor.value, 255);
        QCOMPARE(colours.triviaBackColor.value, 65280);
        QCOMPARE(colours.triviaTextColor.value, 16711680);
        QVERIFY(readMuted(store));
        QVERIFY(readRandomSounds(store));
        // FullScreen "0" turns the band off and frees its area.
        QVERIFY(!readQuotesBandOn(store));
        QVERIFY(!readBandAreaReserved(store));
        QVERIFY(readTransitionsOff(store));
        QCOMPARE(readSaverScrollSpeed(store), 12);
        QCOMPARE(readSlideIntervalMs(store), 7000);
        QVERIFY(readRandomPictures(store));
        for (const Setting option : {Setting::NoRepeats, Setting::PortraitPairs, Setting::Caption,
                                     Setting::BlurFill, Setting::PanZoom, Setting::ShowKeys}) {
            // On failure the message names the key of the option that read false.
            QVERIFY2(showOption(store, option), settingKey(option).key);
        }
        QCOMPARE(store.readForSaver(Setting::FirstRun), QStringLiteral("Y"));
        QCOMPARE(store.readForSaver(Setting::Path), QStringLiteral("/home/someone/Pictures"));
        QCOMPARE(store.readForSaver(Setting::IdleMinutes), QStringLiteral("25"));

        const DialogColours dialog = readDialogColours(store);
        QCOMPARE(dialog.backColor->value, 255);
        QCOMPARE(dialog.triviaTextColor->value, 16711680);
        QCOMPARE(readDialogScrollSpeed(store), 12);
        QCOMPARE(readDialogPause(store), QStringLiteral("7"));
        QCOMPARE(readCheckState(store, Setting::FullScreen), 0);
        QCOMPARE(readCheckState(store, Setting::Mute), 1);
        QCOMPARE(readCheckState(store, Setting::TransEffect), 1);
        // Only left and top are compared; kept must come back true.
        const WindowPosition place = RestoreWindowPosition(store);
        QCOMPARE(place.left, 1200.0);
        QCOMPARE(place.top, 0.1);
        QVERIFY(place.kept);
    }

    // With no file, left is 0 and kept is false. The reads use "VANTREL" and "frmConfig" to show
    // that the stored lower-case names still match.
    void windowPosition() {
        SettingsStore store(iniPath());
        QCOMPARE(RestoreWindowPosition(store).left, 0.0);
        QVERIFY(!RestoreWindowPosition(store).kept);
        SaveWindowPosition(store, {1200, 0.1, 8340, 6700.5}, true);
        const QString app = QStringLiteral("VANTREL");
        const QString section = QStringLiteral("frmConfig");
        QCOMPARE(store.ReadSetting(app, section, QStringLiteral("left"), {}),
                 QStringLiteral("1200"));
        QCOMPARE(store.ReadSetting(app, section, QStringLiteral("top"), {}), QStringLiteral("0.1"));
        QCOMPARE(store.ReadSetting(app, section, QStringLiteral("height"), {}),
                 QStringLiteral("6700.5"));
        const WindowPosition restored = RestoreWindowPosition(store);
        QCOMPARE(restored.left, 1200.0);
        QCOMPARE(restored.top, 0.1);
        QVERIFY(restored.kept);

        // A save with false writes nothing, so the earlier left of 1200 remains.
        SaveWindowPosition(store, {5, 5, 5, 5}, false); // maximised: nothing stored
        QCOMPARE(store.ReadSetting(app, section, QStringLiteral("left"), {}),
                 QStringLiteral("1200"));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
