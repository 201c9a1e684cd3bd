// The saver as xscreensaver runs it: the real xscreensaver, activated by its own command, starts
// vantrel3 in its window, and the play list's picture is on the screen: on one monitor, and on
// each of two, where xscreensaver runs one saver per monitor.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QColor screenPixel(const QPoint& at) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

} // namespace

class TestXScreenSaver : public QObject {
    Q_OBJECT

    QString m_root; ///< open to the unprivileged user that xscreensaver runs as
    QProcess m_xscreensaver;

    /// xscreensaver launches nothing for root, so as root it runs as "nobody".
    QStringList asUser(const QStringList& command) const {
        if (::geteuid() != 0) {
            return command;
        }
        return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                           QStringLiteral("nobody"), QStringLiteral("--")} +
               command;
    }

    void runCommand(const QString& argument) {
        const QStringList command = asUser(
            {QStringLiteral("env"), QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY"),
             QStringLiteral("xscreensaver-command"), argument});
        QProcess::execute(command.first(), command.mid(1));
    }

    /// Starts xscreensaver as that user, on the settings written by initTestCase.
    /// The environment of that user's session, as a command that runs what follows in it.
    QStringList userEnvironment() const {
        return {QStringLiteral("env"),
                QStringLiteral("HOME=") + m_root + QStringLiteral("/home"),
                QStringLiteral("XDG_CONFIG_HOME=") + m_root + QStringLiteral("/config"),
                QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY"),
                QStringLiteral("SDL_AUDIODRIVER=dummy"),
                QStringLiteral("QT_QPA_PLATFORM=xcb")};
    }

    void startXScreenSaver() {
        m_xscreensaver.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command =
            asUser(userEnvironment() +
                   QStringList{QStringLiteral("xscreensaver"), QStringLiteral("-no-splash")});
        m_xscreensaver.start(command.first(), command.mid(1));
        QVERIFY2(m_xscreensaver.waitForStarted(), "xscreensaver is not installed");
    }

    /// Activates xscreensaver and waits until every one of `points` shows the red picture.
    void activateUntilRedAt(const QList<QPoint>& points) {
        const auto allRed = [&] {
            return std::all_of(points.begin(), points.end(),
                               [](const QPoint& p) { return screenPixel(p) == QColor(Qt::red); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!allRed(), 10000);
        // xscreensaver takes a moment to answer its command; ask until it does.
        QTRY_VERIFY_WITH_TIMEOUT((runCommand(QStringLiteral("-activate")), allRed()), 30000);
    }

private Q_SLOTS:
    void initTestCase() {
        m_root =
            QStringLiteral("/tmp/vantrel-xscreensaver-%1").arg(QCoreApplication::applicationPid());
        QDir(m_root).removeRecursively();
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/home")));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/config/vantrel")));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/data")));

        QImage red(64, 48, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(m_root + QStringLiteral("/data/red.png")));
        writeFile(m_root + QStringLiteral("/data/playlist.txt"),
                  (m_root + QStringLiteral("/data/red.png\r\n")).toUtf8());
        writeFile(m_root + QStringLiteral("/config/vantrel/vantrel3.ini"),
                  QStringLiteral("[vantrel]\nsettings\\path=%1/data\nproperties\\mute=1\n")
                      .arg(m_root)
                      .toUtf8());
        // A copy of the program, so that the other user can run it wherever the build lies.
        const QString program = m_root + QStringLiteral("/vantrel3");
        QVERIFY(QFile::copy(QStringLiteral(VANTREL_PROGRAM_PATH), program));
        writeFile(m_root + QStringLiteral("/home/.xscreensaver"),
                  QStringLiteral("timeout: 0:10:00\nlock: False\nfade: False\nunfade: False\n"
                                 "splash: False\nmode: one\nselected: 0\n"
                                 "programs: \"Vantrel\" %1 /s \\n\n")
                      .arg(program)
                      .toUtf8());
        QProcess::execute(QStringLiteral("chmod"),
                          {QStringLiteral("-R"), QStringLiteral("a+rwX"), m_root});
    }

    void cleanup() {
        runCommand(QStringLiteral("-exit"));
        if (!m_xscreensaver.waitForFinished(10000)) {
            m_xscreensaver.kill();
            m_xscreensaver.waitForFinished(5000);
        }
    }

    void cleanupTestCase() { QDir(m_root).removeRecursively(); }

    void activatedSaverShowsThePlayList() {
        startXScreenSaver();
        activateUntilRedAt({QGuiApplication::primaryScreen()->geometry().center()});
    }

    // xscreensaver's settings window previews the chosen saver in a small window of its own
    // (with "--window-id" after the command line): the saver draws there.
    void settingsPreviewShowsThePlayList() {
        const auto redPixels = [] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            int count = 0;
            for (int y = 0; y < screen.height(); y += 4) {
                for (int x = 0; x < screen.width(); x += 4) {
                    count += screen.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
                }
            }
            return count;
        };
        // The saver of the test before may take a moment to leave the screen.
        QTRY_COMPARE_WITH_TIMEOUT(redPixels(), 0, 10000);
        QProcess settings;
        settings.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command =
            asUser(userEnvironment() + QStringList{QStringLiteral("xscreensaver-settings")});
        settings.start(command.first(), command.mid(1));
        QVERIFY2(settings.waitForStarted(), "xscreensaver-settings is not installed");
        // A picture some 100 pixels wide at the least, in the preview.
        QTRY_VERIFY_WITH_TIMEOUT(redPixels() > 500, 30000);
        settings.terminate();
        QVERIFY(settings.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(redPixels(), 0, 10000);
    }

    // On two monitors xscreensaver gives each one a window and runs one saver in each.
    void activatedSaverShowsThePlayListOnEveryMonitor() {
        // The server's one screen split into two monitors (xrandr from x11-xserver-utils).
        for (const QStringList& monitor :
             {QStringList{QStringLiteral("L"), QStringLiteral("800/211x1024/271+0+0"),
                          QStringLiteral("screen")},
              QStringList{QStringLiteral("R"), QStringLiteral("480/127x600/159+800+0"),
                          QStringLiteral("none")}}) {
            QCOMPARE(QProcess::execute(QStringLiteral("xrandr"),
                                       QStringList{QStringLiteral("--setmonitor")} + monitor),
                     0);
        }
        QTRY_COMPARE(QGuiApplication::screens().size(), 2);
        startXScreenSaver();
        activateUntilRedAt({QPoint(400, 512), QPoint(1040, 300)});
    }
};

QTEST_MAIN(TestXScreenSaver)
#include "tst_xscreensaver.moc"
