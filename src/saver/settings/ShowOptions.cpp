/*
 * Builds the Show window from a fixed table of option keys and captions. Each box starts from the
 * stored value and writes 1 or 0 to the store's Show section as soon as it is toggled.
 */
#include "settings/ShowOptions.h"

#include "storage/Failure.h"
#include "storage/SaverSettings.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace vantrel {

const std::vector<ShowOptionBox>& showOptionBoxes() {
    static const std::vector<ShowOptionBox> boxes{
        {"NO_REPEATS", "In random order, show every picture once before any again"},
        {"PORTRAIT_PAIRS", "Show two upright pictures side by side on a wide screen"},
        {"CAPTION", "Write the album and the date taken in a corner of each picture"},
        {"BLUR_FILL", "Fill beside a picture with a blurred copy of it"},
        {"PAN_ZOOM", "Move slowly over each picture while it stands"},
        {"SHOW_KEYS", "Left and Right show the previous and next picture, Space pauses"},
    };
    return boxes;
}

ShowOptionsWindow::ShowOptionsWindow(SettingsStore& store, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmShow"));
    setWindowTitle(QStringLiteral("Show"));
    auto* layout = new QVBoxLayout(this);
    for (const ShowOptionBox& option : showOptionBoxes()) {
        auto* box = new QCheckBox(QString::fromUtf8(option.caption), this);
        // The key doubles as the box's object name.
        box->setObjectName(QString::fromLatin1(option.key));
        box->setChecked(showOption(store, option.key));
        // The store is held by reference, so it must outlive the window; the key points into the
        // static table, which lives as long as the program.
        connect(box, &QCheckBox::toggled, this, [&store, key = option.key](bool on) {
            try {
                store.WriteSetting(QStringLiteral("Vantrel"), QStringLiteral("Show"),
                                   QString::fromLatin1(key),
                                   on ? QStringLiteral("1") : QStringLiteral("0"));
            } catch (const Failure&) {
                // As the page's own boxes: a store that cannot be written is passed over.
            }
        });
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close rejects, and the window only closes, because each box has already written its value
    // when it was toggled.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

} // namespace vantrel
