// The settings dialog driven as the user drives it: its load from the store, the toolbar, the
// Options page's controls, the colour dialog and the close.
#include "DialogFixture.h"
#include "display/ViewGeometry.h"
#include "sound/clsSoundManager.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

// Lets Setting travel through the data tables: addColumn<Setting> and QFETCH(Setting, ...) need it
// registered as a metatype.
Q_DECLARE_METATYPE(vantrel::Setting)

namespace {

/// The failure of a store whose file cannot be read or written: the report names the file.
Failure storeFileFailure(const QString& path) {
    // Built as the store's file error is expected to read: the description, then ": ", then the
    // path. This lets the two store-file tests compare whole report texts.
    return Failure(failure::PathFileAccessError,
                   failureDescription(failure::PathFileAccessError) + QStringLiteral(": ") + path);
}

/// A page that notes when the dialog calls each of its load steps, and what the store and the
/// window looked like then.

class RecordingPage : public DialogPage {
public:
    // log is held by reference and must outlive the page. look is called afresh at each step, so
    // every line records the store and the window as they were at that moment.
    RecordingPage(const QString& caption, DialogContext& context, QStringList& log,
                  std::function<QString()> look)
        : DialogPage(caption, context), m_log(log), m_look(std::move(look)) {}

    void loadFolders() override { note(QStringLiteral("folders")); }
    void loadPlayList() override { note(QStringLiteral("play list")); }
    void finishLoad() override { note(QStringLiteral("finish")); }

    std::function<void()> failIn; ///< runs inside loadFolders and loadPlayList, to throw

private:
    void note(const QString& step) {
        // One line per step, as "<title> <step> <look>", for example "Pictures folders
        // band=<absent> at=0,0 folders=1".
        m_log << title() + u' ' + step + u' ' + m_look();
        // finish never runs failIn, so a page whose earlier steps throw still gets no failure from
        // its last step.
        if (failIn && step != QLatin1String("finish")) {
            failIn();
        }
    }
    QStringList& m_log;
    std::function<QString()> m_look;
};

// The window colour Qt gives menus. The tests expect it on the pages, their captions and check
// boxes, and on a swatch whose stored colour is no number.
QString face() {
    return QApplication::palette("QMenu").color(QPalette::Window).name();
}

} // namespace

