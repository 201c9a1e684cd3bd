/*
 * Builds the Options page of the settings dialog and keeps its controls and the settings store in
 * step. The constructor places each control at twip positions, then connectStoring ties the five
 * option check boxes, the scroll bar and the colour buttons to writes of their keys, so a user's
 * change is stored at once. showColours and showOptions run the other way: they put stored values
 * into the controls and write a changed value back. The idle-start check box acts only once
 * offerIdleStart has handed over its two functions.
 */
#include "dialog/OptionsPage.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "dialog/FocusFrame.h"
#include "dialog/PauseCheck.h"
#include "dialog/ShowOptions.h"
#include "dialog/clsCommonDialog.h"
#include "idle/IdleStart.h"
#include "storage/SaverSettings.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vantrel {

namespace {

const QString kArial = QStringLiteral("Arial");
const QString kSansSerif = QStringLiteral("MS Sans Serif");

/// The scroll bar's place before the load shows the stored speed.
constexpr int kInitialScrollSpeed = 5;

// A check box's value as the store keeps it: 0 unchecked, 1 checked, 2 greyed.
int storedValue(Qt::CheckState state) {
    // Example: a greyed box is stored as 2, an unchecked one as 0.
    switch (state) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        break;
    }
    return 2;
}

// Any value other than 1 or 2, such as 7 or -1, reads as unchecked.
Qt::CheckState checkState(int storedValue) {
    return storedValue == 1 ? Qt::Checked : storedValue == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// The colour shows only because swatch() turns on the label's background fill.
void paintSwatch(QLabel* swatch, const QColor& colour) {
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
}

/// Check boxes with their box at the right edge and their caption from the left edge.
class BoxOnTheRight : public QProxyStyle {
public:
    // The indicator keeps the base style's size but is moved so its right edge meets the
    // control's. The caption takes what lies left of it, less the style's label gap. Example: a
    // control 200 pixels wide from x 0, with a 13-pixel indicator and a 4-pixel gap, puts the
    // indicator at 187 to 199 and the caption at 0 to 182.
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        const QRect whole = option->rect;
        QRect box = QProxyStyle::subElementRect(SE_CheckBoxIndicator, option, widget);
        box.moveRight(whole.right());
        switch (element) {
        case SE_CheckBoxIndicator:
            return box;
        case SE_CheckBoxContents:
        case SE_CheckBoxFocusRect: {
            const int gap = pixelMetric(PM_CheckBoxLabelSpacing, option, widget);
            return QRect(whole.left(), whole.top(), box.left() - gap - whole.left(),
                         whole.height());
        }
        // Clicks anywhere on the control, caption or box, toggle it.
        case SE_CheckBoxClickRect:
            return whole;
        default:
            return QProxyStyle::subElementRect(element, option, widget);
        }
    }

    // The base style places the parts itself, so they are drawn here where they now lie.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // Other elements, and options that are not button options, go to the base style unchanged.
        if (element != CE_CheckBox || !button) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // A copy, so the caller's option keeps its own rect while each part gets its new place.
        QStyleOptionButton part = *button;
        part.rect = subElementRect(SE_CheckBoxIndicator, button, widget);
        drawPrimitive(PE_IndicatorCheckBox, &part, painter, widget);
        part.rect = subElementRect(SE_CheckBoxContents, button, widget);
        drawControl(CE_CheckBoxLabel, &part, painter, widget);
        if (button->state & State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Only the common QStyleOption part is copied, since a focus rect option has no button
            // fields.
            focus.QStyleOption::operator=(*button);
            focus.rect = subElementRect(SE_CheckBoxFocusRect, button, widget);
            drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

/// Runs a store that belongs to no handler of its own: a failure in it is passed over.
template <class Step> void passOver(Step&& step) {
    // Only Failure is caught; any other exception still leaves through the caller.
    try {
        step();
    } catch (const Failure&) {
    }
}

} // namespace

// The base style draws the button with its text cleared. The caption is then drawn by hand,
// word-wrapped and centred in the contents area, because a push button's own label does not wrap.
// A disabled button's text takes the palette's Dark colour.
void WrappingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect textArea = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::Dark));
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}

