#pragma once

#include <QColor>
#include <optional>

class QWidget;

namespace vantrel {

/// A colour as the settings store keeps it: red + 256 × green + 65536 × blue.
qint32 colorRef(const QColor& colour);
/// The colour of a stored number; only its low 24 bits count.
QColor colourOfRef(qint32 ref);

/// The colour chooser: the platform's colour dialog, modal over the settings dialog. It starts
/// on black, never on the colour the swatch shows, so OK without a change chooses black. The
/// custom colours start black at every call, so none is remembered from one call to the next.
class clsCommonDialog {
public:
    explicit clsCommonDialog(QWidget* owner) : m_owner(owner) {}

    /// The colour the user accepted; none when the user cancelled, so the caller keeps its own.
    std::optional<QColor> ChooseColor();

private:
    QWidget* m_owner;
};

} // namespace vantrel
