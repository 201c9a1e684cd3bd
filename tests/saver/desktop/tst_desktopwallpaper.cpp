/*
 * Tests how a desktop is told to show a wallpaper: detectDesktop turns XDG_CURRENT_DESKTOP and
 * DESKTOP_SESSION into a Desktop value, and SetWallpaper runs that desktop's settings command.
 * Each test installs commands by name into a RecordingCommands and compares the argument lists it
 * records with the expected ones, program name first. One red bitmap, made once in initTestCase in
 * a folder with a blank in its name, is shared by all tests through m_bitmap and uri(). The
 * environment variables and the command timeout are process-wide, so setDesktop runs before each
 * SetWallpaper call and init restores the timeout before every test.
 */
#include "RecordingCommands.h"
#include "base/Failure.h"
#include "desktop/DesktopWallpaper.h"

#include <QImage>
#include <QTest>

using namespace vantrel;
using vantrel::test::RecordingCommands;

// Lets Desktop serve as a QTest data column, as in desktopIsNamedByTheSession_data.
Q_DECLARE_METATYPE(vantrel::Desktop)

// The desktop's own settings tools, replaced by recording stand-ins; there is no X server here,
// so nothing can fall back to the root window.
class TestDesktopWallpaper : public QObject {
    Q_OBJECT

    QTemporaryDir m_pictures;
    QString m_bitmap; ///< a real bitmap whose name has blanks and both kinds of quotes

    // Both variables are always written, the session defaulting to empty, so a value left by an
    // earlier test cannot sway detection.
    static void setDesktop(const char* current, const char* session = "") {
        qputenv("XDG_CURRENT_DESKTOP", current);
        qputenv("DESKTOP_SESSION", session);
    }

    // Builds an expected call in the form commands.calls() gives it: the program name, then each
    // argument as a separate entry.
    static QStringList call(std::initializer_list<QString> parts) { return QStringList(parts); }

