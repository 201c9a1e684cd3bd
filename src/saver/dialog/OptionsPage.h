#pragma once

#include "dialog/DialogPage.h"
#include "storage/Settings.h"

#include <QPushButton>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QStyle;

namespace vantrel {

struct DialogColours;

/// A push button whose caption wraps onto more lines when it is wider than the button.
class WrappingButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The Options page: the quotes and facts band and its speed, transitions, the pause, mute, the
/// two orders and the three colours. Every change is stored the moment it is made.
class OptionsPage : public DialogPage {
    Q_OBJECT

public:
    explicit OptionsPage(DialogContext& context, QWidget* parent = nullptr);

    /// Shows the colours read at load; a colour that was not read keeps the face colour.
    void showColours(const DialogColours& colours);
    /// Reads and shows the scroll speed, the pause and the check boxes, one after another. A
    /// value that differs from its control's initial state is stored again at once, as a change
    /// by the user would be; a failure to read or store one is thrown to the load.
    void showOptions();

    /// Offers starting the saver by itself after the stored minutes of inactivity: `on` tells
    /// whether it does, `switchTo` turns it on (again, for a new time) or off and returns what
    /// went wrong, empty when all went well. Without them the controls show and do nothing.
    void offerIdleStart(std::function<bool()> on, std::function<QString(bool)> switchTo);

    /// The colour a swatch shows.
    static QColor swatchColour(const QLabel* swatch);

    QCheckBox* chkStretch = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QScrollBar* scrFacts = nullptr;
    QCheckBox* chkDisableTrans = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* txtPause = nullptr;
    QCheckBox* cboMute = nullptr;
    QCheckBox* chkRandom = nullptr;
    QCheckBox* chkSoundsRandom = nullptr;
    QWidget* Line9 = nullptr;
    QLabel* txtBackColor = nullptr;
    QPushButton* cmdChangeBackColor = nullptr;
    QLabel* txtTriviaBackColor = nullptr;
    QPushButton* cmdTriviaBackColor = nullptr;
    QLabel* txtTriviaTextColor = nullptr;
    QPushButton* cmdTriviaTextColor = nullptr;
    QCheckBox* chkIdleStart = nullptr;
    QSpinBox* spnIdleMinutes = nullptr;
    QLabel* lblIdleMinutes = nullptr;
    QPushButton* cmdShowOptions = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CheckKey {
        QCheckBox* box;
        Setting key;
    };

    void buildBandControls();
    void buildOrderControls();
    void buildColourControls();
    void buildIdleStartControls();
    void switchIdleStart(bool on);
    QCheckBox* checkBox(const char* name, const QString& caption, QRect place,
                        const QString& toolTip = {});
    QLabel* label(const char* name, const QString& caption, QRect place);
    QLabel* swatch(const char* name, QRect place);
    QPushButton* colourButton(const char* name, const QString& caption, QRect place);
    void connectStoring();
    void storeCheck(const CheckKey& check);
    void checkClicked(const CheckKey& check);
    void scrFactsChange(int value);
    void txtPauseLostFocus();
    void chooseColour(QLabel* swatch, Setting key, const QString& operation);

    std::vector<CheckKey> m_checks;
    std::function<bool()> m_idleStartOn;
    std::function<QString(bool)> m_switchIdleStart;
    QStyle* m_boxOnTheRight = nullptr; ///< the check boxes' look: box right, caption left
};

} // namespace vantrel
