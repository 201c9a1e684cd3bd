/*
 * Gives the settings pages their shared bold caption font and lists the subfolders of a folder.
 */
#include "settings/DialogPage.h"

#include <QDir>

namespace vantrel {

DialogPage::DialogPage(const QString& caption, DialogContext& context, QWidget* parent)
    : QGroupBox(caption, parent), m_context(context) {
    // Child widgets inherit this bold font unless they set their own.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
}

QStringList subFolderNames(const QString& folder) {
    // Folders only, without the dot entries, sorted by name ignoring case; an unreadable folder
    // gives an empty list.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
}

} // namespace vantrel
