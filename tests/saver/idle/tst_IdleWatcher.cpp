// The watcher's rules with a stand-in idle source: when the saver starts, when it does not,
// and when the time counts again; and where the idle time comes from.
#include "idle/IdleStart.h"
#include "idle/IdleWatcher.h"
#include "storage/Settings.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace std::chrono_literals;

namespace {

class HandIdleSource : public IdleSource {
public:
    QString name() const override { return QStringLiteral("hand"); }
    // The vector grows by one per arm call, so its size counts how often the watcher started the
    // time over.
    void arm(std::chrono::milliseconds time) override { armed.push_back(time); }
    void goIdle() { Q_EMIT idle(); }
    std::vector<std::chrono::milliseconds> armed;
};

} // namespace

class TestIdleWatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsTheSaverOnceAndWatchesAgainWhenItEnds() {
        HandIdleSource source;
        int started = 0;
        // The empty brace list gives the watcher no holds, so every idle outside a running saver
        // starts it.
        IdleWatcher watcher(source, 3s, [&] { ++started; }, {});
        watcher.start();
        // Starting arms the source once with the idle time, 3 s read as 3000 ms.
        QCOMPARE(source.armed.size(), size_t(1));
        QCOMPARE(source.armed.back(), std::chrono::milliseconds(3s));

        source.goIdle();
        QCOMPARE(started, 1);
        QVERIFY(watcher.saverRunning());
        source.goIdle(); // never twice at once
        // While the saver runs, neither a second idle nor a release starts it again or re-arms the
        // source, so armed stays at one.
        watcher.released();
        QCOMPARE(started, 1);
        QCOMPARE(source.armed.size(), size_t(1));

        // Only the saver's end arms the source again, making two entries, and the next idle starts
        // the saver a second time.
        watcher.saverEnded();
        QVERIFY(!watcher.saverRunning());
        QCOMPARE(source.armed.size(), size_t(2));
        source.goIdle();
        QCOMPARE(started, 2);
    }

    void anyHoldHoldsTheSaverBackAndTheTimeCountsAgain() {
        HandIdleSource source;
        int started = 0;
        QString video, locker;
        // The holds are asked in list order and each returns a reason, empty meaning no hold; the
        // first non-empty reason is the one sent with heldBack.
        IdleWatcher watcher(source, 5s, [&] { ++started; },
                            {[&] { return video; },
                             [&] {
                                 return locker;
                             }});
        QSignalSpy heldBack(&watcher, &IdleWatcher::heldBack);
        watcher.start();
        locker = QStringLiteral("xscreensaver runs");
        source.goIdle();
        video = QStringLiteral("player inhibits the saver");
        source.goIdle();
        QCOMPARE(started, 0);
        QCOMPARE(heldBack.count(), 2);
        QCOMPARE(heldBack.at(0).at(0).toString(), locker);
        QCOMPARE(heldBack.at(1).at(0).toString(), video); // the first hold is told
        // Three arms: one from start plus one after each held-back idle, so the time counts again
        // after every hold.
        QCOMPARE(source.armed.size(), size_t(3));

        video.clear();
        locker.clear();
        // A release arms once more, four in all, and with both holds now empty the next idle
        // starts the saver.
        watcher.released();
        QCOMPARE(source.armed.size(), size_t(4));
        source.goIdle();
        QCOMPARE(started, 1);
    }

    // Only the sources whose session this is are tried (here none, as the tests' platform is
    // neither X11 nor Wayland), and the watcher is told what was looked for.
    void aSessionNoSourceServesSaysWhichPlatformItIs() {
        QString why;
        QVERIFY(!createIdleSource(why));
        QVERIFY2(why.contains(QStringLiteral("\"%1\"").arg(QGuiApplication::platformName())),
                 qPrintable(why));
    }

    void idleTimeComesFromTheEnvironmentElseTheStore_data() {
        QTest::addColumn<QString>("seconds"); // VANTREL_IDLE_SECONDS; null: unset
        QTest::addColumn<QString>("minutes"); // stored; null: none
        QTest::addColumn<qint64>("expectedMs");
        // 10 × 60000 gives 600000 ms.
        const qint64 byDefault = 10 * 60000; // ten minutes until the user chooses
        QTest::newRow("nothing set") << QString() << QString() << byDefault;
        QTest::newRow("stored minutes") << QString() << "3" << qint64(180000);
        // The environment's seconds win over stored minutes: 3 s gives 3000 although 7 minutes are
        // stored.
        QTest::newRow("seconds first") << "3"
                                       << "7" << qint64(3000);
        QTest::newRow("seconds with blanks") << " 12 " << QString() << qint64(12000);
        // Seconds that do not parse fall through to the store: 2 minutes gives 120000.
        QTest::newRow("seconds not a number") << "soon"
                                              << "2" << qint64(120000);
        QTest::newRow("no seconds") << "0" << QString() << byDefault;
        QTest::newRow("negative seconds") << "-5" << QString() << byDefault;
        QTest::newRow("minutes not a number") << QString() << "ten" << byDefault;
        QTest::newRow("no minutes") << QString() << "0" << byDefault;
        // Out-of-range values are not clamped to the largest allowed: 100000 minutes falls back to
        // the 600000 ms default.
        QTest::newRow("too many minutes") << QString() << "100000" << byDefault;
        QTest::newRow("most minutes")
            << QString() << QString::number(kMostIdleMinutes) << qint64(kMostIdleMinutes) * 60000;
    }
    void idleTimeComesFromTheEnvironmentElseTheStore() {
        QFETCH(QString, seconds);
        QFETCH(QString, minutes);
        QFETCH(qint64, expectedMs);
        // A fresh folder per row, so a setting written for one row never reaches the next.
        QTemporaryDir folder;
        SettingsStore store(folder.filePath(QStringLiteral("vantrel3.ini")));
        if (!minutes.isNull()) {
            store.WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Start"),
                               QStringLiteral("IDLE_MINUTES"), minutes);
        }
        // An empty environment rather than the process's own, so an exported VANTREL_IDLE_SECONDS
        // cannot change any row.
        QProcessEnvironment environment;
        if (!seconds.isNull()) {
            environment.insert(QStringLiteral("VANTREL_IDLE_SECONDS"), seconds);
        }
        QCOMPARE(qint64(idleTimeFrom(environment, store).count()), expectedMs);
    }
};

QTEST_MAIN(TestIdleWatcher)
#include "tst_IdleWatcher.moc"
