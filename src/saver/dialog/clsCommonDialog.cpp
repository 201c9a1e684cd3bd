#include "dialog/clsCommonDialog.h"

#include <QColorDialog>

namespace vantrel {

qint32 colorRef(const QColor& colour) {
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

QColor colourOfRef(qint32 ref) {
    return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff);
}

std::optional<QColor> clsCommonDialog::ChooseColor() {
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        QColorDialog::setCustomColor(i, Qt::black);
    }
    QColorDialog dialog(Qt::black, m_owner);
    // Our own dialog on every desktop, so it is always modal over the settings dialog.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.currentColor();
}

} // namespace vantrel
