// The saver as xscreensaver runs it: the real xscreensaver, activated by its own command, starts
// vantrel3 in its window, and the play list's picture is on the screen with the band of quotes
// along the bottom: on one monitor, and on each of two, where xscreensaver runs one saver per
// monitor. Each step waits for what xscreensaver itself reports (it is up, it launched a saver
// in such a window) before it looks at the screen, so a loaded machine only makes it slower.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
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

/// The band's colour, which no picture of the test has.
const QColor kBandColour(0, 160, 0);
/// How long a step may take at the most: only a saver that never shows comes near it.
constexpr int kStepMs = 120000;

/// The windows below `window` on the screen, each by where it lies on the screen.
QList<QRect> windowsBelow(const QString& window) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"),
               {QStringLiteral("-tree"), QStringLiteral("-id"), window});
    if (!info.waitForFinished(30000)) {
        return {};
    }
    // "     0x1200007 (has no name): ()  1280x25+0+3  +0+996"
    static const QRegularExpression line(
        QStringLiteral("(\\d+)x(\\d+)[+-]-?\\d+[+-]-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)\\s*$"),
        QRegularExpression::MultilineOption);
    QList<QRect> windows;
    auto it = line.globalMatch(QString::fromLocal8Bit(info.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        windows.append(QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                             m.captured(2).toInt()));
    }
    return windows;
}

/// The share of the pixels of a row of `area` that show the band's colour.
double bandShareOfRow(const QRect& area, int y) {
    const QImage row =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), y, area.width(), 1).toImage();
    int band = 0;
    for (int x = 0; x < row.width(); ++x) {
        band += row.pixelColor(x, 0) == kBandColour ? 1 : 0;
    }
    return row.width() > 0 ? double(band) / row.width() : 0.0;
}

} // namespace

class TestXScreenSaver : public QObject {
    Q_OBJECT

