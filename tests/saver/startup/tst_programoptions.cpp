// The real program asked what every Linux program answers, and started where no window can
// open (on X11 or on Wayland): an answer on standard output, or one line on standard error and
// a failing exit, never a window and never an abort.
#include "ProgramAnswer.h"

#include <QTest>

class TestProgramOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display"); // DISPLAY for the program; empty: unset
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // what standard output matches
        QTest::addColumn<QString>("err"); // what standard error matches
        const QString none;
        const QString nothing = QStringLiteral("^$");
        // Display :4711 has no server behind it here.
        const QString deadDisplay = QStringLiteral(":4711");
        QTest::newRow("help") << QStringList{"--help"} << none << 0
                              << "^Usage: vantrel3 \\[/s \\| /p WINDOW \\| /c\\]\\n(.*\\n)+$"
                              << nothing;
        QTest::newRow("version") << QStringList{"--version"} << none << 0
                                 << "^vantrel3 \\d+\\.\\d+\\n$" << nothing;
        QTest::newRow("help with a dead display")
            << QStringList{"--help"} << deadDisplay << 0 << "^Usage: " << nothing;
        QTest::newRow("saver, no DISPLAY")
            << QStringList{"/s"} << none << 1 << nothing
            << "^vantrel3: no display to open a window on \\(DISPLAY is not set\\)\\n$";
        QTest::newRow("settings, no DISPLAY")
            << QStringList{} << none << 1 << nothing << "^vantrel3: [^\\n]*DISPLAY[^\\n]*\\n$";
        QTest::newRow("settings, a dead display")
            << QStringList{"/c"} << deadDisplay << 1 << nothing
            << "^vantrel3: cannot open the display \":4711\"\\n$";
        QTest::newRow("password change, a dead display")
            << QStringList{"--helpme"} << deadDisplay << 1 << nothing << "^vantrel3: [^\\n]+\\n$";
    }
    void answersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        vantrel::test::checkProgramAnswer(QStringLiteral(VANTREL_PROGRAM_PATH), arguments, display,
                                          exitCode, out, err);
    }

    // Qt's Wayland platform, asked for where it cannot connect, ends the program with an abort
    // and its own lines; a Wayland session without its display is not told by DISPLAY alone.
    void answersWithoutAWaylandDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("err"); // what standard error matches
        const QString missing = QStringLiteral("^vantrel3: no display to open a window on ");
        QTest::newRow("saver, Wayland session without its display")
            << QStringList{"/s"} << QStringList{"XDG_SESSION_TYPE=wayland"}
            << missing +
                   "\\(a Wayland session, but neither WAYLAND_DISPLAY nor DISPLAY is set\\)\\n$";
        QTest::newRow("settings, Wayland asked for, no compositor")
            << QStringList{"/c"}
            << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=/nonexistent/wayland-9"}
            << missing + "\\(Wayland asked for, and there is no compositor at "
                         "\"/nonexistent/wayland-9\"\\)\\n$";
        QTest::newRow("saver, Wayland asked for, no runtime folder")
            << QStringList{"/s"} << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR"}
            << missing + "\\(Wayland asked for, and XDG_RUNTIME_DIR is not set\\)\\n$";
    }
    void answersWithoutAWaylandDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, err);
        vantrel::test::checkProgramAnswer(QStringLiteral(VANTREL_PROGRAM_PATH), arguments, {}, 1,
                                          QStringLiteral("^$"), err, environment);
    }
};

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
