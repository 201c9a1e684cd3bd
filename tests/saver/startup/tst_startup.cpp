/*
 * Runs the startup against a fake platform and a recorder of window calls, then checks the order
 * of those calls, the returned state and any messages shown. Each test sets the fakes' answers
 * before a start: version, locker window, a running saver, a claim made elsewhere, the password
 * service, or a window call that fails. init gives every test a fresh temporary folder, a settings
 * file naming a "data" folder in it, and fresh fakes, so no test sees another test's records.
 * Tests that fall back to the default folder under the home folder remove it before and after they
 * run.
 */
#include "HostileFiles.h"
#include "TestSupport.h"
#include "startup/Startup.h"
#include "storage/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using vantrel::test::RecordingMessages;
using vantrel::test::reportOf;

namespace {

// Platform whose answers come from public fields the tests set before a start. Calls that act are
// recorded in lists, so a test can check what was asked of the platform and in what order.
class FakePlatform : public platform::Platform {
public:
    // The default {2,5,0} is what the test rows named "NT 5" use.
    platform::VersionInfo versionInfo() const override { return version; }
    std::optional<quintptr> lockerWindow() const override { return locker; }
    // Finds the saver's window only when saverRunning is set and both the caption and the class
    // match the saver's exactly.
    bool findTopLevelWindow(const QString& caption, const QString& windowClass) const override {
        return saverRunning && caption == kSaverCaption && windowClass == kSaverWindowClass;
    }
    // Each caption asked to close is kept, and the answer is always 1.
    int requestClose(const QString& caption) override {
        closed.append(caption);
        return 1;
    }
    // Every claim is recorded, failed ones too, and a claim succeeds unless claimedElsewhere is
    // set.
    bool claimSaver(const QString& windowClass) override {
        claims.append(windowClass);
        return !claimedElsewhere;
    }
    void setWindowClass(quintptr, const QString&) override {}
    void markSaverWindow(quintptr) override {}
    // Never knows a window's size.
    std::optional<QSize> windowSize(quintptr) const override { return std::nullopt; }
    // Keeps each parent it is given and answers with passwordServiceAnswers, so false makes every
    // password change fail.
    bool changeSaverPassword(qint32 parent) override {
        passwordParents.append(parent);
        return passwordServiceAnswers;
    }

    platform::VersionInfo version{2, 5, 0};
    bool saverRunning = false;
    bool claimedElsewhere = false; ///< another saver, its window not up yet
    // Window classes claimed, in call order; only the full-screen saver adds one.
    QStringList claims;
    // Empty unless a test runs the saver inside a locker's window.
    std::optional<quintptr> locker;
    bool passwordServiceAnswers = false;
    // Captions of windows asked to close.
    QStringList closed;
    QList<qint32> passwordParents;
};

/// Records the window calls in order; a call named in `failing` fails with `failureNumber`.
class RecordingWindows : public ModeWindows {
public:
    void showSplash() override { record(QStringLiteral("splash")); }
    // Keeps the data folder from the state so that tests can check which folder the startup
    // settled on.
    void createSaverWindow(const StartupState& state) override {
        dataFolder = state.strAppPath;
        record(QStringLiteral("create"));
    }
    // Records the host number as text, so "embed 42" is the call for host 42; embedAccepted set to
    // false acts as a host that is gone or refuses.
    bool embedSaverWindow(qint32 host) override {
        record(QStringLiteral("embed %1").arg(host));
        return embedAccepted;
    }
    void showSaverWindow() override { record(QStringLiteral("show")); }
    void enableSlideTimer() override { record(QStringLiteral("timer")); }
    void showSettingsDialog(const StartupState& state) override {
        dataFolder = state.strAppPath;
        record(QStringLiteral("dialog"));
    }

    QStringList calls;
    QString dataFolder;
    // Cleared by a test to make embedding fail.
    bool embedAccepted = true;
    // Full text of the one call that throws; empty means no call fails.
    QString failing;
    // Defaults to the failure number the startup passes over.
    int failureNumber = failure::FileNotFound;

private:
    // The call is appended before it throws, so a failed call still shows in calls, as the last
    // one when the startup stops there.
    void record(const QString& call) {
        calls.append(call);
        if (call == failing) {
            throw Failure(failureNumber);
        }
    }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Recreated by init; one test swaps it for a store with no settings at all.
    std::unique_ptr<SettingsStore> m_store;
    // Held by value and reset in init by assigning a fresh object.
    FakePlatform m_platform;
    RecordingWindows m_windows;

