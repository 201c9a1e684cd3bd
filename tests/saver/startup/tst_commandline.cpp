/*
 * Tests the start-up helpers that read the command line and the Windows version. modeOf picks the
 * run mode, commandLineText joins the arguments, PreviewParentHandle reads the preview window
 * number, and WindowsVersionName names a version from its platform id and numbers. Each is
 * table-driven, with one row per input.
 */
#include "base/Failure.h"
#include "startup/CommandLine.h"

#include <QTest>

using namespace vantrel;

// Lets Mode serve as a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(Mode)

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only a slash in first place followed by s, c or p, in either case, picks a mode, and
    // anything after that letter is ignored. Every other start, including a blank before the
    // slash, falls to PasswordChange.
    void modes_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<Mode>("mode");
        QTest::newRow("/s") << "/s" << Mode::Saver;
        QTest::newRow("/S") << "/S" << Mode::Saver;
        QTest::newRow("/Sabc") << "/Sabc" << Mode::Saver;
        QTest::newRow("/c:4711") << "/c:4711" << Mode::Settings;
        QTest::newRow("/C") << "/C" << Mode::Settings;
        QTest::newRow("/p 4711") << "/p 4711" << Mode::Preview;
        QTest::newRow("/a 4711") << "/a 4711" << Mode::PasswordChange;
        QTest::newRow("empty") << "" << Mode::PasswordChange;
        QTest::newRow("one character") << "/" << Mode::PasswordChange;
        QTest::newRow("blank first") << " /s" << Mode::PasswordChange;
        QTest::newRow("dash") << "-s" << Mode::PasswordChange;
        QTest::newRow("non-ASCII") << "/ß" << Mode::PasswordChange;
    }
    void modes() {
        QFETCH(QString, commandLine);
        QFETCH(Mode, mode);
        QCOMPARE(modeOf(commandLine), mode);
    }

    // Arguments are joined with single blanks and are not quoted; no arguments give an empty
    // string.
    void argumentsAreKeptAsGiven() {
        QCOMPARE(commandLineText({QStringLiteral("/p"), QStringLiteral("4711")}),
                 QStringLiteral("/p 4711"));
        QCOMPARE(commandLineText({}), QString());
    }

    // The number after /p, set off by blanks or a colon, must fill its token: trailing letters, no
    // number or non-ASCII digits give 0. Too large a number, such as 2^40, raises Failure with
    // failure::Overflow, while 2147483647 is still returned.
    void previewHost_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<qint64>("host"); // -1: Failure 6
        QTest::newRow("blank") << "/p 1234" << qint64(1234);
        QTest::newRow("colon") << "/P:1234" << qint64(1234);
        QTest::newRow("no number") << "/P" << qint64(0);
        QTest::newRow("garbage") << "/p window" << qint64(0);
        QTest::newRow("garbage after") << "/p 12ab" << qint64(0);
        QTest::newRow("blanks around") << "  /p   77  " << qint64(77);
        QTest::newRow("negative") << "/p -5" << qint64(-5);
        QTest::newRow("two dots") << "/p 1.2.3" << qint64(2);
        QTest::newRow("32-bit top") << "/p 2147483647" << qint64(2147483647);
        QTest::newRow("2^40") << "/p 1099511627776" << qint64(-1);
        QTest::newRow("a million digits")
            << QStringLiteral("/p ") + QString(1'000'000, u'7') << qint64(-1);
        QTest::newRow("a million blanks")
            << QStringLiteral("/p") + QString(1'000'000, u' ') + QStringLiteral("x") << qint64(0);
        QTest::newRow("non-ASCII digits") << "/p ١٢٣" << qint64(0);
    }
    void previewHost() {
        QFETCH(QString, commandLine);
        QFETCH(qint64, host);
        try {
            QCOMPARE(qint64(PreviewParentHandle(commandLine)), host);
        } catch (const Failure& f) {
            QCOMPARE(host, qint64(-1));
            QCOMPARE(f.number(), failure::Overflow);
        }
    }

    // With platform id 1 only the minor number counts. With id 2, the major and minor numbers pick
    // NT 3.51, NT 4.0 or 2000, and every 5.x reads as 2000. Later versions give an empty name, and
    // ids 0 and 3 give Failed.
    void windowsVersions_data() {
        QTest::addColumn<int>("platformId");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("name");
        QTest::newRow("95") << 1 << 4 << 0 << "Windows 95";
        QTest::newRow("98") << 1 << 4 << 10 << "Windows 98";
        QTest::newRow("Me") << 1 << 4 << 90 << "";
        QTest::newRow("9x ignores major") << 1 << 7 << 10 << "Windows 98";
        QTest::newRow("NT 3.51") << 2 << 3 << 51 << "Windows NT 3.51";
        QTest::newRow("NT 4.0") << 2 << 4 << 0 << "Windows NT 4.0";
        QTest::newRow("2000") << 2 << 5 << 0 << "Windows 2000";
        QTest::newRow("XP is 5.x too") << 2 << 5 << 1 << "Windows 2000";
        QTest::newRow("later NT") << 2 << 6 << 0 << "";
        QTest::newRow("call failed") << 0 << 0 << 0 << "Failed";
        QTest::newRow("unknown platform") << 3 << 5 << 0 << "Failed";
    }
    void windowsVersions() {
        QFETCH(int, platformId);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, name);
        QCOMPARE(WindowsVersionName({platformId, major, minor}), name);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
