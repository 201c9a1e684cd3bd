#pragma once

#include <QDialog>
#include <vector>

namespace vantrel {

class SettingsStore;

/// One of the show's options: its key in the store's section Show and the box's caption.
struct ShowOptionBox {
    const char* key;
    const char* caption;
};

/// The options of the show that the "Show" window offers, in its order.
const std::vector<ShowOptionBox>& showOptionBoxes();

/// The small "Show" window of the Options page: one box per option of the show, each stored
/// the moment it changes (1 on, 0 off).
class ShowOptionsWindow : public QDialog {
    Q_OBJECT

public:
    ShowOptionsWindow(SettingsStore& store, QWidget* parent = nullptr);
};

} // namespace vantrel