    QString m_root; ///< open to the unprivileged user that xscreensaver runs as
    QProcess m_xscreensaver;
    QString m_log; ///< what xscreensaver has reported so far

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
                QStringLiteral("VANTREL_DECODE_HELPER=") + m_root +
                    QStringLiteral("/vantrel-decode"),
                QStringLiteral("QT_QPA_PLATFORM=xcb")};
    }

    void startXScreenSaver() {
        m_xscreensaver.setProcessChannelMode(QProcess::MergedChannels);
        m_log.clear();
        const QStringList command =
            asUser(userEnvironment() + QStringList{QStringLiteral("xscreensaver"),
                                                   QStringLiteral("-no-splash"),
                                                   QStringLiteral("-verbose")});
        m_xscreensaver.start(command.first(), command.mid(1));
        QVERIFY2(m_xscreensaver.waitForStarted(), "xscreensaver is not installed");
        // It says which process it runs in once it is ready for commands.
        QVERIFY2(waitForLog(QStringLiteral("running in process")), qPrintable(m_log));
    }

    /// Reads xscreensaver's report until `done` says it holds what the caller waits for; false
    /// when xscreensaver ends first or nothing comes within `withinMs`.
    template <class Done> bool waitForLog(Done done, int withinMs = kStepMs) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < withinMs) {
            if (m_xscreensaver.state() != QProcess::Running) {
                return false;
            }
            m_xscreensaver.waitForReadyRead(1000);
            m_log += QString::fromLocal8Bit(m_xscreensaver.readAll());
        }
        return done();
    }
    bool waitForLog(const QString& text, int withinMs = kStepMs) {
        return waitForLog([&] { return m_log.contains(text); }, withinMs);
    }

    /// The windows xscreensaver launched a saver in, in the order of its report.
    QStringList saverWindows() const {
        static const QRegularExpression forked(
            QStringLiteral("forked \"[^\"]*vantrel3 /s\" in pid \\d+ on window (0x[0-9a-f]+)"));
        QStringList windows;
        auto it = forked.globalMatch(m_log);
        while (it.hasNext()) {
            windows.append(it.next().captured(1));
        }
        return windows;
    }

    /// Activates xscreensaver, waits until it has launched one saver on each of `monitors`,
    /// then until each shows the red picture with the band along its bottom edge.
    void activateOn(const QList<QRect>& monitors) {
        // A command that comes before xscreensaver listens is lost: it is sent again until
        // xscreensaver reports that it took it.
        QElapsedTimer waited;
        waited.start();
        do {
            runCommand(QStringLiteral("-activate"));
        } while (!waitForLog(QStringLiteral("ClientMessage ACTIVATE"), 5000) &&
                 waited.elapsed() < kStepMs);
        QVERIFY2(waitForLog([&] { return saverWindows().size() >= monitors.size(); }),
                 qPrintable(m_log));
        QCOMPARE(saverWindows().size(), monitors.size());
        const qint64 launchedMs = waited.elapsed();
        for (const QRect& monitor : monitors) {
            QTRY_COMPARE_WITH_TIMEOUT(screenPixel(monitor.center()), QColor(Qt::red), kStepMs);
        }
        // How long each part took, for a run on a loaded machine to tell which one was slow.
        qInfo("saver launched after %lld ms, its picture shown %lld ms later", launchedMs,
              waited.elapsed() - launchedMs);
        for (int i = 0; i < monitors.size(); ++i) {
            const QRect monitor = monitors[i];
            // The band's line: as wide as the monitor, in the last few rows of it.
            const QList<QRect> below = windowsBelow(saverWindows()[i]);
            const bool bandInPlace = std::any_of(below.begin(), below.end(), [&](const QRect& w) {
                return w.left() == monitor.left() && w.width() == monitor.width() &&
                       w.height() >= 10 && w.top() >= monitor.bottom() - 40 &&
                       w.bottom() <= monitor.bottom();
            });
            QVERIFY2(bandInPlace,
                     qPrintable(
                         QStringLiteral("no band along the bottom of %1").arg(saverWindows()[i])));
            // On the screen: the band's colour across the monitor's last rows, above it none.
            const int bandRow = monitor.bottom() - 4;
            QTRY_VERIFY_WITH_TIMEOUT(bandShareOfRow(monitor, bandRow) > 0.8, kStepMs);
            QCOMPARE(bandShareOfRow(monitor, monitor.center().y()), 0.0);
        }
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
        writeFile(m_root + QStringLiteral("/data/vn.dll"), "Quotes run along the bottom.\r\n");
        writeFile(
            m_root + QStringLiteral("/config/vantrel/vantrel3.ini"),
            QStringLiteral("[vantrel]\nsettings\\path=%1/data\nproperties\\mute=1\n"
                           "preferences\\triviabackcolor=%2\n")
                .arg(m_root)
                .arg(kBandColour.red() + 256 * kBandColour.green() + 65536 * kBandColour.blue())
                .toUtf8());
        // A copy of the program and its decoding helper, so that the other user can run them
        // wherever the build lies.
        const QString program = m_root + QStringLiteral("/vantrel3");
        QVERIFY(QFile::copy(QStringLiteral(VANTREL_PROGRAM_PATH), program));
        QVERIFY(QFile::copy(QFileInfo(QStringLiteral(VANTREL_PROGRAM_PATH)).absolutePath() +
                                QStringLiteral("/vantrel-decode"),
                            m_root + QStringLiteral("/vantrel-decode")));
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
        activateOn({QGuiApplication::primaryScreen()->geometry()});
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
        QTRY_COMPARE_WITH_TIMEOUT(redPixels(), 0, kStepMs);
        QProcess settings;
        settings.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command =
            asUser(userEnvironment() + QStringList{QStringLiteral("xscreensaver-settings")});
        settings.start(command.first(), command.mid(1));
        QVERIFY2(settings.waitForStarted(), "xscreensaver-settings is not installed");
        // A picture some 100 pixels wide at the least, in the preview.
        QTRY_VERIFY_WITH_TIMEOUT(redPixels() > 500, kStepMs);
        settings.terminate();
        QVERIFY(settings.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(redPixels(), 0, kStepMs);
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
        activateOn({QRect(0, 0, 800, 1024), QRect(800, 0, 480, 600)});
    }
};

QTEST_MAIN(TestXScreenSaver)
#include "tst_xscreensaver.moc"
