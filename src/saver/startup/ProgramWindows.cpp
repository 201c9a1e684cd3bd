#include "startup/ProgramWindows.h"

#include "desktop/Help.h"
#include "desktop/WallpaperExport.h"
#include "desktop/WebPages.h"
#include "desktop/frmAbout.h"
#include "display/frmMainSS.h"
#include "firstrun/FirstRunBuilder.h"
#include "settings/PictureLoadMessage.h"
#include "settings/PicturesPage.h"
#include "settings/SoundsPage.h"
#include "settings/frmConfig.h"

#include <QCoreApplication>
#include <QWindow>

namespace vantrel {

namespace {

/// How often a preview looks at its host: it follows resizes and ends soon after the host goes.
constexpr int kHostWatchMs = 250;

} // namespace

ProgramWindows::ProgramWindows(SettingsStore& store, platform::Platform& platform, int splashMs)
    : m_store(store), m_platform(platform), m_splashMs(splashMs) {
    m_hostWatch.setInterval(kHostWatchMs);
    QObject::connect(&m_hostWatch, &QTimer::timeout, [this] { followHost(); });
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::showSplash() {
    frmSplash::showModal(m_splashMs);
}

void ProgramWindows::createSaverWindow(const StartupState& state) {
    const auto firstRun = [this, dataFolder = state.strAppPath] {
        return BuildPlayList(dataFolder, m_store);
    };
    m_saver = std::make_unique<frmMainSS>(frmMainSS::Environment{
        state.strCmdLine, state.strAppPath, m_store, firstRun, {}, state.lockerWindow != 0});
    m_saver->winId();
    m_platform.setWindowClass(m_saver->winId(), kSaverWindowClass);
    if (!m_saver->blnPreview() && state.lockerWindow == 0) {
        m_platform.markSaverWindow(m_saver->winId());
    }
}

bool ProgramWindows::embedSaverWindow(qint32 host) {
    m_host = static_cast<quint32>(host);
    const std::optional<QSize> size = m_platform.windowSize(m_host);
    QWindow* foreign = size ? QWindow::fromWinId(m_host) : nullptr;
    if (!foreign) {
        return false;
    }
    m_saver->windowHandle()->setParent(foreign);
    m_saver->setGeometry(0, 0, size->width(), size->height());
    m_hostWatch.start();
    return true;
}

void ProgramWindows::followHost() {
    const std::optional<QSize> size = m_platform.windowSize(m_host);
    if (!size) {
        QCoreApplication::exit(0);
        return;
    }
    if (*size != m_saver->size()) {
        m_saver->setGeometry(0, 0, size->width(), size->height());
    }
}

void ProgramWindows::showSaverWindow() {
    m_saver->showSaver();
}

void ProgramWindows::enableSlideTimer() {
    m_saver->tmr().start();
}

// The dialog's command line makes it the full-screen saver, its window opened after the splash.
void ProgramWindows::runSaverForDialog(const StartupState& state) {
    showSplash();
    createSaverWindow(state);
    showSaverWindow();
    enableSlideTimer();
}

void ProgramWindows::showSettingsDialog(const StartupState& state) {
    DialogServices services;
    services.showAbout = showAboutBox;
    services.openWebPage = [](QWidget* owner, int page) {
        OpenWebPage(owner, endpointAddress(page == webpage::AddOns ? Endpoint::AddOnsPage
                                                                   : Endpoint::SupportPage));
    };
    services.showHelp = [](QWidget*) {
        showHelp();
    };
    services.setUpHelp = SetUpHelp;
    services.closeHelp = CloseHelp;
    services.runSaver = [this, state] {
        runSaverForDialog(state);
    };
    // The dialog lives until the program ends; its close or its Preview's saver ends it.
    auto* dialog = new frmConfig(m_store, state.strAppPath, std::move(services));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setPicturesPage(new PicturesPage(dialog->context(),
                                             PicturesServices{ShowPictureLoadError,
                                                              [](const QImage& picture) {
                                                                  exportWallpaperFromDialog(
                                                                      picture);
                                                              }},
                                             dialog));
    dialog->setSoundsPage(new SoundsPage(dialog->context(), dialog));
    dialog->Load();
    dialog->show();
}

} // namespace vantrel
