#include "dialog/DialogPage.h"

#include "base/Failure.h"
#include "storage/Folders.h"

namespace vantrel {

DialogPage::DialogPage(const QString& caption, DialogContext& context, QWidget* parent)
    : QGroupBox(caption, parent), m_context(context) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
}

QStringList subFolderNames(const QString& folder) {
    try {
        return sortedFolderNames(folder);
    } catch (const Failure&) {
        return {}; // a data folder without albums or sounds shows empty lists
    }
}

} // namespace vantrel
