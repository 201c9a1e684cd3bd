#pragma once

#include "dialog/DialogPage.h"
#include "dialog/DialogServices.h"

#include <QWidget>
#include <memory>

class QToolButton;

namespace vantrel {

class OptionsPage;
class SettingsStore;
class clsSoundManager;

/// The settings dialog: eight toolbar buttons over three pages, one shown at a time. There is
/// no OK or Cancel: each page stores every change at once, and closing stores only the window's
/// position.
///
/// The Pictures and Sound Files pages come from outside: build them on `context()` and hand them
/// over before `Load()`; a page not handed over is an empty one.
class frmConfig : public QWidget {
    Q_OBJECT

public:
    frmConfig(SettingsStore& store, const QString& strAppPath, DialogServices services = {},
              QWidget* parent = nullptr);
    ~frmConfig() override;

    DialogContext& context() { return m_context; }
    /// The page of the picture play list; the dialog takes it over (nullptr: an empty page).
    /// Call before Load().
    void setPicturesPage(DialogPage* page);
    /// The page of the sound play list, likewise.
    void setSoundsPage(DialogPage* page);

    /// Everything before the dialog is first shown, once. A stored text that is no number skips
    /// its own step; any other failure ends in the "Config Load" report.
    void Load();

    void ShowPicturesPage();
    void ShowOptionsPage();
    void ShowSoundsPage();

    DialogPage* fraPlayOrder() const { return m_pictures; }
    OptionsPage* fraOptions() const { return m_options; }
    DialogPage* fraSounds() const { return m_sounds; }

    QToolButton* cmdExit = nullptr;
    QToolButton* cmdPlayOrder = nullptr;
    QToolButton* cmdOptions = nullptr;
    QToolButton* cmdSounds = nullptr;
    QToolButton* cmdPreview = nullptr;
    QToolButton* cmdAbout = nullptr;
    QToolButton* cmdSupport = nullptr;
    QToolButton* cmdDownload = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void adoptPage(DialogPage*& slot, DialogPage* page, const QString& caption,
                   const QString& name);
    void buildToolbar();
    QToolButton* toolButton(int place, const char* name, const QString& word,
                            const QString& toolTip);
    void loadSteps();
    void placePages();
    void makeFolders();
    void restorePosition();
    void showOnly(QWidget* page);
    void stopPageSound();
    void cmdPreviewClick();
    void cmdSupportClick();
    void cmdDownloadClick();

    SettingsStore& m_store;
    DialogServices m_services;
    std::unique_ptr<clsSoundManager> m_objSoundMan;
    DialogContext m_context;
    OptionsPage* m_options = nullptr;
    DialogPage* m_pictures = nullptr;
    DialogPage* m_sounds = nullptr;
    bool m_loaded = false;
};

} // namespace vantrel
