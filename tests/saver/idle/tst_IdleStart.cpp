// The autostart entry that starts the idle watcher with the session: its Exec line as the
// Desktop Entry rules quote it, and its writing and removal.
#include "idle/IdleStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace vantrel;

class TestIdleStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void execArgumentsAreQuotedAsTheRulesSay_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/usr/bin/vantrel3"
                               << "/usr/bin/vantrel3";
        QTest::newRow("space") << "/opt/my apps/vantrel3"
                               << "\"/opt/my apps/vantrel3\"";
        QTest::newRow("dollar and backtick") << "/a/$x`y`"
                                             << "\"/a/\\$x\\`y\\`\"";
        QTest::newRow("quote and backslash") << "/a/\"b\\"
                                             << "\"/a/\\\"b\\\\\"";
        QTest::newRow("percent") << "/a/100%"
                                 << "\"/a/100%%\"";
        QTest::newRow("empty") << ""
                               << "\"\"";
    }
    void execArgumentsAreQuotedAsTheRulesSay() {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(desktopExecArgument(argument), quoted);
    }

    void theEntryRunsTheWatcher() {
        const QString entry = idleStartEntryText(QStringLiteral("/opt/v 3/vantrel3"));
        QVERIFY(entry.startsWith(QLatin1String("[Desktop Entry]\n")));
        QVERIFY(entry.contains(QLatin1String("\nType=Application\n")));
        // The string rules double the quoting's backslashes once more; none here.
        QVERIFY(entry.contains(QLatin1String("\nExec=\"/opt/v 3/vantrel3\" --watch-idle\n")));
        QVERIFY(idleStartEntryText(QStringLiteral("/a\\b"))
                    .contains(QLatin1String("\nExec=\"/a\\\\\\\\b\" --watch-idle\n")));
    }

    // Sessions skip an entry whose TryExec program is missing: the watcher's entry, left in the
    // user's folder when the package goes, then runs nothing.
    void theEntryIsSkippedOnceTheProgramIsGone_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "/usr/bin/vantrel3"
                               << "\nTryExec=/usr/bin/vantrel3\n";
        QTest::newRow("space, unquoted") << "/opt/v 3/vantrel3"
                                         << "\nTryExec=/opt/v 3/vantrel3\n";
        QTest::newRow("backslash") << "/a\\b"
                                   << "\nTryExec=/a\\\\b\n";
        QTest::newRow("line break") << "/a\nb"
                                    << "\nTryExec=/a\\nb\n";
    }
    void theEntryIsSkippedOnceTheProgramIsGone() {
        QFETCH(QString, program);
        QFETCH(QString, line);
        QVERIFY2(idleStartEntryText(program).contains(line),
                 qPrintable(idleStartEntryText(program)));
    }

    // The program started here stands in for the watcher: it ends at once.
    void switchingWritesAndRemovesTheEntry() {
        const QString path = idleStartEntryPath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("vantrel3-watch-idle.desktop"));
        QVERIFY(!idleStartOn());
        QCOMPARE(switchIdleStart(true, QStringLiteral("/bin/true")), QString());
        QVERIFY(idleStartOn());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()),
                 idleStartEntryText(QStringLiteral("/bin/true")));
        QCOMPARE(switchIdleStart(false, QStringLiteral("/bin/true")), QString());
        QVERIFY(!idleStartOn());
        QCOMPARE(switchIdleStart(false, QStringLiteral("/bin/true")), QString()); // already off
    }

    void aFolderThatCannotTakeTheEntryIsSaid() {
        const QString folder = QFileInfo(idleStartEntryPath()).path();
        QDir(folder).removeRecursively();
        QFile blocker(folder); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!switchIdleStart(true, QStringLiteral("/bin/true")).isEmpty());
        QVERIFY(!idleStartOn());
        QVERIFY(QFile::remove(folder));
    }
};

QTEST_GUILESS_MAIN(TestIdleStart)
#include "tst_IdleStart.moc"
