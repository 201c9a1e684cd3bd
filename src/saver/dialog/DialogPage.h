#pragma once

#include <QGroupBox>
#include <QString>

namespace vantrel {

class SettingsStore;
class clsSoundManager;

/// What every page of the settings dialog works with.
struct DialogContext {
    SettingsStore& store;
    QString strAppPath;           ///< the data folder
    clsSoundManager& objSoundMan; ///< the dialog's sound player
};

/// One page of the settings dialog: a framed page that the toolbar shows or hides. The dialog's
/// load calls the three steps below in its own order, for every page.
class DialogPage : public QGroupBox {
    Q_OBJECT

public:
    DialogPage(const QString& caption, DialogContext& context, QWidget* parent = nullptr);

    /// Fills the page's folder list from the data folder.
    virtual void loadFolders() {}
    /// Reads the page's play list file.
    virtual void loadPlayList() {}
    /// The last steps of the load, once the dialog has its place and size.
    virtual void finishLoad() {}

protected:
    DialogContext& m_context;
};

/// The names of the direct sub-folders of `folder`, in the order the saver's first run takes
/// them; empty when it has none or cannot be read.
QStringList subFolderNames(const QString& folder);

} // namespace vantrel