// The build steps must come before connectStoring, which connects to the controls they create and
// fills m_checks.
OptionsPage::OptionsPage(DialogContext& context, QWidget* parent)
    : DialogPage(QStringLiteral("Options"), context, parent) {
    setObjectName(QStringLiteral("fraOptions"));
    buildBandControls();
    buildOrderControls();
    buildColourControls();
    buildIdleStartControls();
    connectStoring();
}

void OptionsPage::buildBandControls() {
    chkStretch = checkBox("chkStretch", QStringLiteral("Show Quotes && Facts"),
                          twipsRect(*this, 120, 345, 2100, 240));
    Label11 = label("Label11", QStringLiteral("Set scroll speed of Facts:"),
                    twipsRect(*this, 150, 735, 2160, 240));
    Label12 = label("Label12", QStringLiteral("Slower"), {twipsPoint(*this, 165, 1020), QSize()});
    Label13 = label("Label13", QStringLiteral("Faster"), {twipsPoint(*this, 2100, 1020), QSize()});
    scrFacts = new QScrollBar(Qt::Horizontal, this);
    scrFacts->setObjectName(QStringLiteral("scrFacts"));
    FocusFrame::add(scrFacts);
    scrFacts->setFont(dialogFont(kArial));
    // Scroll speeds run from 1 to 20.
    scrFacts->setRange(1, 20);
    scrFacts->setSingleStep(1);
    scrFacts->setPageStep(1); // a click on the track moves it by one, too
    // This is set before valueChanged is connected, so the start value is never written to the
    // store.
    scrFacts->setValue(kInitialScrollSpeed);
    // Like the other controls it takes the focus, and then its arrow keys go the arrows' way.
    scrFacts->setFocusPolicy(Qt::StrongFocus);
    scrFacts->setInvertedControls(false);
    scrFacts->setGeometry(twipsRect(*this, 150, 1275, 2490, 240));
    chkDisableTrans =
        checkBox("chkDisableTrans", QStringLiteral("Disable Transition Effects"),
                 twipsRect(*this, 120, 1755, 2550, 240),
                 QStringLiteral("Disable the transitional effects between pictures."));
}

void OptionsPage::buildOrderControls() {
    Label6 = label("Label6", QStringLiteral("Seconds to pause (2 - 60):"),
                   twipsRect(*this, 135, 2130, 2160, 240));
    Label6->setToolTip(
        QStringLiteral("Number of seconds to pause between the switching to the next picture."));
    txtPause = new QLineEdit(this);
    txtPause->setObjectName(QStringLiteral("txtPause"));
    txtPause->setFont(dialogFont(kSansSerif));
    txtPause->setGeometry(twipsRect(*this, 2280, 2100, 615, 345));
    // The page's eventFilter checks the pause when this box loses the focus.
    txtPause->installEventFilter(this);
    cboMute =
        checkBox("cboMute", QStringLiteral("Mute Sounds"), twipsRect(*this, 120, 2535, 1575, 255),
                 QStringLiteral("Mute the sounds when the screen saver is running."));
    cboMute->setFont(dialogFont(kSansSerif));
    chkRandom = checkBox("chkRandom", QStringLiteral("Display Pictures in Random order"),
                         twipsRect(*this, 120, 2835, 2835, 375),
                         QStringLiteral("Play the photos in order added or randomly."));
    chkSoundsRandom = checkBox("chkSoundsRandom", QStringLiteral("Play Sounds in Random order"),
                               twipsRect(*this, 120, 3210, 2835, 375),
                               QStringLiteral("Play sound files in random order"));
}

