// The real saver on an X server with one hostile thing in the place of a file it reads: a list,
// the round of a show without repeats, the settings, or a sound it plays. None of them may hold
// it up, fill its memory or be changed; one line on standard error says what was left alone.
#include "HostileFiles.h"
#include "HostileSounds.h"
#include "SaverFixture.h"
#include "platform/Platform.h"
#include "show/SaverWindowName.h"

#include <QDir>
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

/// Whether a child of the process `pid` runs the program `name`. Children are listed by the
/// thread that started them.
bool hasChildNamed(qint64 pid, const QByteArray& name) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks + u'/' + task + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& child : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) {
                return true;
            }
        }
    }
    return false;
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
        // A sound is the sound helper's to read: the saver plays on without a word.
        for (const QString& kind : hostileSoundKinds()) {
            QTest::addRow("sound, %s", qPrintable(kind)) << QStringLiteral("sound") << kind;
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
            store.write(Setting::Mute,
                        file == QLatin1String("sound") ? QStringLiteral("0") : QStringLiteral("1"));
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
        const bool sound = file == QLatin1String("sound");
        const QString path = settings ? storeFile : fixture.data + u'/' + file;
        QFile::remove(path);
        if (sound) {
            QVERIFY(makeHostileSound(kind, path));
            SavePlayList(fixture.data, TextList{{path}, -1}, kSoundsFile);
        } else {
            QVERIFY(makeHostile(kind, path));
        }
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
        if (sound) { // the sound went to its helper
            QTRY_VERIFY_WITH_TIMEOUT(hasChildNamed(saver.processId(), "vantrel-sound"), 20000);
        }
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
        QVERIFY2(sound ||
                     (said.contains(path + u' ') && said.contains(QLatin1String("left as it is"))),
                 qPrintable(said));
        QCOMPARE(fileSnapshot(path), before);
    }
};

QTEST_MAIN(TestHostileFilesX11)
#include "tst_hostilefiles_x11.moc"