    // Made by init and named in the settings as the data folder.
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("data")); }
    // Every start records into the same fakes, so a test that starts twice sees both runs' records
    // unless it clears them between.
    StartupState start(const QString& arguments) {
        return runStartup(arguments, *m_store, m_platform, m_windows);
    }
    // Writes PATH under VANTREL/SETTINGS; tests store trailing separators, missing, empty and
    // relative paths with it.
    void setDataFolder(const QString& path) {
        m_store->WriteSetting(QStringLiteral("VANTREL"), QStringLiteral("SETTINGS"),
                              QStringLiteral("PATH"), path);
    }

private Q_SLOTS:
    // The temporary folder comes first, since the settings file and the data folder both live in
    // it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("v.ini")));
        m_platform = FakePlatform();
        m_windows = RecordingWindows();
        QDir().mkdir(dataFolder());
        setDataFolder(dataFolder());
    }

    // Platform id 1 stands for the rows named "98" and id 2 for "NT 5"; windowsOpen is what the
    // returned state must report.
    void modesOpenTheirWindowsInOrder_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("platformId");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("windowsOpen");
        // On NT 5 the splash comes before the saver window is created.
        const QStringList saverNt5{"splash", "create", "show", "timer"};
        QTest::newRow("saver") << "/s" << 2 << saverNt5 << true;
        // With id 1 the window is created first and the splash follows it.
        QTest::newRow("saver on 98: the show starts behind the splash")
            << "/S" << 1 << QStringList{"create", "splash", "show", "timer"} << true;
        // Anything after "/c" is ignored; the settings open the same way as without it.
        QTest::newRow("settings, handle ignored")
            << "/c:4711" << 2 << QStringList{"splash", "dialog"} << true;
        QTest::newRow("no arguments on NT 5 open the settings")
            << "" << 2 << QStringList{"splash", "dialog"} << true;
        // The preview shows no splash, and the number after "/p " becomes the host to embed in.
        QTest::newRow("preview") << "/p 4711" << 2
                                 << QStringList{"create", "embed 4711", "show", "timer"} << true;
        // With no number given, the host is 0.
        QTest::newRow("preview without a number")
            << "/P" << 2 << QStringList{"create", "embed 0", "show", "timer"} << true;
        // A password change opens no window, and the state reports none open.
        QTest::newRow("password change opens nothing") << "/a 4711" << 2 << QStringList{} << false;
    }
    void modesOpenTheirWindowsInOrder() {
        QFETCH(QString, arguments);
        QFETCH(int, platformId);
        QFETCH(QStringList, calls);
        QFETCH(bool, windowsOpen);
        RecordingMessages messages;
        // Id 1 gets version {1,4,10} and any other id gets {id,5,0}; the row "saver" therefore
        // runs as {2,5,0}.
        m_platform.version = {platformId, platformId == 1 ? 4 : 5, platformId == 1 ? 10 : 0};
        const StartupState state = start(arguments);
        QCOMPARE(m_windows.calls, calls);
        QCOMPARE(state.windowsOpen, windowsOpen);
        // dataFolder is only set by a window call, so it is checked only when a call was expected.
        if (!calls.isEmpty()) {
            QCOMPARE(m_windows.dataFolder, dataFolder());
        }
    }

    // The settings mode asks exactly one window to close, by this caption, and still shows the
    // splash and the dialog.
    void settingsAskTheOldSettingsWindowToClose() {
        start(QStringLiteral("/c"));
        QCOMPARE(m_platform.closed, QStringList{QStringLiteral("Configure Vantrel3")});
        QCOMPARE(m_windows.calls, (QStringList{"splash", "dialog"}));
    }

    // Another saver's window is up, or another saver started at the same moment has claimed
    // the display before its window is: this one ends at once.
    void secondSaverEndsAtOnceShowingNothing_data() {
        // claimedElsewhere is set in both rows, so the first row only shows that a found window
        // ends the saver, whether or not a claim is also tried.
        QTest::addColumn<bool>("windowUp");
        QTest::newRow("its window up") << true;
        QTest::newRow("its claim made") << false;
    }
    void secondSaverEndsAtOnceShowingNothing() {
        QFETCH(bool, windowUp);
        m_platform.saverRunning = windowUp;
        m_platform.claimedElsewhere = true;
        const StartupState state = start(QStringLiteral("/s"));
        QVERIFY(m_windows.calls.isEmpty());
        QVERIFY(!state.windowsOpen);
    }

    // Only the full-screen saver claims the display: a locker's guests (one per monitor) and
    // the preview do not.
    void onlyTheFullScreenSaverClaimsTheDisplay() {
        // Here the saver runs without a locker, so it claims once with the saver's class.
        start(QStringLiteral("/s"));
        QCOMPARE(m_platform.claims, QStringList{kSaverWindowClass});
        m_platform.claims.clear();
        // With a locker set, both the saver and the preview must leave the claims empty.
        m_platform.locker = 0x2a;
        start(QStringLiteral("/s"));
        start(QStringLiteral("/p 42"));
        QVERIFY(m_platform.claims.isEmpty());
    }

    // The locker window 0x2a is host 42 in the recorded embed call; no splash is shown, and the
    // state keeps the locker window.
    void saverInsideALockersWindowShowsNoSplash() {
        m_platform.locker = 0x2a;
        const StartupState state = start(QStringLiteral("/s"));
        QCOMPARE(m_windows.calls, (QStringList{"create", "embed 42", "show", "timer"}));
        QCOMPARE(state.lockerWindow, quintptr(0x2a));
        QVERIFY(state.windowsOpen);
    }

    // A locker window that refuses the embed ends with nothing open and no message.
    void lockerWindowThatIsGoneEndsQuietly() {
        RecordingMessages messages;
        m_platform.locker = 0x2a;
        m_windows.embedAccepted = false;
        const StartupState state = start(QStringLiteral("/s"));
        QVERIFY(!state.windowsOpen);
        QVERIFY(messages.shown.isEmpty());
    }

    // Only the saver mode takes the locker; in the settings mode the state's lockerWindow stays 0.
    void lockerWindowCountsOnlyForTheSaver() {
        m_platform.locker = 0x2a;
        const StartupState state = start(QStringLiteral("/c"));
        QCOMPARE(state.lockerWindow, quintptr(0));
        QCOMPARE(m_windows.calls, (QStringList{"splash", "dialog"}));
    }

    // Once the embed is refused the calls stop, so there is no show and no timer, and no message
    // is shown.
    void refusedPreviewHostEndsQuietly() {
        RecordingMessages messages;
        m_windows.embedAccepted = false;
        const StartupState state = start(QStringLiteral("/p 99"));
        QCOMPARE(m_windows.calls, (QStringList{"create", "embed 99"}));
        QVERIFY(!state.windowsOpen);
        QVERIFY(messages.shown.isEmpty());
    }

    // 1099511627776 is 2^40, more than 32 bits hold; the report names "Get HWND" with number 6,
    // and no window call is made.
    void previewHostBeyond32BitsEndsInItsReport() {
        RecordingMessages messages;
        const QString report =
            reportOf(messages, [&] { start(QStringLiteral("/p 1099511627776")); });
        QCOMPARE(report, QStringLiteral("Error occured in module: Get HWND\r\n"
                                        "Error Description: Overflow\r\nError Number: 6"));
        QVERIFY(m_windows.calls.isEmpty());
    }

    // Each row has to end in exactly one message; on id 1 no arguments lead to a password change,
    // which fails for want of a number.
    void passwordChangeFails_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("platformId");
        QTest::addColumn<bool>("serviceAnswers");
        QTest::newRow("no arguments on 98") << "" << 1 << true;
        QTest::newRow("no number") << "/a" << 2 << true;
        QTest::newRow("garbage number") << "/a window" << 2 << true;
        QTest::newRow("no password service") << "/a 4711" << 2 << false;
    }
    void passwordChangeFails() {
        QFETCH(QString, arguments);
        QFETCH(int, platformId);
        QFETCH(bool, serviceAnswers);
        RecordingMessages messages;
        // Minor and patch are fixed at 4 and 10 in every row; only the id changes between rows.
        m_platform.version = {platformId, 4, 10};
        m_platform.passwordServiceAnswers = serviceAnswers;
        start(arguments);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0], message(MessageId::PasswordChangeFailed));
        QCOMPARE(messages.shown[0].title, QStringLiteral("PW"));
    }

    // The parent is read from the fourth character on, so "/a:1234" gives 1234 just as "/a 4711"
    // gives 4711.
    void passwordChangeTakesTheParentFromTheFourthCharacter() {
        RecordingMessages messages;
        m_platform.passwordServiceAnswers = true;
        start(QStringLiteral("/a:1234"));
        QCOMPARE(m_platform.passwordParents, QList<qint32>{1234});
        QVERIFY(messages.shown.isEmpty());
    }

    // A stored path with a closing "/" still gets albums and sounds made inside it, and the
    // windows get the path without that separator.
    void dataFolderGetsItsSubFolders() {
        setDataFolder(dataFolder() + QStringLiteral("/"));
        start(QStringLiteral("/s"));
        QVERIFY(QFileInfo(dataFolder() + QStringLiteral("/albums")).isDir());
        QVERIFY(QFileInfo(dataFolder() + QStringLiteral("/sounds")).isDir());
        QCOMPARE(m_windows.dataFolder, dataFolder()); // held without a closing separator
    }

    // A missing folder is not made, yet all four saver calls happen and nothing is shown.
    void missingDataFolderIsNotMadeAndStartUpGoesOn() {
        const QString missing = m_dir->filePath(QStringLiteral("nowhere"));
        setDataFolder(missing);
        RecordingMessages messages;
        start(QStringLiteral("/s"));
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(m_windows.calls.size(), 4);
        QVERIFY(messages.shown.isEmpty());
    }

    // The shipped quotes go into a data folder without any, whatever else it holds; a user's own
    // list stays as it is, an emptied one too (it means no band).
    void shippedQuotesFillAFolderWithoutAny_data() {
        QTest::addColumn<QString>("before"); // what the folder holds before the start
        QTest::addColumn<QString>("quotesFile");
        QTest::addColumn<QByteArray>("quotes"); // its contents before; null for none
        QTest::addColumn<bool>("shipped");
        // No folder before the start: the default folder is made and gets the shipped list.
        QTest::newRow("no data folder yet") << ""
                                            << "vn.dll" << QByteArray() << true;
        QTest::newRow("albums made before the first run") << "albums/Summer"
                                                          << "vn.dll" << QByteArray() << true;
        // An empty file counts as the user's list and is kept empty.
        QTest::newRow("an emptied list") << "albums"
                                         << "vn.dll" << QByteArray("") << false;
        // The name is matched without regard to case, so a list named "VN.DLL" is kept and no
        // second file appears beside it.
        QTest::newRow("an emptied list, named in capitals") << "albums"
                                                            << "VN.DLL" << QByteArray("") << false;
        QTest::newRow("the user's own list") << "albums"
                                             << "vn.dll" << QByteArray("Mine alone.\r\n") << false;
        QTest::newRow("the user's own list of blank lines")
            << "albums"
            << "vn.dll" << QByteArray("\r\n") << false;
    }
    // The empty settings file has no PATH, so the startup falls back to the default folder under
    // the home folder, which is removed first.
    void shippedQuotesFillAFolderWithoutAny() {
        QFETCH(QString, before);
        QFETCH(QString, quotesFile);
        QFETCH(QByteArray, quotes);
        QFETCH(bool, shipped);
        m_store = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("empty.ini")));
        const QString folder = QDir::homePath() + QStringLiteral("/Pictures/Vantrel");
        QDir(folder).removeRecursively();
        if (!before.isEmpty()) {
            QVERIFY(QDir().mkpath(folder + u'/' + before));
        }
        QFile file(folder + u'/' + quotesFile);
        // A null QByteArray means no file at all, while QByteArray("") means an empty one.
        if (!quotes.isNull()) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(quotes);
            file.close();
        }
        start(QStringLiteral("/c"));
        QCOMPARE(m_windows.dataFolder, folder);
        QVERIFY(QFileInfo(folder + QStringLiteral("/albums")).isDir());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        if (shipped) {
            // The shipped list is known here only by its size: at least 50 lines.
            QVERIFY(after.count('\n') >= 50);
        } else {
            // A list that was already there is kept byte for byte.
            QCOMPARE(after, quotes);
        }
        // Only one list of quotes in the folder, under the name it had.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("vn.dll")}, QDir::Files),
                 QStringList{quotesFile});
        // Removed again so that the next test's default folder starts out empty.
        QDir(folder).removeRecursively();
    }

    // Anything else in the quotes' place, a link even to nothing, is the user's: nothing is
    // written over it or through it.
    void shippedQuotesGoOverNothingThatIsThere_data() {
        QTest::addColumn<QString>("kind");
        // The kinds come from HostileFiles; the two link rows after the loop are made by this test
        // itself.
        for (const QString& kind : test::hostileKinds()) {
            QTest::newRow(qPrintable(kind)) << kind;
        }
        QTest::newRow("link to an empty file") << QStringLiteral("link to an empty file");
        QTest::newRow("link to nothing") << QStringLiteral("link to nothing");
    }
    void shippedQuotesGoOverNothingThatIsThere() {
        QFETCH(QString, kind);
        const QString quotes = dataFolder() + QStringLiteral("/vn.dll");
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.txt"));
        if (kind == QLatin1String("link to an empty file")) {
            // Only this row makes the link's target, so "link to nothing" leaves a dangling link.
            QVERIFY(QFile(elsewhere).open(QIODevice::WriteOnly));
        }
        // Link rows that are not hostile kinds are linked here; every other row is made by
        // makeHostile.
        if (kind.startsWith(QLatin1String("link to ")) && !test::hostileKinds().contains(kind)) {
            QVERIFY(QFile::link(elsewhere, quotes));
        } else {
            QVERIFY(test::makeHostile(kind, quotes));
        }
        // The snapshot taken before the start must equal the one taken after, and the saver must
        // still make all four window calls.
        const QString before = test::fileSnapshot(quotes);
        start(QStringLiteral("/s"));
        QCOMPARE(test::fileSnapshot(quotes), before);
        QCOMPARE(m_windows.calls.size(), 4);
    }

    // A folder that the settings name gets the shipped quotes too; one that is not there is not
    // made for them.
    void namedDataFolderGetsTheQuotesOnlyWhereItIs() {
        // The folder named in the settings exists, so it gets a non-empty shipped list.
        start(QStringLiteral("/s"));
        QVERIFY(QFileInfo(dataFolder() + QStringLiteral("/vn.dll")).size() > 0);
        const QString missing = m_dir->filePath(QStringLiteral("nowhere"));
        // The second start, on a folder that is not there, must not make it.
        setDataFolder(missing);
        start(QStringLiteral("/s"));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // An empty PATH, or one that is no full path, counts as a missing one: the default folder,
    // and nothing is made where the program happens to run (nor "/albums" at the top).
    void emptyOrRelativePathCountsAsMissing_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << QStringLiteral("my data");
        QTest::newRow("this folder") << QStringLiteral(".");
    }
    void emptyOrRelativePathCountsAsMissing() {
        QFETCH(QString, stored);
        setDataFolder(stored);
        const QString folder = QDir::homePath() + QStringLiteral("/Pictures/Vantrel");
        QDir(folder).removeRecursively();
        const QString before = QDir::currentPath();
        // The current folder is moved into the temporary folder, so anything made relative to it
        // would show up in the listing check.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        start(QStringLiteral("/c"));
        // Restored right after the start, before any check can end the test.
        QDir::setCurrent(before);
        QCOMPARE(m_windows.dataFolder, folder);
        QVERIFY(QFileInfo(folder + QStringLiteral("/albums")).isDir());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"data", "v.ini"}));
        // Removed so that the default folder does not reach other tests.
        QDir(folder).removeRecursively();
    }

    // Closing separators are trimmed but a lone "/" stays; empty, relative and "~" paths get the
    // fallback.
    void dataFolderFromTheStoredPath_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("folder");
        QTest::newRow("full path") << "/srv/pictures"
                                   << "/srv/pictures";
        QTest::newRow("closing separators") << "/srv/pictures//"
                                            << "/srv/pictures";
        QTest::newRow("the top folder") << "/"
                                        << "/";
        QTest::newRow("empty") << ""
                               << "/fallback";
        QTest::newRow("relative") << "srv/pictures"
                                  << "/fallback";
        QTest::newRow("home shorthand, which nothing expands") << "~/pictures"
                                                               << "/fallback";
    }
    void dataFolderFromTheStoredPath() {
        QFETCH(QString, stored);
        QFETCH(QString, folder);
        QCOMPARE(dataFolderFrom(stored, QStringLiteral("/fallback")), folder);
    }

    // The splash throws the default failure number; the startup goes on with every call, and no
    // message is shown.
    void missingFileFailuresArePassedOver() {
        RecordingMessages messages;
        m_windows.failing = QStringLiteral("splash");
        const StartupState state = start(QStringLiteral("/s"));
        QCOMPARE(m_windows.calls, (QStringList{"splash", "create", "show", "timer"}));
        QVERIFY(state.windowsOpen);
        QVERIFY(messages.shown.isEmpty());
    }

    // Any other failure number stops the calls at the failing one and ends in the "Main" report,
    // here with number 70.
    void otherFailuresEndInTheMainReport() {
        RecordingMessages messages;
        m_windows.failing = QStringLiteral("create");
        m_windows.failureNumber = failure::PermissionDenied;
        const QString report = reportOf(messages, [&] { start(QStringLiteral("/s")); });
        QCOMPARE(report,
                 QStringLiteral("Error occured in module: Main\r\n"
                                "Error Description: Permission denied\r\nError Number: 70"));
        QCOMPARE(m_windows.calls, (QStringList{"splash", "create"}));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
