/*
 * Builds the Show window as a column of check boxes, one for each Switch row of the settings key
 * table, in the table's order. Each box starts from the stored value and writes its new state back
 * through storeShowOption the moment it toggles. A Close button shuts the window.
 */
#include "dialog/ShowOptions.h"

#include "base/Failure.h"
#include "storage/SaverSettings.h"
#include "storage/Settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace vantrel {

ShowOptionsWindow::ShowOptionsWindow(SettingsStore& store, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmShow"));
    setWindowTitle(QStringLiteral("Show"));
    auto* layout = new QVBoxLayout(this);
    for (const SettingKey& option : settingKeys()) {
        // Rows of any other type get no box, so the window offers switches only.
        if (option.type != ValueType::Switch) {
            continue;
        }
        auto* box = new QCheckBox(QString::fromUtf8(option.caption), this);
        box->setObjectName(QString::fromLatin1(option.key));
        box->setChecked(showOption(store, option.setting));
        // The store is captured by reference, so it must outlive every box; the setting is copied
        // into each box's own handler.
        connect(box, &QCheckBox::toggled, this, [&store, setting = option.setting](bool on) {
            try {
                storeShowOption(store, setting, on);
            } catch (const Failure&) {
                // As the page's own boxes: a store that cannot be written is passed over.
            }
        });
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so rejected is the signal it sends.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

} // namespace vantrel
