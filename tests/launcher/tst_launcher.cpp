/*
 * Tests how the launcher finds the saver and starts its settings, first through
 * `launcher::findSaver` and `launcher::launchSettings` and then as a real program copied in from
 * `VANTREL_PROGRAM_PATH`. `init` runs before each test, so each one gets fresh, empty "bin" and
 * "path" folders and a search path that starts with "path". The launcher is always copied into
 * "bin", which makes "bin" its own folder, where it looks first. The saver is a small shell script
 * that writes the arguments it was given into a file, so a test can check what was started.
 */
#include "ProgramAnswer.h"
#include "launcher/Launcher.h"
#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

namespace {

/// A stand-in saver that writes down its arguments, so the test sees what the launcher started.
void writeRecordingSaver(const QString& path, const QString& record) {
    // The lookup tests pass an empty record: all they need is a file there that may be run.
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // `echo "$@"` writes the arguments separated by blanks, so a saver started as "vantrel3 /c"
    // leaves exactly "/c" in the record.
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(record).toUtf8());
    script.close();
    // Without the owner's execute bit the file does not count as a saver, as
    // searchPathWhenNotBeside shows.
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
}

QString contentsOf(const QString& path) {
    QFile file(path);
    // A file that is not there yet reads as empty, so QTRY_COMPARE keeps polling until the saver
    // has written it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_own;  ///< the launcher's folder
    QString m_path; ///< a folder on the search path

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_own = m_dir->filePath(QStringLiteral("bin"));
        m_path = m_dir->filePath(QStringLiteral("path"));
        QDir().mkpath(m_own);
        QDir().mkpath(m_path);
        // The test's "path" folder comes ahead of the system folders; the scripts still need /bin
        // for their shell.
        qputenv("PATH", m_path.toLocal8Bit() + ":/usr/bin:/bin");
    }

    // With a saver in both places, the one in the launcher's own folder wins.
    void ownFolderComesFirst() {
        writeRecordingSaver(m_own + QStringLiteral("/vantrel3"), {});
        writeRecordingSaver(m_path + QStringLiteral("/vantrel3"), {});
        QCOMPARE(launcher::findSaver(m_own), m_own + QStringLiteral("/vantrel3"));
    }

    void searchPathWhenNotBeside() {
        writeRecordingSaver(m_path + QStringLiteral("/vantrel3"), {});
        QFile notRunnable(m_own + QStringLiteral("/vantrel3"));
        // The file is created empty and without execute permission, so the lookup must skip it and
        // go on to the search path.
        QVERIFY(notRunnable.open(QIODevice::WriteOnly)); // there, but it may not be run
        QCOMPARE(launcher::findSaver(m_own), m_path + QStringLiteral("/vantrel3"));
    }

    // Neither folder holds a saver: the lookup gives an empty path and the launch gives a message
    // instead of starting anything.
    void nothingToStartSaysSo() {
        QCOMPARE(launcher::findSaver(m_own), QString());
        QVERIFY(launcher::launchSettings(m_own).contains(QStringLiteral("could not be found")));
    }

    void brokenSaverSaysSo() {
        QFile broken(m_own + QStringLiteral("/vantrel3"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The literal is split in two because "\x7fELF" would read the E and F as more hex digits
        // of the escape. The file carries the ELF magic but nothing after it, so exec fails, and
        // that failure must give "could not be started", not "could not be found".
        broken.write("\x7f"
                     "ELF but nothing more");
        broken.close();
        QVERIFY(broken.setPermissions(broken.permissions() | QFileDevice::ExeOwner));
        QVERIFY(launcher::launchSettings(m_own).contains(QStringLiteral("could not be started")));
    }

    // The real launcher beside a saver: it starts "vantrel3 /c" and is gone at once.
    void realLauncherStartsTheSettingsAndEnds() {
        // It is copied beside the recording saver, so the launcher's own folder holds the saver.
        const QString launcher = m_own + QStringLiteral("/launch_vn");
        QVERIFY(QFile::copy(QStringLiteral(VANTREL_PROGRAM_PATH), launcher));
        const QString record = m_dir->filePath(QStringLiteral("started"));
        writeRecordingSaver(m_own + QStringLiteral("/vantrel3"), record);
        QProcess run;
        run.start(launcher, {});
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitCode(), 0);
        // The launcher may end before the saver it started has written its record, hence the
        // polling compare.
        QTRY_COMPARE(contentsOf(record), QStringLiteral("/c"));
    }

    // Without a saver the real launcher shows a box saying so, and ends once it is closed.
    void realLauncherWithoutSaverShowsABox() {
        const QString launcher = m_own + QStringLiteral("/launch_vn");
        QVERIFY(QFile::copy(QStringLiteral(VANTREL_PROGRAM_PATH), launcher));
        QProcess run;
        run.start(launcher, {});
        // A platform of the test's own sees the launcher's box from outside, by its caption.
        const auto platform = platform::createPlatform();
        QTRY_VERIFY_WITH_TIMEOUT(platform->findTopLevelWindow(QStringLiteral("Launch Vantrel"), {}),
                                 10000);
        // The launcher is still running while its box is shown; it ends only after the close
        // request, with exit code 1.
        QCOMPARE(run.state(), QProcess::Running);
        platform->requestClose(QStringLiteral("Launch Vantrel"));
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitCode(), 1);
    }

    // Asked what every Linux program answers, the launcher answers on standard output without
    // a display; where no window can open it starts nothing, says why and fails.
    void realLauncherWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        // An empty display leaves DISPLAY unset in the child.
        QTest::addColumn<QString>("display"); // empty: unset; :4711 has no server here
        QTest::addColumn<int>("exitCode");
        // The expected streams are written as patterns anchored at both ends; "^$" asks for
        // nothing at all on that stream.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << QString() << 0
                              << "^Usage: launch_vn\n(.*\n)+$"
                              << "^$";
        QTest::newRow("version") << QStringList{"--version"} << QString() << 0
                                 << "^launch_vn \\d+\\.\\d+\n$"
                                 << "^$";
        QTest::newRow("no DISPLAY") << QStringList{} << QString() << 1 << "^$"
                                    << "^launch_vn: [^\n]*DISPLAY[^\n]*\n$";
        QTest::newRow("a dead display") << QStringList{} << QStringLiteral(":4711") << 1 << "^$"
                                        << "^launch_vn: cannot open the display \":4711\"\n$";
    }
    void realLauncherWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString launcher = m_own + QStringLiteral("/launch_vn");
        QVERIFY(QFile::copy(QStringLiteral(VANTREL_PROGRAM_PATH), launcher));
        const QString record = m_dir->filePath(QStringLiteral("started"));
        writeRecordingSaver(m_own + QStringLiteral("/vantrel3"), record);
        test::checkProgramAnswer(launcher, arguments, display, exitCode, out, err);
        // A saver is in place and could have been started, yet no record appears.
        QVERIFY(!QFileInfo::exists(record)); // no saver started
    }
};

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