    // The percent-encoded form of m_bitmap: each blank becomes %20 and each double quote %22,
    // while the apostrophe stays as it is, e.g. "my pictures" gives "my%20pictures".
    QString uri() const {
        // The folder names of the test's own temporary folder need no escaping.
        return QStringLiteral("file://") + m_pictures.path() +
               QStringLiteral("/my%20pictures/it's%20%22here%22.bmp");
    }

private Q_SLOTS:
    void initTestCase() {
        // The tests that expect SetWallpaper to return false rely on there being no display, so
        // the whole run stops here if one is set.
        QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY(QDir(m_pictures.path()).mkpath(QStringLiteral("my pictures")));
        m_bitmap = m_pictures.filePath(QStringLiteral("my pictures/it's \"here\".bmp"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Saved as a real BMP so SetWallpaper finds a readable file; missingBitmapIsFileNotFound
        // uses a name that is never created.
        QVERIFY(picture.save(m_bitmap, "BMP"));
    }

    // Runs before every test and undoes the 300 ms timeout that failingToolsLeaveTheWallpaperUnset
    // sets.
    void init() { setDesktopCommandTimeout(5000); }

    void desktopIsNamedByTheSession_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("session");
        QTest::addColumn<Desktop>("expected");
        // A null QString, used for a variable that is unset.
        const QString none;
        QTest::newRow("GNOME") << QStringLiteral("GNOME") << none << Desktop::Gnome;
        QTest::newRow("Ubuntu") << QStringLiteral("ubuntu:GNOME") << none << Desktop::Gnome;
        QTest::newRow("Unity") << QStringLiteral("Unity") << none << Desktop::Gnome;
        QTest::newRow("Budgie") << QStringLiteral("Budgie:GNOME") << none << Desktop::Gnome;
        QTest::newRow("Cinnamon") << QStringLiteral("X-Cinnamon") << none << Desktop::Cinnamon;
        QTest::newRow("MATE") << QStringLiteral("MATE") << none << Desktop::Mate;
        QTest::newRow("Plasma") << QStringLiteral("KDE") << none << Desktop::Kde;
        QTest::newRow("Xfce, any case") << QStringLiteral("xfce") << none << Desktop::Xfce;
        // The colon-separated list is read in order: Pantheon is not known, and XFCE comes before
        // GNOME, so the result is Xfce.
        QTest::newRow("first known name wins")
            << QStringLiteral("Pantheon:XFCE:GNOME") << none << Desktop::Xfce;
        // The session is read only when the current desktop names nothing known; in "mate session"
        // LXQt is unknown, so "mate" decides.
        QTest::newRow("session when unnamed")
            << none << QStringLiteral("plasmawayland") << Desktop::Kde;
        QTest::newRow("xubuntu is Xfce") << none << QStringLiteral("xubuntu") << Desktop::Xfce;
        QTest::newRow("mate session")
            << QStringLiteral("LXQt") << QStringLiteral("mate") << Desktop::Mate;
        QTest::newRow("sway") << QStringLiteral("sway") << none << Desktop::Sway;
        QTest::newRow("bare X server") << none << none << Desktop::Unknown;
        // Unknown names in both variables give Unknown, the same as both being empty.
        QTest::newRow("unknown desktop")
            << QStringLiteral("i3") << QStringLiteral("i3") << Desktop::Unknown;
    }
    void desktopIsNamedByTheSession() {
        QFETCH(QString, current);
        QFETCH(QString, session);
        QFETCH(Desktop, expected);
        QCOMPARE(detectDesktop(current, session), expected);
    }

    void gnomeFamilySetsItsOwnSchema_data() {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QList<QStringList>>("expected");
        const QString gsettings = QStringLiteral("gsettings");
        const QString set = QStringLiteral("set");
        const QString centred = QStringLiteral("'centered'");
        const QString gnome = QStringLiteral("org.gnome.desktop.background");
        // In a GVariant text a quote inside the value is escaped with a backslash.
        const QString uriValue =
            u'\'' + QString(uri()).replace(u'\'', QStringLiteral("\\'")) + u'\'';
        // The GNOME family sets centring first, then the URI for both the light and the dark
        // variant; Cinnamon has no dark key, and MATE takes a file path under picture-filename
        // instead of a URI.
        const QList<QStringList> gnomeCalls{
            call({gsettings, set, gnome, QStringLiteral("picture-options"), centred}),
            call({gsettings, set, gnome, QStringLiteral("picture-uri"), uriValue}),
            call({gsettings, set, gnome, QStringLiteral("picture-uri-dark"), uriValue})};
        QTest::newRow("GNOME") << QByteArray("GNOME") << gnomeCalls;
        QTest::newRow("Unity") << QByteArray("Unity") << gnomeCalls;
        QTest::newRow("Budgie") << QByteArray("Budgie:GNOME") << gnomeCalls;
        const QString cinnamon = QStringLiteral("org.cinnamon.desktop.background");
        QTest::newRow("Cinnamon")
            << QByteArray("X-Cinnamon")
            << QList<QStringList>{
                   call({gsettings, set, cinnamon, QStringLiteral("picture-options"), centred}),
                   call({gsettings, set, cinnamon, QStringLiteral("picture-uri"), uriValue})};
        const QString mate = QStringLiteral("org.mate.background");
        // The same GVariant quoting, applied to the plain path: only the apostrophe is escaped, so
        // it's becomes it\'s, and the double quotes pass unchanged.
        const QString pathValue =
            u'\'' + QString(m_bitmap).replace(u'\'', QStringLiteral("\\'")) + u'\'';
        QTest::newRow("MATE")
            << QByteArray("MATE")
            << QList<QStringList>{
                   call({gsettings, set, mate, QStringLiteral("picture-options"), centred}),
                   call({gsettings, set, mate, QStringLiteral("picture-filename"), pathValue})};
    }
    void gnomeFamilySetsItsOwnSchema() {
        QFETCH(QByteArray, desktop);
        QFETCH(QList<QStringList>, expected);
        RecordingCommands commands;
        // The command must be installed before SetWallpaper runs, or the desktop has no tool to
        // call.
        QVERIFY(commands.install(QStringLiteral("gsettings")));
        setDesktop(desktop.constData());
        QVERIFY(SetWallpaper(m_bitmap));
        // Comparing whole lists checks the order of the calls as well as their arguments.
        QCOMPARE(commands.calls(), expected);
    }

    void plasmaShellCentresThePictureOnEveryDesktop() {
        RecordingCommands commands;
        QVERIFY(commands.install(QStringLiteral("qdbus")));
        QVERIFY(commands.install(QStringLiteral("plasma-apply-wallpaperimage")));
        setDesktop("KDE");
        QVERIFY(SetWallpaper(m_bitmap));
        const QList<QStringList> calls = commands.calls();
        QCOMPARE(calls.size(), 1);
        // Four fixed parts name the D-Bus service, object and method; the fifth is the script,
        // checked piece by piece below.
        QCOMPARE(calls[0].size(), 5);
        QCOMPARE(calls[0].mid(0, 4),
                 call({QStringLiteral("qdbus"), QStringLiteral("org.kde.plasmashell"),
                       QStringLiteral("/PlasmaShell"),
                       QStringLiteral("org.kde.PlasmaShell.evaluateScript")}));
        const QString script = calls[0][4];
        QVERIFY(script.contains(QStringLiteral("desktops()")));
        QVERIFY(script.contains(QStringLiteral("d.wallpaperPlugin = \"org.kde.image\"")));
        // The script receives the URI, not the path; on failure the script is printed.
        QVERIFY2(script.contains(QStringLiteral("d.writeConfig(\"Image\", \"") + uri() + u'"'),
                 qPrintable(script));
        QVERIFY(script.contains(QStringLiteral("d.writeConfig(\"FillMode\", 6)")));
    }

    // sway's own command, the name quoted in its language; a name that would need more than the
    // quotes is not passed at all.
    void swaySetsEveryOutput() {
        RecordingCommands commands;
        QVERIFY(commands.install(QStringLiteral("swaymsg")));
        setDesktop("sway");
        // The blank and the semicolon are covered by sway's double quotes, because the name holds
        // no quote.
        const QString plain = m_pictures.filePath(QStringLiteral("my pictures/plain; one.bmp"));
        QVERIFY(QFile::copy(m_bitmap, plain));
        QVERIFY(SetWallpaper(plain));
        QCOMPARE(commands.calls(),
                 QList<QStringList>{
                     call({QStringLiteral("swaymsg"), QStringLiteral("output"), QStringLiteral("*"),
                           QStringLiteral("bg"), u'"' + plain + u'"', QStringLiteral("center")})});
        // The call count staying at 1 shows that no swaymsg call was made for the refused name.
        QVERIFY(!SetWallpaper(m_bitmap)); // its name holds quotes
        QCOMPARE(commands.calls().size(), 1);
    }

    void plasmaToolServesWhenTheShellTakesNoScript_data() {
        QTest::addColumn<bool>("withQdbus");
        QTest::newRow("no qdbus") << false;
        QTest::newRow("script refused") << true;
    }
    void plasmaToolServesWhenTheShellTakesNoScript() {
        QFETCH(bool, withQdbus);
        RecordingCommands commands;
        if (withQdbus) {
            // qdbus answers with this text and exit code 1, so the script counts as refused and
            // the plasma tool runs after it.
            QVERIFY(commands.install(QStringLiteral("qdbus"), "Widgets are locked", 1));
        }
        QVERIFY(commands.install(QStringLiteral("plasma-apply-wallpaperimage")));
        // The current desktop is empty, so Plasma is found through the session name alone.
        setDesktop("", "plasma");
        QVERIFY(SetWallpaper(m_bitmap));
        const QList<QStringList> calls = commands.calls();
        QCOMPARE(calls.last(), call({QStringLiteral("plasma-apply-wallpaperimage"), m_bitmap}));
        // With qdbus there are two calls, the refused script and then the tool; without it only
        // the tool is called.
        QCOMPARE(calls.size(), withQdbus ? 2 : 1);
    }

    void xfceSetsEveryMonitorAndWorkspace() {
        RecordingCommands commands;
        // This is what the recorded xfconf-query prints for -l. Only the last-image properties
        // under /backdrop are set, which gives two monitor and workspace prefixes; color-style and
        // /desktop-icons/last-image produce no calls.
        QVERIFY(commands.install(QStringLiteral("xfconf-query"),
                                 "/backdrop/screen0/monitor0/workspace0/color-style\n"
                                 "/backdrop/screen0/monitor0/workspace0/last-image\n"
                                 "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
                                 "/desktop-icons/last-image\n"));
        setDesktop("XFCE");
        QVERIFY(SetWallpaper(m_bitmap));
        const QString x = QStringLiteral("xfconf-query");
        const QString c = QStringLiteral("-c");
        const QString channel = QStringLiteral("xfce4-desktop");
        const QString p = QStringLiteral("-p");
        const QString s = QStringLiteral("-s");
        const auto style = [&](const char* prefix) {
            return call({x, c, channel, p, QLatin1String(prefix) + QStringLiteral("image-style"),
                         QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"), s,
                         QStringLiteral("1")});
        };
        const auto image = [&](const char* prefix) {
            return call({x, c, channel, p, QLatin1String(prefix) + QStringLiteral("last-image"), s,
                         m_bitmap});
        };
        // The listing comes first; then, for each prefix in listing order, the image-style is set
        // before the image, created with -n as an int of 1.
        const QList<QStringList> expected{call({x, c, channel, QStringLiteral("-l")}),
                                          style("/backdrop/screen0/monitor0/workspace0/"),
                                          image("/backdrop/screen0/monitor0/workspace0/"),
                                          style("/backdrop/screen0/monitorHDMI-1/workspace1/"),
                                          image("/backdrop/screen0/monitorHDMI-1/workspace1/")};
        QCOMPARE(commands.calls(), expected);
    }

    void relativePathArrivesWholeAndAbsolute() {
        QTemporaryDir folder;
        // The leading dash and the quotes check that the name is neither read as an option nor
        // split.
        const QString name = QStringLiteral("-wall paper \"x\".bmp");
        QVERIFY(QFile::copy(m_bitmap, folder.filePath(name)));
        const QString oldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        RecordingCommands commands;
        QVERIFY(commands.install(QStringLiteral("plasma-apply-wallpaperimage")));
        setDesktop("KDE");
        const bool set = SetWallpaper(name);
        // The old folder is restored before any QVERIFY, since a failing check returns at once and
        // would leave the process inside a folder that is deleted when folder goes out of scope.
        QDir::setCurrent(oldCurrent);
        QVERIFY(set);
        // The tool receives the absolute path, resolved against the temporary current folder.
        QCOMPARE(commands.calls(),
                 QList<QStringList>{call({QStringLiteral("plasma-apply-wallpaperimage"),
                                          QFileInfo(folder.filePath(name)).absoluteFilePath()})});
    }

    // Without the desktop's tool, and with no X server to paint, nothing is set; nothing hangs.
    void failingToolsLeaveTheWallpaperUnset_data() {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<int>("expectedCalls");
        QTest::newRow("GNOME without gsettings")
            << QByteArray("GNOME") << QString() << 0 << false << 0;
        QTest::newRow("Xfce without xfconf-query")
            << QByteArray("XFCE") << QString() << 0 << false << 0;
        QTest::newRow("KDE without tools") << QByteArray("KDE") << QString() << 0 << false << 0;
        // The centring comes first; when the desktop refuses it, the picture is not set either.
        QTest::newRow("schema missing")
            << QByteArray("MATE") << QStringLiteral("gsettings") << 1 << false << 1;
        // The hanging gsettings is recorded once, and the short timeout ends the wait.
        QTest::newRow("tool hangs")
            << QByteArray("GNOME") << QStringLiteral("gsettings") << 0 << true << 1;
        // An xfconf-query that lists nothing leaves only the -l call and no property to set.
        QTest::newRow("Xfce lists no pictures")
            << QByteArray("XFCE") << QStringLiteral("xfconf-query") << 0 << false << 1;
    }
    void failingToolsLeaveTheWallpaperUnset() {
        QFETCH(QByteArray, desktop);
        QFETCH(QString, installed);
        QFETCH(int, exitCode);
        QFETCH(bool, hangs);
        QFETCH(int, expectedCalls);
        RecordingCommands commands;
        if (!installed.isEmpty()) {
            QVERIFY(commands.install(installed, {}, exitCode, hangs));
        }
        // A short timeout keeps the hanging row quick; init puts 5000 back for the next test.
        setDesktopCommandTimeout(300);
        setDesktop(desktop.constData());
        // Every row expects false, whether the tool is missing, fails or hangs.
        QVERIFY(!SetWallpaper(m_bitmap));
        QCOMPARE(commands.calls().size(), expectedCalls);
    }

    void missingBitmapIsFileNotFound() {
        RecordingCommands commands;
        QVERIFY(commands.install(QStringLiteral("gsettings")));
        setDesktop("GNOME");
        try {
            // SetWallpaper is expected to throw a Failure here; if it returns instead, QFAIL ends
            // the test.
            SetWallpaper(m_pictures.filePath(QStringLiteral("gone.bmp")));
            QFAIL("no failure");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), failure::FileNotFound);
        }
        // No call was recorded, so the missing file is noticed before any tool is run.
        QVERIFY(commands.calls().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDesktopWallpaper)
#include "tst_desktopwallpaper.moc"
