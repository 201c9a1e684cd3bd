// The real saver on an X server with one hostile thing in the place of a file it reads: a list,
// the round of a show without repeats, or the settings. None of them may hold it up, fill its
// memory or be changed; one line on standard error says what was left alone.
#include "HostileFiles.h"
#include "SaverFixture.h"
#include "platform/Platform.h"
#include "show/SaverWindowName.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

/// The most memory the saver may have taken at its peak, in kB: far below what reading any of
/// the hostile files whole would take.
constexpr qint64 kMostPeakKb = 400 * 1024;

/// The peak memory of a process, in kB; -1 when it cannot be read.
qint64 peakKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace

class TestHostileFilesX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSaverShowsAndEndsWhateverIsInAFilesPlace_data() {
        QTest::addColumn<QString>("file"); // in the data folder, or the settings file
        QTest::addColumn<QString>("kind");
        // A link to a pipe is the pipe as far as the program sees: the unit tests have it.
        const QStringList kinds{QStringLiteral("named pipe"), QStringLiteral("link to a device"),
                                QStringLiteral("gigabyte")};
        for (const char* file : {"playlist.txt", "sounds.txt", "vn.dll", "deck.txt", "settings"}) {
            for (const QString& kind : kinds) {
                QTest::addRow("%s, %s", file, qPrintable(kind))
                    << QString::fromLatin1(file) << kind;
            }
        }
    }
    void theSaverShowsAndEndsWhateverIsInAFilesPlace() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        SaverFixture fixture;
        const QString config = fixture.dir.filePath(QStringLiteral("config"));
        const QString storeFile = config + QStringLiteral("/vantrel/vantrel3.ini");
        {
            SettingsStore store(storeFile);
            store.WriteSetting(QStringLiteral("VANTREL"), QStringLiteral("SETTINGS"),
                               QStringLiteral("PATH"), fixture.data);
            store.write(Setting::Mute, QStringLiteral("1"));
            store.write(Setting::Random, QStringLiteral("1"));
            store.WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                               QStringLiteral("NO_REPEATS"), QStringLiteral("1"));
        }
        fixture.playList({fixture.picture(QStringLiteral("a.png"), Qt::red),
                          fixture.picture(QStringLiteral("b.png"), Qt::green)});
        // A first run would write over the play list: it must not, whatever is in its place.
        QVERIFY(QDir().mkpath(fixture.data + QStringLiteral("/albums/Sea")));
        fixture.picture(QStringLiteral("albums/Sea/c 0001.png"), Qt::blue);
        const bool settings = file == QLatin1String("settings");
        const QString path = settings ? storeFile : fixture.data + u'/' + file;
        QFile::remove(path);
        QVERIFY(makeHostile(kind, path));
        const QString before = fileSnapshot(path);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        QProcess saver;
        saver.setProcessEnvironment(env);
        saver.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("/s")});
        QVERIFY(saver.waitForStarted());
        const auto platform = platform::createPlatform();
        // The settings that cannot be read end in the start-up's report; anything else in the
        // data folder leaves the saver its window.
        const auto windowUp = [&] {
            return settings
                       ? platform->findTopLevelWindow(QStringLiteral("VANTREL CONFIRMATION"), {})
                       : platform->findTopLevelWindow(kSaverCaption, kSaverWindowClass);
        };
        QTRY_VERIFY_WITH_TIMEOUT(windowUp() || saver.state() != QProcess::Running, 20000);
        QVERIFY(windowUp());
        const qint64 peak = peakKb(saver.processId());
        QVERIFY2(peak > 0 && peak < kMostPeakKb, qPrintable(QString::number(peak)));
        if (settings) {
            saver.kill();
            QVERIFY(saver.waitForFinished(10000));
        } else {
            // The window is known before it is on the screen: keys go on until four count.
            QTRY_VERIFY_WITH_TIMEOUT(
                (QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QStringLiteral("200"),
                                    QStringLiteral("200"), QStringLiteral("key"),
                                    QStringLiteral("a")}),
                 saver.state() == QProcess::NotRunning),
                20000);
            QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
            QCOMPARE(saver.exitCode(), 0);
        }
        const QString said = QString::fromLocal8Bit(saver.readAllStandardError());
        QVERIFY2(said.contains(path + u' ') && said.contains(QLatin1String("left as it is")),
                 qPrintable(said));
        QCOMPARE(fileSnapshot(path), before);
    }
};

QTEST_MAIN(TestHostileFilesX11)
#include "tst_hostilefiles_x11.moc"