void OptionsPage::buildColourControls() {
    Line9 = new QWidget(this);
    Line9->setObjectName(QStringLiteral("Line9"));
    Line9->setAutoFillBackground(true);
    QPalette line = Line9->palette();
    line.setColor(QPalette::Window, line.color(QPalette::Dark));
    Line9->setPalette(line);
    // The line is a zero-width span in twips. It is drawn three pixels wide, starting one pixel to
    // its left so it is centred on the span.
    const QRect span = twipsRect(*this, 3360, 195, 0, 5415 - 195);
    Line9->setGeometry(span.left() - 1, span.top(), 3, span.height());

    txtBackColor = swatch("txtBackColor", twipsRect(*this, 3660, 420, 1065, 540));
    cmdChangeBackColor =
        colourButton("cmdChangeBackColor", QStringLiteral("Choose Screen Saver Background Color"),
                     twipsRect(*this, 4935, 420, 2280, 540));
    txtTriviaBackColor = swatch("txtTriviaBackColor", twipsRect(*this, 3660, 1200, 1065, 540));
    cmdTriviaBackColor = colourButton("cmdTriviaBackColor",
                                      QStringLiteral("Choose Quotes && Facts Background Color"),
                                      twipsRect(*this, 4935, 1200, 2280, 540));
    txtTriviaTextColor = swatch("txtTriviaTextColor", twipsRect(*this, 3660, 1965, 1065, 540));
    cmdTriviaTextColor =
        colourButton("cmdTriviaTextColor", QStringLiteral("Choose Quotes && Facts Text Color"),
                     twipsRect(*this, 4950, 1965, 2280, 540));
}

// Below the colours: starting by itself, which the session's autostart entry holds.
void OptionsPage::buildIdleStartControls() {
    chkIdleStart = checkBox("chkIdleStart", QStringLiteral("Start Vantrel after"),
                            twipsRect(*this, 3660, 2880, 1860, 255),
                            QStringLiteral("Start the screen saver by itself when the computer "
                                           "has not been used for this many minutes."));
    spnIdleMinutes = new QSpinBox(this);
    spnIdleMinutes->setObjectName(QStringLiteral("spnIdleMinutes"));
    spnIdleMinutes->setFont(dialogFont(kArial));
    spnIdleMinutes->setRange(1, kMostIdleMinutes);
    // This is set before valueChanged is connected below, so showing the stored minutes stores
    // nothing back.
    spnIdleMinutes->setValue(storedIdleMinutes(m_context.store));
    spnIdleMinutes->setGeometry(twipsRect(*this, 5580, 2835, 795, 345));
    lblIdleMinutes = label("lblIdleMinutes", QStringLiteral("minutes of inactivity"),
                           twipsRect(*this, 3660, 3255, 3000, 240));
    connect(chkIdleStart, &QCheckBox::clicked, this, &OptionsPage::switchIdleStart);
    cmdShowOptions = colourButton("cmdShowOptions", QStringLiteral("Show Options..."),
                                  twipsRect(*this, 3660, 3720, 2280, 375));
    connect(cmdShowOptions, &QPushButton::clicked, this, [this] {
        // Each click makes a new window, which deletes itself on close. Window modality blocks the
        // dialog while it is open.
        auto* window = new ShowOptionsWindow(m_context.store, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::WindowModal);
        window->show();
    });
    connect(spnIdleMinutes, &QSpinBox::valueChanged, this, [this](int minutes) {
        // A failure to store the minutes is passed over, and the watcher is still restarted when
        // the box is on.
        passOver([&] { storeIdleMinutes(m_context.store, minutes); });
        if (chkIdleStart->isChecked()) {
            switchIdleStart(true); // the watcher takes the new time
        }
    });
}

// Until this is called, the idle-start box reads unchecked and its clicks do nothing. Afterwards
// the box shows what `on` reports.
void OptionsPage::offerIdleStart(std::function<bool()> on, std::function<QString(bool)> switchTo) {
    m_idleStartOn = std::move(on);
    m_switchIdleStart = std::move(switchTo);
    chkIdleStart->setChecked(m_idleStartOn && m_idleStartOn());
}

