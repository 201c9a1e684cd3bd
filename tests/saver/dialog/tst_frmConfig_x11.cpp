// The settings dialog on a real X server: Preview runs the saver in this process, a refused
// pause answered in a real message box, and the program's settings mode opening the dialog.
#include "DialogFixture.h"
#include "base/QtMessageSink.h"
#include "product/frmSplash.h"
#include "show/frmMainSS.h"
#include "sound/clsSoundManager.h"
#include "startup/ProgramWindows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vantrel;
using namespace vantrel::test;

class TestFrmConfigX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogFixture> m_fixture;
    DialogFixture& f() { return *m_fixture; }

    std::unique_ptr<frmConfig> shown() { return f().shown(); }

    /// The settings dialog as the program's settings mode opens it.
    frmConfig* settingsMode(ProgramWindows& windows) {
        StartupState state;
        state.strCmdLine = QStringLiteral("/c");
        state.strAppPath = f().data;
        state.mode = Mode::Settings;
        windows.showSettingsDialog(state);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<frmConfig*>(w); d && d->isVisible()) {
                return d;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<DialogFixture>(); }

    // Each stop of the Tab key on each page looks otherwise while it has the keyboard focus,
    // the lists too, empty or not: a user without a mouse sees where the keys go.
    void everyStopOfTheTabKeyShowsTheFocus_data() {
        QTest::addColumn<QString>("page"); // the toolbar button that shows it
        for (const char* page : {"cmdPlayOrder", "cmdSounds", "cmdOptions"}) {
            QTest::newRow(page) << QString::fromLatin1(page);
        }
    }
    void everyStopOfTheTabKeyShowsTheFocus() {
        QFETCH(QString, page);
        const auto platform = platform::createPlatform();
        ProgramWindows windows(*f().store, *platform, 50);
        std::unique_ptr<frmConfig> d(settingsMode(windows));
        QVERIFY(d);
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QTest::mouseClick(d->findChild<QToolButton*>(page), Qt::LeftButton);
        // What the window shows of a control and a little around it.
        const auto look = [&](QWidget* control) {
            const QRect place(control->mapTo(d.get(), QPoint()), control->size());
            return d->grab(place.adjusted(-3, -3, 3, 3)).toImage();
        };
        QMap<QWidget*, QImage> focused; // each stop as it looked with the focus
        QStringList unseen;
        QWidget* previous = nullptr;
        for (int stop = 0; stop < 60; ++stop) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d.get(),
                            Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now != nullptr);
            if (previous != nullptr && previous != now &&
                look(previous) == focused.value(previous)) {
                unseen << previous->objectName() + QStringLiteral(" (") +
                              QString::fromLatin1(previous->metaObject()->className()) + u')';
            }
            if (focused.contains(now)) {
                break; // round the whole chain
            }
            focused.insert(now, look(now));
            previous = now;
        }
        QVERIFY(focused.size() > 3);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    void previewRunsTheSaverAndTheProgramEndsWithIt() {
        const auto platform = platform::createPlatform();
        ProgramWindows windows(*f().store, *platform, 50); // a splash that need not be waited for
        std::unique_ptr<frmConfig> d(settingsMode(windows));
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QSignalSpy stop(&d->context().objSoundMan, &clsSoundManager::SoundFinished);
        bool splashOverHiddenDialog = false;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            if (qobject_cast<frmSplash*>(QApplication::activeModalWidget()) && !d->isVisible()) {
                splashOverHiddenDialog = true;
            }
        });
        watch.start();
        QTest::mouseClick(d->cmdPreview, Qt::LeftButton); // returns once the splash has closed
        watch.stop();
        QVERIFY(splashOverHiddenDialog);
        QCOMPARE(stop.size(), 1);

        frmMainSS* saver = windows.saverWindow();
        QVERIFY(saver);
        QVERIFY(!saver->blnPreview());
        QCOMPARE(saver->windowTitle(), QStringLiteral("Screen saver"));
        QVERIFY(platform->findTopLevelWindow(QStringLiteral("Screen saver"),
                                             QStringLiteral("Vantrel3Saver")));
        QTRY_VERIFY(saver->isVisible());
        QTRY_COMPARE(saver->geometry(), saver->screen()->geometry());
        QVERIFY(!d->isVisible());
        QVERIFY(saver->tmr().isActive());

        // The fourth key ends the program's event loop, which the test runs here as main would.
        QTimer::singleShot(0, saver, [saver] {
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(saver, Qt::Key_Space);
            }
        });
        QObject guard;
        QTimer::singleShot(10000, &guard, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        // The dialog's close steps never ran: no position was stored.
        QVERIFY(!f().everything().contains(QStringLiteral("vantrel/frmconfig/left")));
        QVERIFY(d->isHidden());
    }

    void aRefusedPauseIsAnsweredInARealMessageBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("no number") << "abc"
                                   << "Vantrel3" << int(QMessageBox::NoIcon);
        QTest::newRow("too long a pause") << "61"
                                          << "VANTREL CONFIRMATION" << int(QMessageBox::Warning);
    }
    void aRefusedPauseIsAnsweredInARealMessageBox() {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QtMessageSink sink;
        setMessageSink(&sink);
        const auto d = shown();
        d->ShowOptionsPage();
        QLineEdit& pause = *d->fraOptions()->txtPause;
        pause.setFocus();
        QTRY_VERIFY(pause.hasFocus());
        pause.setText(typed);

        QString seen;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                answer.stop();
                seen =
                    box->windowTitle() + u'|' + box->text() + u'|' + QString::number(box->icon());
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start();
        QTest::mouseClick(d->fraOptions()->cboMute, Qt::LeftButton);
        setMessageSink(nullptr);
        QCOMPARE(seen, title +
                           QStringLiteral("|A numeric value between 2 and 60 must be entered|") +
                           QString::number(icon));
        QCOMPARE(pause.text(), QStringLiteral("2"));
        QCOMPARE(d->focusWidget(), &pause);
        QCOMPARE(f().stored(Setting::Pause), QStringLiteral("<absent>"));
    }

    void theSettingsModeOpensTheDialog() {
        const auto platform = platform::createPlatform();
        ProgramWindows windows(*f().store, *platform);
        frmConfig* dialog = settingsMode(windows);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Vantrel Settings v3.4"));
        QVERIFY(dialog->fraPlayOrder()->isVisible());
        QCOMPARE(f().stored(Setting::FullScreen), QStringLiteral("1"));
        delete dialog;
    }
};

QTEST_MAIN(TestFrmConfigX11)
#include "tst_frmConfig_x11.moc"
