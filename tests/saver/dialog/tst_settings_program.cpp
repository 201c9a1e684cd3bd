// The real program in its settings mode on an X server of its own: the dialog comes up after
// the splash, Preview turns the same process into the saver, and closing ends the program.
#include "platform/Platform.h"
#include "storage/Settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

class TestSettingsProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    QString m_storePath;
    std::unique_ptr<platform::Platform> m_platform = platform::createPlatform();

    /// The program started with "/c" on a store of the test's own.
    void start(QProcess& program) {
        SettingsStore store(m_storePath);
        store.WriteSetting(QStringLiteral("VANTREL"), QStringLiteral("SETTINGS"),
                           QStringLiteral("PATH"), m_dir->filePath(QStringLiteral("data")));
        store.write(Setting::Mute, QStringLiteral("1"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VANTREL_PROGRAM_PATH), {QStringLiteral("/c")});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_platform->findTopLevelWindow(QStringLiteral("Vantrel Settings v3.4"), QString()),
            20000);
    }

    /// Clicks the toolbar button at `place` (0 for the first) of the dialog.
    static void clickToolbarButton(int place) {
        const int x = (75 + 880 * place + 440) * 96 / 1440;
        const int y = (30 + 315) * 96 / 1440;
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--name"),
                                    QStringLiteral("^Vantrel Settings v3.4$"),
                                    QStringLiteral("mousemove"), QStringLiteral("--window"),
                                    QStringLiteral("%1"), QString::number(x), QString::number(y),
                                    QStringLiteral("click"), QStringLiteral("1")}),
                 0);
    }

    QString storedLeft() const {
        return SettingsStore(m_storePath)
            .ReadSetting(QStringLiteral("VANTREL"), QStringLiteral("frmConfig"),
                         QStringLiteral("left"), QStringLiteral("<absent>"));
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_config = m_dir->filePath(QStringLiteral("config"));
        m_storePath = m_config + QStringLiteral("/vantrel/vantrel3.ini");
    }

    void exitStoresThePositionAndEndsTheProgram() {
        QProcess program;
        start(program);
        clickToolbarButton(0);
        QVERIFY2(program.waitForFinished(20000), program.readAllStandardError().constData());
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(storedLeft() != QLatin1String("<absent>"));
    }

    void previewBecomesTheSaverAndEndsWithIt() {
        QProcess program;
        start(program);
        clickToolbarButton(4);
        QTRY_VERIFY_WITH_TIMEOUT(m_platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                                                QStringLiteral("Vantrel3Saver")),
                                 20000);
        // The splash has come and gone, the dialog is hidden, and the program lives on.
        QCOMPARE(program.state(), QProcess::Running);
        // The window is known before it is on the screen: keys go on until the saver counts four.
        QTRY_VERIFY_WITH_TIMEOUT(
            (QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("300"),
                                QStringLiteral("300"), QStringLiteral("key"), QStringLiteral("a")}),
             program.state() == QProcess::NotRunning),
            20000);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(storedLeft(), QStringLiteral("<absent>")); // the dialog's close never ran
    }
};

QTEST_MAIN(TestSettingsProgram)
#include "tst_settings_program.moc"