void OptionsPage::switchIdleStart(bool on) {
    if (!m_switchIdleStart) {
        return;
    }
    // An empty answer means the switch went well; any other text is shown to the user.
    const QString problem = m_switchIdleStart(on);
    if (!problem.isEmpty()) {
        const QString what = on ? QStringLiteral("Vantrel cannot start by itself: ")
                                : QStringLiteral("Vantrel cannot stop starting by itself: ");
        showMessage({what + problem, kProgramTitle, Buttons::Ok, Icon::Exclamation});
    }
    // The box follows what the watcher reports afterwards, not what was asked, so a switch that
    // failed shows the state that actually holds.
    chkIdleStart->setChecked(m_idleStartOn && m_idleStartOn());
}

QCheckBox* OptionsPage::checkBox(const char* name, const QString& caption, QRect place,
                                 const QString& toolTip) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(dialogFont(kArial));
    // One proxy style is shared by every check box. It is made for the first box and parented to
    // the page, so it is deleted with the page.
    if (!m_boxOnTheRight) {
        m_boxOnTheRight = new BoxOnTheRight;
        m_boxOnTheRight->setParent(this);
    }
    box->setStyle(m_boxOnTheRight);
    box->setGeometry(place);
    box->setToolTip(toolTip);
    return box;
}

QLabel* OptionsPage::label(const char* name, const QString& caption, QRect place) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(dialogFont(kArial));
    // An empty size means only a place was given, so the label takes the size of its caption.
    if (place.size().isEmpty()) {
        l->adjustSize();
        l->move(place.topLeft());
    } else {
        l->setGeometry(place);
    }
    return l;
}

QLabel* OptionsPage::swatch(const char* name, QRect place) {
    auto* s = new QLabel(this);
    s->setObjectName(QString::fromLatin1(name));
    s->setFont(dialogFont(kArial, true));
    s->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    s->setAutoFillBackground(true);
    s->setGeometry(place);
    return s;
}

QPushButton* OptionsPage::colourButton(const char* name, const QString& caption, QRect place) {
    auto* button = new WrappingButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(dialogFont(kSansSerif));
    button->setGeometry(place);
    return button;
}

void OptionsPage::connectStoring() {
    // The order of these five entries matters, because showOptions reaches them by index.
    m_checks = {{chkStretch, Setting::FullScreen},
                {chkDisableTrans, Setting::TransEffect},
                {cboMute, Setting::Mute},
                {chkRandom, Setting::Random},
                {chkSoundsRandom, Setting::RandomSounds}};
    for (const CheckKey& check : m_checks) {
        // `check` is captured by value, so each lambda keeps its own box and key.
        connect(check.box, &QCheckBox::clicked, this, [this, check] { checkClicked(check); });
    }
    connect(scrFacts, &QScrollBar::valueChanged, this, &OptionsPage::scrFactsChange);
    connect(cmdChangeBackColor, &QPushButton::clicked, this, [this] {
        chooseColour(txtBackColor, Setting::BackColor, QStringLiteral("Change Back Color"));
    });
    connect(cmdTriviaBackColor, &QPushButton::clicked, this, [this] {
        chooseColour(txtTriviaBackColor, Setting::TriviaBackColor, QStringLiteral("Trivia"));
    });
    connect(cmdTriviaTextColor, &QPushButton::clicked, this, [this] {
        chooseColour(txtTriviaTextColor, Setting::TriviaTextColor, QStringLiteral("Trivia Color"));
    });
}

void OptionsPage::showColours(const DialogColours& colours) {
    // A colour missing from `colours` leaves its swatch as it was.
    const auto show = [](QLabel* swatch, const std::optional<StoredColour>& colour) {
        if (colour) {
            paintSwatch(swatch, colourOfRef(colour->value));
        }
    };
    show(txtBackColor, colours.backColor);
    show(txtTriviaBackColor, colours.triviaBackColor);
    show(txtTriviaTextColor, colours.triviaTextColor);
}

