#include "startup/ProgramWindows.h"

#include "desktop/Help.h"
#include "desktop/WallpaperExport.h"
#include "desktop/WebPages.h"
#include "dialog/PictureLoadMessage.h"
#include "dialog/PicturesPage.h"
#include "dialog/SoundsPage.h"
#include "dialog/frmConfig.h"
#include "firstrun/FirstRunBuilder.h"
#include "idle/IdleStart.h"
#include "product/frmAbout.h"
#include "show/ScreenMirrors.h"
#include "show/frmMainSS.h"
#include "startup/CommandLine.h"
#include "storage/SaverSettings.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

namespace vantrel {

namespace {

/// How often a preview looks at its host: it follows resizes and ends soon after the host goes.
constexpr int kHostWatchMs = 250;

QString chooseAlbumFolder(QWidget* owner) {
    return QFileDialog::getExistingDirectory(
        owner, QStringLiteral("Add a Folder of Photos as an Album"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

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
    m_saver.reset(); // it shows on the mirrors: the old ones go after it
    createMirrors(state);
    frmMainSS::Environment environment{
        state.strCmdLine, state.strAppPath, m_store, firstRun, {}, state.lockerWindow != 0};
    environment.mirrors = m_mirrors.get();
    m_saver = std::make_unique<frmMainSS>(std::move(environment));
    m_saver->winId();
    // A locker runs one saver per monitor, each in a window of its own: those are not the one
    // running saver that another "/s" looks for.
    if (state.lockerWindow == 0) {
        m_platform.setWindowClass(m_saver->winId(), kSaverWindowClass);
        if (!m_saver->blnPreview()) {
            m_platform.markSaverWindow(m_saver->winId());
        }
    }
    if (m_mirrors) {
        QObject::connect(m_mirrors.get(), &ScreenMirrors::input, m_saver.get(),
                         &frmMainSS::registerActivity);
        QObject::connect(m_mirrors.get(), &ScreenMirrors::keyPressed, m_saver.get(),
                         &frmMainSS::pressKey);
        QObject::connect(m_mirrors.get(), &ScreenMirrors::closeRequested, m_saver.get(),
                         &QWidget::close);
        QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, m_saver.get(),
                         [this] { coverPrimaryScreen(); });
    }
}

// The full-screen saver covers every monitor; a preview and a locker's guest stay in the one
// window they are given (a locker gives one per monitor itself).
void ProgramWindows::createMirrors(const StartupState& state) {
    if (modeOf(state.strCmdLine) == Mode::Preview || state.lockerWindow != 0) {
        return;
    }
    m_mirrors = std::make_unique<ScreenMirrors>(readSlideLook(m_store));
}

// The saver window stays on the primary monitor, whichever that is now.
void ProgramWindows::coverPrimaryScreen() {
    if (!m_saver->isVisible() || !QGuiApplication::primaryScreen()) {
        return;
    }
    m_saver->windowHandle()->setScreen(QGuiApplication::primaryScreen());
    m_saver->showSaver();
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
    if (m_mirrors) {
        m_mirrors->show();
        m_saver->windowHandle()->setScreen(QGuiApplication::primaryScreen());
    }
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
    services.idleStartOn = idleStartOn;
    services.switchIdleStart = [](bool on) {
        return switchIdleStart(on, QCoreApplication::applicationFilePath());
    };
    // The dialog lives until the program ends; its close or its Preview's saver ends it.
    auto* dialog = new frmConfig(m_store, state.strAppPath, std::move(services));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PicturesServices pictures{ShowPictureLoadError,
                              [](const QImage& picture) { exportWallpaperFromDialog(picture); },
                              chooseAlbumFolder, OpenDocument};
    dialog->setPicturesPage(new PicturesPage(dialog->context(), std::move(pictures), dialog));
    dialog->setSoundsPage(new SoundsPage(dialog->context(), dialog));
    dialog->Load();
    dialog->show();
}

} // namespace vantrel
