#pragma once

#include <QDialog>

namespace vantrel {

class SettingsStore;

/// The small "Show" window of the Options page: one box per option of the show (each row of type
/// Switch in the table of keys, in the table's order, named by its key and captioned by its
/// row), each stored the moment it changes (1 on, 0 off).
class ShowOptionsWindow : public QDialog {
    Q_OBJECT

public:
    ShowOptionsWindow(SettingsStore& store, QWidget* parent = nullptr);
};

} // namespace vantrel