// init builds a new DialogFixture before every test function, so nothing one test stores, makes or
// counts reaches the next. The tests drive the dialog through its widgets, named as the dialog
// names them, and read the results back from the fixture's store and counters.
class TestFrmConfig : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogFixture> m_fixture;

    // Valid only after init has made the fixture for the current test.
    DialogFixture& f() { return *m_fixture; }
    std::unique_ptr<frmConfig> shown() { return f().shown(); }
    // Returns the swatch's colour as a lower-case "#rrggbb" name, the form every swatch check
    // compares against.
    static QString colour(const QLabel* swatch) { return OptionsPage::swatchColour(swatch).name(); }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<DialogFixture>(); }

    // Nothing is stored beforehand. The load shows a pause of 2 and a speed of 2, checks Quotes &
    // Facts and leaves the other boxes off. It paints the swatches black, black and white, writes
    // back only the band and the speed, and makes the albums and sounds folders under the data
    // folder, all without a message.
    void firstOpeningOnAnEmptyStore() {
        RecordingMessages messages;
        const auto d = f().loaded();
        OptionsPage& o = *d->fraOptions();
        QCOMPARE(o.txtPause->text(), QStringLiteral("2"));
        QCOMPARE(o.scrFacts->value(), 2);
        QCOMPARE(o.chkStretch->checkState(), Qt::Checked);
        for (QCheckBox* box : {o.chkDisableTrans, o.cboMute, o.chkRandom, o.chkSoundsRandom}) {
            QCOMPARE(box->checkState(), Qt::Unchecked);
        }
        QCOMPARE(colour(o.txtBackColor), QStringLiteral("#000000"));
        QCOMPARE(colour(o.txtTriviaBackColor), QStringLiteral("#000000"));
        QCOMPARE(colour(o.txtTriviaTextColor), QStringLiteral("#ffffff"));
        QCOMPARE(f().stored(Setting::FullScreen), QStringLiteral("1"));
        QCOMPARE(f().stored(Setting::ScrollSpeed), QStringLiteral("2"));
        QCOMPARE(f().everything().size(), 2); // nothing else: no pause, no colour
        QVERIFY(QFileInfo(f().data + QStringLiteral("/albums")).isDir());
        QVERIFY(QFileInfo(f().data + QStringLiteral("/sounds")).isDir());
        QVERIFY(messages.shown.isEmpty());
    }

    void theWindow() {
        const auto d = f().loaded();
        QCOMPARE(d->windowTitle(), QStringLiteral("Vantrel Settings v3.4"));
        // Minimum and maximum are the same size, so the window cannot be resized.
        const QSize size(twipsToPixels(8340, d->logicalDpiX()),
                         twipsToPixels(6700, d->logicalDpiY()));
        QCOMPARE(d->minimumSize(), size);
        QCOMPARE(d->maximumSize(), size);
        QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!d->windowIcon().isNull());
        QCOMPARE(d->fraPlayOrder()->title(), QStringLiteral("Pictures"));
        QCOMPARE(d->fraOptions()->title(), QStringLiteral("Options"));
        QCOMPARE(d->fraSounds()->title(), QStringLiteral("Sound Files"));
        // All three pages share this one rectangle, so they lie on top of each other and the
        // toolbar decides which one is seen.
        const QRect page(twipsToPixels(75, d->logicalDpiX()), twipsToPixels(700, d->logicalDpiY()),
                         twipsToPixels(8130, d->logicalDpiX()),
                         twipsToPixels(5600, d->logicalDpiY()));
        // Each page also takes the menu face as its background and a bold font.
        for (QGroupBox* p :
             {static_cast<QGroupBox*>(d->fraPlayOrder()), static_cast<QGroupBox*>(d->fraOptions()),
              static_cast<QGroupBox*>(d->fraSounds())}) {
            QCOMPARE(p->geometry(), page);
            QCOMPARE(p->palette().color(QPalette::Window).name(), face());
            QVERIFY(p->font().bold());
        }
        for (const QWidget* w : d->findChildren<QLabel*>()) {
            // Labels named txt are the colour swatches, painted in their own colour, so they are
            // left out.
            if (!w->objectName().startsWith(QLatin1String("txt"))) { // not the swatches
                QCOMPARE(w->palette().color(QPalette::Window).name(), face());
            }
        }
        for (const QWidget* w : d->findChildren<QCheckBox*>()) {
            QCOMPARE(w->palette().color(QPalette::Window).name(), face());
        }
    }

    void toolbar_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("tip");
        // Row tags follow the buttons' left-to-right order, the same order toolbarIsOneRowInOrder
        // lists by name.
        QTest::newRow("0") << "cmdExit"
                           << "Exit"
                           << "Exit Configuration";
        QTest::newRow("1") << "cmdPlayOrder"
                           << "Pictures"
                           << "View Pictures and Playlist";
        QTest::newRow("2") << "cmdOptions"
                           << "Options"
                           << "Set Screen Saver Options";
        QTest::newRow("3") << "cmdSounds"
                           << "Sounds"
                           << "Choose Sounds to play";
        QTest::newRow("4") << "cmdPreview"
                           << "Preview"
                           << "Run Screen Saver";
        QTest::newRow("5") << "cmdAbout"
                           << "About"
                           << "View version and license information";
        QTest::newRow("6") << "cmdSupport"
                           << "Support"
                           << "Support Web Site";
        QTest::newRow("7") << "cmdDownload"
                           << "Add Ons"
                           << "Download the complete photo collection";
    }
    void toolbar() {
        QFETCH(QString, name);
        QFETCH(QString, word);
        QFETCH(QString, tip);
        const auto d = f().loaded();
        // findChild searches the whole tree under the dialog, so the button may sit inside any
        // child widget.
        const auto* button = d->findChild<QToolButton*>(name);
        // A missing button fails here rather than crashing on the reads below.
        QVERIFY(button);
        QCOMPARE(button->text(), word);
        QCOMPARE(button->toolTip(), tip);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!button->icon().isNull());
    }

    // The buttons stand in one row, in the order of the table, each inside the dialog.
    void toolbarIsOneRowInOrder() {
        const auto d = f().loaded();
        const QStringList names{QStringLiteral("cmdExit"),    QStringLiteral("cmdPlayOrder"),
                                QStringLiteral("cmdOptions"), QStringLiteral("cmdSounds"),
                                QStringLiteral("cmdPreview"), QStringLiteral("cmdAbout"),
                                QStringLiteral("cmdSupport"), QStringLiteral("cmdDownload")};
        QRect before;
        for (const QString& name : names) {
            const auto* button = d->findChild<QToolButton*>(name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY2(d->rect().contains(button->geometry()), qPrintable(name));
            // A default QRect is invalid, so the first button is only checked to lie inside the
            // dialog. Each later one must share the previous one's top and start no further left
            // than its right edge.
            if (before.isValid()) {
                QCOMPARE(button->y(), before.y());
                QVERIFY2(button->x() >= before.right(), qPrintable(name));
            }
            before = button->geometry();
        }
    }

    void theToolbarSwitchesPages() {
        const auto d = shown();
        // isVisible is true only once the dialog itself is on screen, which is why this test takes
        // shown() rather than a dialog that has only loaded.
        const auto visible = [&] {
            QStringList pages;
            for (QWidget* p :
                 {static_cast<QWidget*>(d->fraPlayOrder()), static_cast<QWidget*>(d->fraOptions()),
                  static_cast<QWidget*>(d->fraSounds())}) {
                if (p->isVisible()) {
                    pages << p->objectName();
                }
            }
            return pages;
        };
        QCOMPARE(visible(), QStringList{QStringLiteral("fraPlayOrder")});
        QTest::mouseClick(d->cmdOptions, Qt::LeftButton);
        QCOMPARE(visible(), QStringList{QStringLiteral("fraOptions")});
        // Text typed on the Options page survives two page switches, so switching only hides and
        // shows the pages and never reloads them.
        d->fraOptions()->txtPause->setText(QStringLiteral("kept"));
        QTest::mouseClick(d->cmdSounds, Qt::LeftButton);
        QCOMPARE(visible(), QStringList{QStringLiteral("fraSounds")});
        QTest::mouseClick(d->cmdPlayOrder, Qt::LeftButton);
        QCOMPARE(visible(), QStringList{QStringLiteral("fraPlayOrder")});
        QTest::mouseClick(d->cmdOptions, Qt::LeftButton);
        QCOMPARE(d->fraOptions()->txtPause->text(), QStringLiteral("kept"));
    }

    void optionsControls_data() {
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QString>("tip");
        // The row tag is the control's object name. shows is its caption or text, left empty for
        // controls with neither, such as the scroll bar, the spin box and the swatches. tip is its
        // exact tool tip, empty where it has none.
        QTest::newRow("chkStretch") << "Show Quotes & Facts"
                                    << "";
        QTest::newRow("Label11") << "Set scroll speed of Facts:"
                                 << "";
        QTest::newRow("scrFacts") << ""
                                  << "";
        QTest::newRow("chkDisableTrans") << "Disable Transition Effects"
                                         << "Disable the transitional effects between pictures.";
        QTest::newRow("Label6")
            << "Seconds to pause (2 - 60):"
            << "Number of seconds to pause between the switching to the next picture.";
        QTest::newRow("txtPause") << "2"
                                  << "";
        QTest::newRow("cboMute") << "Mute Sounds"
                                 << "Mute the sounds when the screen saver is running.";
        QTest::newRow("chkRandom") << "Display Pictures in Random order"
                                   << "Play the photos in order added or randomly.";
        QTest::newRow("chkSoundsRandom") << "Play Sounds in Random order"
                                         << "Play sound files in random order";
        QTest::newRow("txtBackColor") << ""
                                      << "";
        QTest::newRow("cmdChangeBackColor") << "Choose Screen Saver Background Color"
                                            << "";
        QTest::newRow("txtTriviaBackColor") << ""
                                            << "";
        QTest::newRow("cmdTriviaBackColor") << "Choose Quotes & Facts Background Color"
                                            << "";
        QTest::newRow("txtTriviaTextColor") << ""
                                            << "";
        QTest::newRow("cmdTriviaTextColor") << "Choose Quotes & Facts Text Color"
                                            << "";
        QTest::newRow("chkIdleStart") << "Start Vantrel after"
                                      << "Start the screen saver by itself when the computer has "
                                         "not been used for this many minutes.";
        QTest::newRow("spnIdleMinutes") << ""
                                        << "";
        QTest::newRow("lblIdleMinutes") << "minutes of inactivity"
                                        << "";
        QTest::newRow("cmdShowOptions") << "Show Options..."
                                        << "";
    }
    void optionsControls() {
        QFETCH(QString, shows);
        QFETCH(QString, tip);
        const auto d = f().loaded();
        // QTest::currentDataTag gives the row's tag, the object name looked for only under the
        // Options page.
        const auto* w =
            d->fraOptions()->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(w);
        QCOMPARE(w->toolTip(), tip);
        QString text;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            // In a button's text "&&" stands for one shown ampersand, so captions such as "Show
            // Quotes && Facts" are compared as the user reads them.
            text = b->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
            text = l->text();
        } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            text = e->text();
        }
        QCOMPARE(text, shows);
        // The font rule every row must meet. Buttons named cmd, the pause box and the mute box use
        // MS Sans Serif, the rest Arial, all at 8.25 points. Only the swatches are bold, txtPause
        // being the one txt control that is not.
        const bool sansSerif = w->objectName().startsWith(QLatin1String("cmd")) ||
                               w == d->fraOptions()->txtPause || w == d->fraOptions()->cboMute;
        QCOMPARE(w->font().family(),
                 sansSerif ? QStringLiteral("MS Sans Serif") : QStringLiteral("Arial"));
        QCOMPARE(w->font().pointSizeF(), 8.25);
        QCOMPARE(w->font().bold(), w->objectName().startsWith(QLatin1String("txt")) &&
                                       w != d->fraOptions()->txtPause);
    }

    // Every control of the page lies inside it, and none that takes input covers another (a
    // caption may reach under the box it names by a few twips, as the page was laid out).
    void optionsControlsInsideThePageWithoutOverlap() {
        const auto d = f().loaded();
        const QList<QWidget*> controls =
            d->fraOptions()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // At least 16 direct children, so the loops below cannot pass on a page that built no
        // controls.
        QVERIFY(controls.size() >= 16);
        for (const QWidget* w : controls) {
            QVERIFY2(d->fraOptions()->rect().contains(w->geometry()), qPrintable(w->objectName()));
            for (const QWidget* other : controls) {
                // Only pairs that can both take the focus must not meet, so captions, which take
                // no focus, may overlap the boxes they name.
                const bool bothTakeInput =
                    w->focusPolicy() != Qt::NoFocus && other->focusPolicy() != Qt::NoFocus;
                QVERIFY2(w == other || !bothTakeInput ||
                             !w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + QLatin1Char('/') + other->objectName()));
            }
        }
    }

    void checkBoxesShowTheirBoxOnTheRight() {
        const auto d = f().loaded();
        for (QCheckBox* box : d->fraOptions()->findChildren<QCheckBox*>()) {
            // The style is asked where it draws the box and the caption. The box must end at the
            // check box's right edge, and the whole caption must lie to its left, starting at 0.
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QRect caption =
                box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            QCOMPARE(indicator.right(), box->rect().right());
            QCOMPARE(caption.left(), 0);
            QVERIFY(caption.right() < indicator.left());
        }
        const OptionsPage& o = *d->fraOptions();
        QCOMPARE(o.scrFacts->minimum(), 1);
        QCOMPARE(o.scrFacts->maximum(), 20);
        QVERIFY(o.Label12->x() < o.Label13->x());
        QCOMPARE(o.Label12->text(), QStringLiteral("Slower"));
        QCOMPARE(o.Label13->text(), QStringLiteral("Faster"));
    }

    void storedScrollSpeed_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("bar");
        // A stored speed outside 1 to 20, or no number at all, leaves the bar at 5 and the store
        // untouched; an empty store instead gives 2 and writes it. A number in range is rounded
        // half to even, so "7.5" sets the bar to 8 and is written back as "8".
        QTest::newRow("25") << "25" << 5;
        QTest::newRow("0") << "0" << 5;
        QTest::newRow("fast") << "fast" << 5;
        QTest::newRow("21") << "21" << 5;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("20") << "20" << 20;
        QTest::newRow("7.5 rounds to even") << "7.5" << 8;
        QTest::newRow("5") << "5" << 5;
    }
    void storedScrollSpeed() {
        QFETCH(QString, stored);
        QFETCH(int, bar);
        // The value is in the store before the dialog is made and loaded.
        f().set(Setting::ScrollSpeed, stored);
        const auto d = f().loaded();
        QCOMPARE(d->fraOptions()->scrFacts->value(), bar);
        // Written back when it moved the bar, and then as the bar's value.
        QCOMPARE(f().stored(Setting::ScrollSpeed), bar == 5 ? stored : QString::number(bar));
    }

    void storedCheckBoxes_data() {
        QTest::addColumn<Setting>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<QString>("after");
        // Stored 0, 1 and 2 set unchecked, checked and greyed. A number is rounded first, so "1.4"
        // checks the box and is written back as "1", while "0.4" leaves it unchecked and stays
        // stored as it was. Text that is no number leaves the box unchecked and the store as it
        // was.
        QTest::newRow("band off") << Setting::FullScreen << "chkStretch"
                                  << "0" << Qt::Unchecked << "0";
        QTest::newRow("band greyed") << Setting::FullScreen << "chkStretch"
                                     << "2" << Qt::PartiallyChecked << "2";
        QTest::newRow("band no number: stays unchecked") << Setting::FullScreen << "chkStretch"
                                                         << "yes" << Qt::Unchecked << "yes";
        QTest::newRow("band 1.4 rounds to 1") << Setting::FullScreen << "chkStretch"
                                              << "1.4" << Qt::Checked << "1";
        QTest::newRow("random") << Setting::Random << "chkRandom"
                                << "1" << Qt::Checked << "1";
        QTest::newRow("random sounds") << Setting::RandomSounds << "chkSoundsRandom"
                                       << "1" << Qt::Checked << "1";
        QTest::newRow("transitions off") << Setting::TransEffect << "chkDisableTrans"
                                         << "1" << Qt::Checked << "1";
        QTest::newRow("mute") << Setting::Mute << "cboMute"
                              << "1" << Qt::Checked << "1";
        QTest::newRow("mute greyed") << Setting::Mute << "cboMute"
                                     << "2" << Qt::PartiallyChecked << "2";
        QTest::newRow("mute 0.4 rounds to 0 and is not written") << Setting::Mute << "cboMute"
                                                                 << "0.4" << Qt::Unchecked << "0.4";
    }
    void storedCheckBoxes() {
        QFETCH(Setting, key);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(Qt::CheckState, state);
        QFETCH(QString, after);
        f().set(key, stored);
        RecordingMessages messages;
        const auto d = f().loaded();
        QCOMPARE(d->fraOptions()->findChild<QCheckBox*>(name)->checkState(), state);
        QCOMPARE(f().stored(key), after);
        QVERIFY(messages.shown.isEmpty());
    }

    void storedPauseAndColoursAreShownAsTheyAre() {
        // The pause is shown as stored text, "2.9" unrounded. Colours are numbers read as red +
        // green*256 + blue*65536: 255 gives #ff0000, and " 65280 ", spaces and all, is 255*256 and
        // gives #00ff00.
        f().set(Setting::Pause, QStringLiteral("2.9"));
        f().set(Setting::BackColor, QStringLiteral("255"));
        f().set(Setting::TriviaBackColor, QStringLiteral("blue"));
        f().set(Setting::TriviaTextColor, QStringLiteral(" 65280 "));
        const auto d = f().loaded();
        const OptionsPage& o = *d->fraOptions();
        QCOMPARE(o.txtPause->text(), QStringLiteral("2.9"));
        QCOMPARE(colour(o.txtBackColor), QStringLiteral("#ff0000"));
        QCOMPARE(colour(o.txtTriviaBackColor), face()); // no number: the swatch keeps the face
        QCOMPARE(colour(o.txtTriviaTextColor), QStringLiteral("#00ff00"));
        // A colour that is no number stays in the store as it was.
        QCOMPARE(f().stored(Setting::TriviaBackColor), QStringLiteral("blue"));
    }

    void loadFailuresEndInTheReport_data() {
        QTest::addColumn<Setting>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("number");
        // 7 and -1 are no check-box value. 40000 lies above 32767, the largest signed 16-bit
        // number, so it overflows, and the colour and speed rows pass the 32-bit range.
        QTest::newRow("check box 7") << Setting::FullScreen << "7" << failure::InvalidPropertyValue;
        QTest::newRow("check box -1") << Setting::Random << "-1" << failure::InvalidPropertyValue;
        QTest::newRow("check box past 16 bits") << Setting::Mute << "40000" << failure::Overflow;
        QTest::newRow("colour past 32 bits") << Setting::BackColor << "1e12" << failure::Overflow;
        QTest::newRow("speed past 32 bits")
            << Setting::ScrollSpeed << "99999999999" << failure::Overflow;
    }
    void loadFailuresEndInTheReport() {
        QFETCH(Setting, key);
        QFETCH(QString, stored);
        QFETCH(int, number);
        f().set(key, stored);
        RecordingMessages messages;
        // Load is called inside reportOf, so the report that ends it is captured and compared
        // whole, with "Config Load" as the module.
        auto d = f().dialog();
        QCOMPARE(reportOf(messages, [&] { d->Load(); }),
                 errorReportText(QStringLiteral("Config Load"), Failure(number)));
    }

    // Each setting is read at its own step of the load: a bad one ends the load there, after the
    // folders are made and the values before it are stored again, and before those after it.
    void aBadSettingEndsTheLoadAtItsOwnStep_data() {
        QTest::addColumn<Setting>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("foldersMade");
        QTest::addColumn<QString>("speedAfter");
        QTest::addColumn<QString>("bandAfter");
        // The rows show the order of the load. The swatches are read before the data folders are
        // made, and the speed after them. The band is written back before Random is read, so a bad
        // Random or Mute still leaves "2" and "1" stored. A bad speed stays stored as it was.
        QTest::newRow("colour at the swatches")
            << Setting::TriviaBackColor << "1e12" << false << "<absent>"
            << "<absent>";
        QTest::newRow("speed after the folders")
            << Setting::ScrollSpeed << "99999999999" << true << "99999999999"
            << "<absent>";
        QTest::newRow("second check box") << Setting::Random << "7" << true << "2"
                                          << "1";
        QTest::newRow("last check box") << Setting::Mute << "40000" << true << "2"
                                        << "1";
    }
    void aBadSettingEndsTheLoadAtItsOwnStep() {
        QFETCH(Setting, key);
        QFETCH(QString, stored);
        QFETCH(bool, foldersMade);
        QFETCH(QString, speedAfter);
        QFETCH(QString, bandAfter);
        f().set(key, stored);
        RecordingMessages messages;
        auto d = f().dialog();
        QVERIFY(reportOf(messages, [&] {
                    d->Load();
                }).startsWith(QStringLiteral("Error occured in module: Config Load\r\n")));
        QCOMPARE(QFileInfo(f().data + QStringLiteral("/albums")).isDir(), foldersMade);
        QCOMPARE(f().stored(Setting::ScrollSpeed), speedAfter);
        QCOMPARE(f().stored(Setting::FullScreen), bandAfter);
    }

    void helpIsSetUpFirstAndClosedLast() {
        QStringList steps;
        // Whether the dialog's left position has been written yet, read straight from the store.
        const auto positionKept = [this] {
            return f().store
                           ->ReadSetting(QStringLiteral("VANTREL"), QStringLiteral("frmConfig"),
                                         QStringLiteral("left"), {})
                           .isEmpty()
                       ? QStringLiteral("no position")
                       : QStringLiteral("position kept");
        };
        DialogServices services = f().services();
        // Records the band as stored when help is set up: "<absent>" shows help is set up before
        // the load writes the band.
        services.setUpHelp = [&](QWidget* owner) {
            steps << QStringLiteral("set up for ") + DialogFixture::name(owner) +
                         QStringLiteral(", band ") + f().stored(Setting::FullScreen);
        };
        services.closeHelp = [&] {
            // "position kept" and "ended 0" show help is closed after the close stores the
            // position and before the program is ended.
            steps << QStringLiteral("close, ") + positionKept() +
                         QStringLiteral(", ended %1").arg(f().ended);
        };
        auto d = f().dialog(services);
        d->Load();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QCOMPARE(steps, QStringList{QStringLiteral("set up for frmConfig, band <absent>")});
        d->close();
        QCOMPARE(steps, (QStringList{QStringLiteral("set up for frmConfig, band <absent>"),
                                     QStringLiteral("close, position kept, ended 0")}));
        // The close ends the program once, after help was closed.
        QCOMPARE(f().ended, 1);
    }

    void aStoreThatCannotBeWrittenEndsTheLoad() {
        // A folder where the store's file should be: every write fails.
        QVERIFY(QDir().mkpath(f().storePath));
        f().store = std::make_unique<SettingsStore>(f().storePath);
        RecordingMessages messages;
        auto d = f().dialog();
        // The load ends in a report that names the store's file by its path.
        QCOMPARE(reportOf(messages, [&] { d->Load(); }),
                 errorReportText(QStringLiteral("Config Load"), storeFileFailure(f().storePath)));
    }

    void aPositionThatIsNoNumberIsPassedOver() {
        // A left position that is no number is skipped: no message, and the window keeps its fixed
        // width.
        f().store->WriteSetting(QStringLiteral("VANTREL"), QStringLiteral("frmConfig"),
                                QStringLiteral("left"), QStringLiteral("far left"));
        RecordingMessages messages;
        const auto d = f().loaded();
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(d->minimumSize().width(), twipsToPixels(8340, d->logicalDpiX()));
    }

    void theLoadRunsThePagesStepsInItsOrder() {
        QStringList log;
        // The position is in twips, so the finish lines expect it converted to pixels at the
        // dialog's DPI.
        f().store->WriteSetting(QStringLiteral("VANTREL"), QStringLiteral("frmConfig"),
                                QStringLiteral("left"), QStringLiteral("1500"));
        f().store->WriteSetting(QStringLiteral("VANTREL"), QStringLiteral("frmConfig"),
                                QStringLiteral("top"), QStringLiteral("3000"));
        // d is made before look, which reads its position each time a page step runs.
        auto d = f().dialog();
        const auto look = [&] {
            return QStringLiteral("band=%1 at=%2,%3 folders=%4")
                .arg(f().stored(Setting::FullScreen))
                .arg(d->x())
                .arg(d->y())
                .arg(QFileInfo(f().data + QStringLiteral("/albums")).isDir() ? 1 : 0);
        };
        // Both pages are replaced by recorders before Load; the Options page is left as it is.
        d->setPicturesPage(new RecordingPage(QStringLiteral("Pictures"), d->context(), log, look));
        d->setSoundsPage(new RecordingPage(QStringLiteral("Sound Files"), d->context(), log, look));
        // The replacement still answers to the name fraPlayOrder, which the page-visibility checks
        // look for.
        QCOMPARE(d->fraPlayOrder()->objectName(), QStringLiteral("fraPlayOrder"));
        d->Load();
        // Up to the finish steps the window still sits at 0,0; the stored position is applied only
        // before them.
        const QString before = QStringLiteral("at=0,0");
        const QString after = QStringLiteral("at=%1,%2")
                                  .arg(twipsToPixels(1500, d->logicalDpiX()))
                                  .arg(twipsToPixels(3000, d->logicalDpiY()));
        // The load makes the folders before any page step, so folders=1 throughout. It asks
        // Pictures and then Sound Files for their folder lists, writes the band, and asks for the
        // play lists in the other order. It then moves the window to its stored position and
        // finishes Sound Files, then Pictures.
        const QStringList expected{
            QStringLiteral("Pictures folders band=<absent> ") + before +
                QStringLiteral(" folders=1"),
            QStringLiteral("Sound Files folders band=<absent> ") + before +
                QStringLiteral(" folders=1"),
            QStringLiteral("Sound Files play list band=1 ") + before + QStringLiteral(" folders=1"),
            QStringLiteral("Pictures play list band=1 ") + before + QStringLiteral(" folders=1"),
            QStringLiteral("Sound Files finish band=1 ") + after + QStringLiteral(" folders=1"),
            QStringLiteral("Pictures finish band=1 ") + after + QStringLiteral(" folders=1"),
        };
        QCOMPARE(log, expected);
        // After the load the Pictures page is the one set to show.
        QVERIFY(d->fraPlayOrder()->isVisibleTo(d.get()));
        d->Load(); // once only
        QCOMPARE(log.size(), expected.size());
    }

    void aFolderListFailureIsPassedOverButAPlayListFailureIsReported() {
        QStringList log;
        RecordingMessages messages;
        auto d = f().dialog();
        auto* pictures = new RecordingPage(QStringLiteral("Pictures"), d->context(), log,
                                           [] { return QString(); });
        int calls = 0;
        // The first call, from the folder-list step, throws PathNotFound, which is passed over.
        // The second, from the play list, throws PermissionDenied, which ends the load in the
        // report.
        pictures->failIn = [&] {
            if (++calls == 2) { // the play list, after the folders
                throw Failure(failure::PermissionDenied);
            }
            throw Failure(failure::PathNotFound);
        };
        d->setPicturesPage(pictures);
        QCOMPARE(
            reportOf(messages, [&] { d->Load(); }),
            errorReportText(QStringLiteral("Config Load"), Failure(failure::PermissionDenied)));
        QCOMPARE(f().stored(Setting::FullScreen), QStringLiteral("1")); // got past the folders
    }

    void aDataFolderThatCannotBeMadeIsPassedOver() {
        // A plain file stands where a folder would have to be, so the data folder beneath it can
        // never be made.
        QFile plain(f().dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        RecordingMessages messages;
        frmConfig d(*f().store, plain.fileName() + QStringLiteral("/data"), f().services());
        d.Load();
        QVERIFY(messages.shown.isEmpty());
        // The load carries on past the folders and still writes the band.
        QCOMPARE(f().stored(Setting::FullScreen), QStringLiteral("1"));
    }

    void aReadOnlyDataFolderIsPassedOver() {
        QString data;
        // The superuser can write into a folder whatever its permission bits say. So /proc, which
        // refuses new folders even to the superuser, stands in the place of a folder made
        // read-only.
        if (geteuid() == 0) {
            data = QStringLiteral("/proc"); // read-only even for the superuser
        } else {
            QVERIFY(QDir().mkdir(f().data));
            // Read and enter only, no write, so no folder can be made inside.
            QVERIFY(QFile::setPermissions(f().data, QFile::ReadOwner | QFile::ExeOwner));
            data = f().data;
        }
        RecordingMessages messages;
        frmConfig d(*f().store, data, f().services());
        d.Load();
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/albums")));
        // A speed of 2 shows the load went on to the settings after the folders could not be made.
        QCOMPARE(d.fraOptions()->scrFacts->value(), 2);
        QFile::setPermissions(f().data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void checkBoxClicksAreStoredAtOnce() {
        f().set(Setting::FullScreen, QStringLiteral("2"));
        const auto d = shown();
        d->ShowOptionsPage();
        OptionsPage& o = *d->fraOptions();
        QTest::mouseClick(o.chkRandom, Qt::LeftButton);
        QCOMPARE(f().stored(Setting::Random), QStringLiteral("1"));
        QTest::mouseClick(o.chkRandom, Qt::LeftButton);
        QCOMPARE(f().stored(Setting::Random), QStringLiteral("0"));
        // Space toggles the focused box just as a click does, and the change is stored just the
        // same.
        o.cboMute->setFocus();
        QTest::keyClick(o.cboMute, Qt::Key_Space);
        QCOMPARE(f().stored(Setting::Mute), QStringLiteral("1"));
        // A greyed box turns on at a click and never comes back greyed.
        QStringList band;
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(o.chkStretch, Qt::LeftButton);
            band << f().stored(Setting::FullScreen);
        }
        QCOMPARE(band,
                 (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}));
        QTest::mouseClick(o.chkDisableTrans, Qt::LeftButton);
        QTest::mouseClick(o.chkSoundsRandom, Qt::LeftButton);
        QCOMPARE(f().stored(Setting::TransEffect), QStringLiteral("1"));
        QCOMPARE(f().stored(Setting::RandomSounds), QStringLiteral("1"));
    }

    // Starting by itself is the autostart entry's, asked of the services; the minutes are
    // stored at once, and a new time reaches a watcher that runs.
    void startingByItselfAsksItsServices() {
        bool on = true;
        QStringList switched;
        QString problem;
        DialogServices services = f().services();
        // The autostart state lives in the services. idleStartOn reports on, and switchIdleStart
        // changes it only when problem is empty, returning problem as its refusal.
        services.idleStartOn = [&] {
            return on;
        };
        services.switchIdleStart = [&](bool to) {
            switched << (to ? QStringLiteral("on") : QStringLiteral("off"));
            if (problem.isEmpty()) {
                on = to;
            }
            return problem;
        };
        // The minutes sit under "Vantrel" "Start", apart from the dialog's own settings, and the
        // load shows them in the spin box.
        f().store->WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Start"),
                                QStringLiteral("IDLE_MINUTES"), QStringLiteral("25"));
        const auto d = f().dialog(std::move(services));
        d->Load();
        OptionsPage& o = *d->fraOptions();
        // idleStartOn reports on, so the box loads checked.
        QVERIFY(o.chkIdleStart->isChecked());
        QCOMPARE(o.spnIdleMinutes->value(), 25);

        // With the box on, a new time is stored and also passed on as switchIdleStart(true).
        o.spnIdleMinutes->setValue(5);
        QCOMPARE(f().store->ReadSetting(QStringLiteral("Vantrel"), QStringLiteral("Start"),
                                        QStringLiteral("IDLE_MINUTES"), QString()),
                 QStringLiteral("5"));
        QCOMPARE(switched, QStringList{QStringLiteral("on")});
        o.chkIdleStart->click();
        QVERIFY(!o.chkIdleStart->isChecked());
        o.spnIdleMinutes->setValue(6); // stored, but nothing runs to take it
        QCOMPARE(switched, (QStringList{QStringLiteral("on"), QStringLiteral("off")}));

        problem = QStringLiteral("the folder is read-only");
        RecordingMessages messages;
        // This click asks to switch on and switchIdleStart returns the problem. The box therefore
        // stays unchecked, and the message quotes the problem after a fixed prefix.
        o.chkIdleStart->click();
        QVERIFY(!o.chkIdleStart->isChecked()); // the box shows what holds
        QCOMPARE(messages.lastText(),
                 QStringLiteral("Vantrel cannot start by itself: the folder is read-only"));
    }

    // The show's options, in their own small window: each box as stored, each change stored.
    void theShowWindowStoresItsBoxesAtOnce() {
        f().store->WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                                QStringLiteral("BLUR_FILL"), QStringLiteral("1"));
        const auto d = f().loaded();
        d->fraOptions()->cmdShowOptions->click();
        // The window is made as a child of the Options page and found by its name, frmShow.
        auto* window = d->fraOptions()->findChild<QDialog*>(QStringLiteral("frmShow"));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Show"));
        QStringList keys;
        for (const QCheckBox* box : window->findChildren<QCheckBox*>()) {
            keys << box->objectName();
        }
        // The boxes are listed in the order they were made, each named by the key it keeps under
        // "Vantrel" "Show".
        QCOMPARE(keys, QStringList({"NO_REPEATS", "PORTRAIT_PAIRS", "CAPTION", "BLUR_FILL",
                                    "PAN_ZOOM", "SHOW_KEYS"}));
        auto* blur = window->findChild<QCheckBox*>(QStringLiteral("BLUR_FILL"));
        auto* repeats = window->findChild<QCheckBox*>(QStringLiteral("NO_REPEATS"));
        QVERIFY(blur && repeats);
        // BLUR_FILL was stored as 1, so it loads checked; NO_REPEATS has nothing stored and loads
        // unchecked.
        QVERIFY(blur->isChecked());
        QVERIFY(!repeats->isChecked());
        repeats->click();
        blur->click();
        const auto stored = [&](const char* key) {
            return f().store->ReadSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                                          QString::fromLatin1(key), QStringLiteral("<absent>"));
        };
        QCOMPARE(stored("NO_REPEATS"), QStringLiteral("1"));
        QCOMPARE(stored("BLUR_FILL"), QStringLiteral("0"));
        // An untouched box is not written.
        QCOMPARE(stored("SHOW_KEYS"), QStringLiteral("<absent>"));
        window->close();
    }

    void theScrollBarStoresEveryMove() {
        const auto d = shown();
        d->ShowOptionsPage();
        QScrollBar& bar = *d->fraOptions()->scrFacts;
        bar.setFocus();
        // The bar starts at the default 2, so each step below moves it by one. The arrow takes it
        // to 3 and the page step to 4, which shows a page step of 1.
        QTest::keyClick(&bar, Qt::Key_Right);
        QCOMPARE(f().stored(Setting::ScrollSpeed), QStringLiteral("3"));
        bar.triggerAction(QAbstractSlider::SliderPageStepAdd); // a click on the track
        QCOMPARE(f().stored(Setting::ScrollSpeed), QStringLiteral("4"));
        QTest::keyClick(&bar, Qt::Key_End);
        QCOMPARE(f().stored(Setting::ScrollSpeed), QStringLiteral("20"));
        QTest::keyClick(&bar, Qt::Key_Right);
        // At the top of the range another step right leaves the bar at 20.
        QCOMPARE(bar.value(), 20);
        QTest::keyClick(&bar, Qt::Key_Left);
        QCOMPARE(f().stored(Setting::ScrollSpeed), QStringLiteral("19"));
        QTest::keyClick(&bar, Qt::Key_Home);
        QCOMPARE(f().stored(Setting::ScrollSpeed), QStringLiteral("1"));
    }

    void thePauseIsCheckedWhenTheBoxLosesTheFocus_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("refusal"); // -1 none, else the MessageId
        // Empty text and "abc" are refused as no number; 1, 61 and 1.9 are refused as out of
        // range, while 2.5 and 60.9 pass. Leading and trailing spaces and the exponent form "1e1"
        // still read as numbers. 3000 sevens read as a number too large for the range.
        QTest::newRow("empty") << "" << int(MessageId::PauseNotNumber);
        QTest::newRow("abc") << "abc" << int(MessageId::PauseNotNumber);
        QTest::newRow("1") << "1" << int(MessageId::PauseOutOfRange);
        QTest::newRow("61") << "61" << int(MessageId::PauseOutOfRange);
        QTest::newRow("1.9") << "1.9" << int(MessageId::PauseOutOfRange);
        QTest::newRow("2.5") << "2.5" << -1;
        QTest::newRow("60.9") << "60.9" << -1;
        QTest::newRow(" 7 ") << " 7 " << -1;
        QTest::newRow("1e1") << "1e1" << -1;
        QTest::newRow("very long") << QString(3000, u'7') << int(MessageId::PauseOutOfRange);
    }
    void thePauseIsCheckedWhenTheBoxLosesTheFocus() {
        QFETCH(QString, typed);
        QFETCH(int, refusal);
        RecordingMessages messages;
        const auto d = shown();
        d->ShowOptionsPage();
        QLineEdit& pause = *d->fraOptions()->txtPause;
        pause.setFocus();
        QTRY_VERIFY(pause.hasFocus());
        pause.selectAll();
        // Short input is typed key by key after Delete clears the selection; the 3000-character
        // row is set at once instead of as 3000 key events.
        if (typed.size() < 20) {
            QTest::keyClick(&pause, Qt::Key_Delete);
            QTest::keyClicks(&pause, typed);
        } else {
            pause.setText(typed);
        }
        // Tab takes the focus away, which is when the check runs.
        QTest::keyClick(&pause, Qt::Key_Tab);
        // Accepted text is stored exactly as typed, spaces included, and the focus moves on.
        if (refusal < 0) {
            QVERIFY(messages.shown.isEmpty());
            QCOMPARE(f().stored(Setting::Pause), typed);
            QVERIFY(!pause.hasFocus());
            return;
        }
        // Refused text gives exactly one message, puts "2" back, takes the focus back into the box
        // and stores nothing.
        QCOMPARE(messages.shown, QList<MessageBox>{message(MessageId(refusal))});
        QCOMPARE(pause.text(), QStringLiteral("2"));
        QTRY_VERIFY(pause.hasFocus());
        QCOMPARE(f().stored(Setting::Pause), QStringLiteral("<absent>"));
        // The "2" put back is stored at the next leaving.
        d->fraOptions()->cboMute->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f().stored(Setting::Pause), QStringLiteral("2"));
        QCOMPARE(messages.shown.size(), 1);
    }

    void pressingAToolbarButtonChecksThePauseFirst() {
        RecordingMessages messages;
        const auto d = shown();
        d->ShowOptionsPage();
        QLineEdit& pause = *d->fraOptions()->txtPause;
        pause.setFocus();
        QTRY_VERIFY(pause.hasFocus());
        pause.setText(QStringLiteral("12"));
        // A click on a tool button does not take the focus, so the pause is checked and stored by
        // the press itself before Exit ends the program.
        QTest::mouseClick(d->cmdExit, Qt::LeftButton);
        QCOMPARE(f().stored(Setting::Pause), QStringLiteral("12"));
        QCOMPARE(f().ended, 1);
    }

    void colourButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<Setting>("key");
        QTest::addColumn<QString>("before");
        QTest::newRow("background") << "cmdChangeBackColor"
                                    << "txtBackColor" << Setting::BackColor << "#000000";
        QTest::newRow("band background")
            << "cmdTriviaBackColor"
            << "txtTriviaBackColor" << Setting::TriviaBackColor << "#000000";
        QTest::newRow("band text") << "cmdTriviaTextColor"
                                   << "txtTriviaTextColor" << Setting::TriviaTextColor << "#ffffff";
    }
    void colourButtons() {
        QFETCH(QString, button);
        QFETCH(QString, swatch);
        QFETCH(Setting, key);
        QFETCH(QString, before);
        const auto d = shown();
        d->ShowOptionsPage();
        auto* press = d->fraOptions()->findChild<QPushButton*>(button);
        const auto* sample = d->fraOptions()->findChild<QLabel*>(swatch);

        QColor opened;
        answerColourDialog([&](QColorDialog& dialog) {
            opened = dialog.currentColor();
            // The colour dialog is owned by the settings window, not by the Options page.
            QCOMPARE(dialog.parentWidget(), d.get());
            dialog.reject();
        });
        QTest::mouseClick(press, Qt::LeftButton);
        QCOMPARE(opened, QColor(Qt::black)); // it opens on black, whatever the swatch shows
        QCOMPARE(colour(sample), before);    // a cancel changes nothing
        QCOMPARE(f().stored(key), QStringLiteral("<absent>"));

        answerColourDialog([](QColorDialog& dialog) {
            dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
            dialog.accept();
        });
        QTest::mouseClick(press, Qt::LeftButton);
        QCOMPARE(colour(sample), QStringLiteral("#123456"));
        // Stored as red + green*256 + blue*65536: 18 + 13312 + 5636096 gives "5649426".
        QCOMPARE(f().stored(key), QString::number(0x12 + 0x34 * 256 + 0x56 * 65536));

        // An OK with no change chooses black, stored as 0.
        answerColourDialog([](QColorDialog& dialog) { dialog.accept(); });
        QTest::mouseClick(press, Qt::LeftButton);
        QCOMPARE(colour(sample), QStringLiteral("#000000")); // OK without a change: black
        QCOMPARE(f().stored(key), QStringLiteral("0"));
    }

    void aColourThatCannotBeStoredIsReported_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("operation");
        // Each button reports under its own operation name.
        QTest::newRow("background") << "cmdChangeBackColor"
                                    << "Change Back Color";
        QTest::newRow("band background") << "cmdTriviaBackColor"
                                         << "Trivia";
        QTest::newRow("band text") << "cmdTriviaTextColor"
                                   << "Trivia Color";
    }
    void aColourThatCannotBeStoredIsReported() {
        QFETCH(QString, button);
        QFETCH(QString, operation);
        const auto d = shown();
        d->ShowOptionsPage();
        // The store's file turns into a folder while the dialog is open.
        QVERIFY(QFile::remove(f().storePath));
        QVERIFY(QDir().mkpath(f().storePath));
        RecordingMessages messages;
        answerColourDialog([](QColorDialog& dialog) { dialog.accept(); });
        // The press tries to store the chosen black, the write fails on the folder, and the report
        // names the store's file.
        const QString report = reportOf(messages, [&] {
            QTest::mouseClick(d->fraOptions()->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        QCOMPARE(report, errorReportText(operation, storeFileFailure(f().storePath)));
    }

    void closingStoresOnlyThePosition() {
        f().set(Setting::Pause, QStringLiteral("9"));
        const auto d = shown();
        const QMap<QString, QString> before = f().everything();
        // Moved to 1500 and 3000 twips, so the stored left and top come back as those same
        // numbers.
        d->move(twipsToPixels(1500, d->logicalDpiX()), twipsToPixels(3000, d->logicalDpiY()));
        // Spied before the press, so the count is of this close only.
        QSignalSpy stop(&d->context().objSoundMan, &clsSoundManager::SoundFinished);
        QTest::mouseClick(d->cmdExit, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(stop.size(), 1);
        QCOMPARE(f().ended, 1);
        QMap<QString, QString> after = f().everything();
        const QRect frame = d->frameGeometry();
        // Each position value is taken out, so what is left must match the store before the close:
        // nothing else, the pause included, is written.
        QCOMPARE(after.take(QStringLiteral("vantrel/frmconfig/left")), QStringLiteral("1500"));
        QCOMPARE(after.take(QStringLiteral("vantrel/frmconfig/top")), QStringLiteral("3000"));
        // Width and height come from the frame geometry, converted back to twips.
        QCOMPARE(after.take(QStringLiteral("vantrel/frmconfig/width")),
                 QString::number(pixelsToTwips(frame.width(), d->logicalDpiX())));
        QCOMPARE(after.take(QStringLiteral("vantrel/frmconfig/height")),
                 QString::number(pixelsToTwips(frame.height(), d->logicalDpiY())));
        QCOMPARE(after, before);

        // The next opening stands where this one was left.
        const auto again = f().loaded();
        // On the next load the stored left and top place the frame's top-left corner.
        QCOMPARE(again->pos(), frame.topLeft());
    }

    void theFirstOpeningIsCentred() {
        const auto d = f().loaded();
        const QRect screen = d->screen()->availableGeometry();
        // Within 1 pixel, since halving an odd width or height cannot land on a whole pixel.
        QVERIFY(qAbs(d->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(d->geometry().center().y() - screen.center().y()) <= 1);
    }

    void aboutSupportAddOnsAndHelpAskTheirServices() {
        const auto d = shown();
        QTest::mouseClick(d->cmdAbout, Qt::LeftButton);
        QTest::mouseClick(d->cmdSupport, Qt::LeftButton);
        QTest::mouseClick(d->cmdDownload, Qt::LeftButton);
        d->ShowOptionsPage();
        // F1 on a control of the page asks the help service, with the dialog as owner rather than
        // the control.
        QTest::keyClick(d->fraOptions()->chkRandom, Qt::Key_F1);
        // Each service is called with the dialog, named frmConfig, as owner, in the order pressed;
        // none of them ends the program.
        QCOMPARE(f().calls, (QStringList{QStringLiteral("about frmConfig"),
                                         QStringLiteral("web %1 frmConfig").arg(webpage::Support),
                                         QStringLiteral("web %1 frmConfig").arg(webpage::AddOns),
                                         QStringLiteral("help frmConfig")}));
        QCOMPARE(f().ended, 0);
    }

    void withoutServicesTheButtonsDoNothing() {
        RecordingMessages messages;
        // Only endProgram is set, so a button whose service is empty does nothing and shows no
        // message.
        DialogServices none;
        none.endProgram = [this] {
            ++f().ended;
        };
        auto d = f().dialog(none);
        d->Load();
        for (QToolButton* b : {d->cmdAbout, d->cmdSupport, d->cmdDownload}) {
            b->click();
        }
        QVERIFY(messages.shown.isEmpty());
    }

    // The saver itself comes from the start-up, which ends the program when it closes.
    void previewStopsTheSoundHidesTheDialogAndRunsTheSaver() {
        DialogServices services = f().services();
        bool hiddenWhenRun = false;
        int runs = 0;
        std::unique_ptr<frmConfig> d;
        // Reads d when called, after d is assigned below, so the hook sees whether the dialog was
        // hidden first.
        services.runSaver = [&] {
            ++runs;
            hiddenWhenRun = !d->isVisible();
        };
        d = f().dialog(services);
        d->Load();
        d->show();
        QSignalSpy stop(&d->context().objSoundMan, &clsSoundManager::SoundFinished);
        QTest::mouseClick(d->cmdPreview, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QVERIFY(hiddenWhenRun);
        // The sound stops once, the dialog stays hidden after the run, and the dialog itself ends
        // nothing.
        QCOMPARE(stop.size(), 1);
        QVERIFY(!d->isVisible());
        QCOMPARE(f().ended, 0);
    }

    void aFailingPreviewIsReported() {
        RecordingMessages messages;
        DialogServices services = f().services();
        services.runSaver = [] {
            throw Failure(failure::OutOfMemory);
        };
        auto d = f().dialog(services);
        d->Load();
        d->show();
        // The failure is reported under "Preview" after the dialog was already hidden, and the
        // program is not ended.
        QCOMPARE(reportOf(messages, [&] { d->cmdPreview->click(); }),
                 errorReportText(QStringLiteral("Preview"), Failure(failure::OutOfMemory)));
        QVERIFY(!d->isVisible());
        QCOMPARE(f().ended, 0);
    }

    void aFailedAddOnsPageIsReportedAndAFailedSupportPageIsNot() {
        RecordingMessages messages;
        DialogServices services = f().services();
        services.openWebPage = [](QWidget*, int) {
            throw Failure(failure::FileNotFound);
        };
        auto d = f().dialog(services);
        d->Load();
        // The same failing openWebPage is passed over for Support but reported under "Download"
        // for Add Ons.
        d->cmdSupport->click();
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(reportOf(messages, [&] { d->cmdDownload->click(); }),
                 errorReportText(QStringLiteral("Download"), Failure(failure::FileNotFound)));
    }
};

QTEST_MAIN(TestFrmConfig)
#include "tst_frmConfig.moc"