void OptionsPage::showOptions() {
    const SettingsStore& store = m_context.store;
    const int speed = readDialogScrollSpeed(store);
    // When the stored speed equals the bar's place, for example the initial 5, nothing is set or
    // written.
    if (speed != scrFacts->value()) {
        // The signal blocker keeps scrFactsChange from also storing the speed. The direct write
        // below is not passed over, so a failure there leaves by the exception.
        const QSignalBlocker quiet(scrFacts);
        scrFacts->setValue(speed);
        m_context.store.write(Setting::ScrollSpeed, QString::number(speed));
    }
    txtPause->setText(readDialogPause(store));
    // The load order of the check boxes: FULLSCREEN, RANDOM, RANDOM_SOUNDS, TRANS_EFFECT, MUTE.
    // Each is read only once the one before it has been shown and stored again.
    for (const std::size_t i : {0u, 3u, 4u, 1u, 2u}) {
        // i picks from m_checks: 0 is chkStretch, 3 chkRandom, 4 chkSoundsRandom, 1
        // chkDisableTrans, 2 cboMute. A missing value, or one equal to the box's state, changes
        // nothing. A different one is shown and written back, outside passOver.
        const std::optional<int> state = readCheckState(store, m_checks[i].key);
        if (state && checkState(*state) != m_checks[i].box->checkState()) {
            m_checks[i].box->setCheckState(checkState(*state));
            storeCheck(m_checks[i]);
        }
    }
}

void OptionsPage::storeCheck(const CheckKey& check) {
    // The check state is written as its number, so a greyed box is stored as "2".
    m_context.store.write(check.key, QString::number(storedValue(check.box->checkState())));
}

void OptionsPage::checkClicked(const CheckKey& check) {
    check.box->setTristate(false); // a greyed box, once clicked, is only ever on or off
    // clicked fires after the box has changed, so the state written is the one the click left.
    passOver([&] { storeCheck(check); });
}

void OptionsPage::scrFactsChange(int value) {
    // Every change of the bar, from arrows, track, drag or keys, writes the new speed.
    passOver([&] { m_context.store.write(Setting::ScrollSpeed, QString::number(value)); });
}

bool OptionsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPause && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking over is no leaving of the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            txtPauseLostFocus();
        }
    }
    // The event is always passed on, so the box still loses its focus normally.
    return DialogPage::eventFilter(watched, event);
}

void OptionsPage::txtPauseLostFocus() {
    underHandler(QStringLiteral("Pause"), [this] {
        // For a refused pause, the message is shown, the focus goes back to the box,
        // kPauseAfterRefusal replaces the text and nothing is stored.
        if (const auto refusal = pauseMessage(checkPause(txtPause->text()))) {
            showMessage(message(*refusal));
            txtPause->setFocus(Qt::OtherFocusReason);
            txtPause->setText(kPauseAfterRefusal);
            return;
        }
        // The text is stored as typed once checkPause accepts it.
        m_context.store.write(Setting::Pause, txtPause->text());
    });
}

// Reads back the colour that paintSwatch put into the label's palette.
QColor OptionsPage::swatchColour(const QLabel* swatch) {
    return swatch->palette().color(QPalette::Window);
}

void OptionsPage::chooseColour(QLabel* swatch, Setting key, const QString& operation) {
    underHandler(operation, [&] {
        // The colour chooser is owned by the page's top-level window.
        clsCommonDialog chooser(window());
        const std::optional<QColor> colour = chooser.ChooseColor();
        if (!colour) {
            return; // cancelled: the colour stays as it was
        }
        paintSwatch(swatch, *colour);
        // The colour is stored as the number colorRef gives, which showColours turns back into a
        // colour with colourOfRef.
        m_context.store.write(key, QString::number(colorRef(*colour)));
    });
}

} // namespace vantrel
