#include "ProgramWindows.h"

#include "frmConfig.h"
#include "frmMainSS.h"
#include "frmSplash.h"

#include <QCoreApplication>
#include <QWindow>

namespace vantrel {

namespace {

/// How often a preview looks at its host: it follows resizes and ends soon after the host goes.
constexpr int kHostWatchMs = 250;

} // namespace

ProgramWindows::ProgramWindows(SettingsStore& store, platform::Platform& platform)
    : m_store(store), m_platform(platform) {
    m_hostWatch.setInterval(kHostWatchMs);
    QObject::connect(&m_hostWatch, &QTimer::timeout, [this] { followHost(); });
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::showSplash() {
    frmSplash::showModal();
}

void ProgramWindows::createSaverWindow(const StartupState& state) {
    m_saver = std::make_unique<frmMainSS>(
        frmMainSS::Environment{state.strCmdLine, state.strAppPath, m_store, {}, {}});
    m_saver->winId();
    m_platform.setWindowClass(m_saver->winId(), kSaverWindowClass);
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
    m_saver->tmr.start();
}

void ProgramWindows::showSettingsDialog(const StartupState& state) {
    DialogServices services;
    services.prepareSaverWindow = [this](QWidget* saver) {
        m_platform.setWindowClass(saver->winId(), kSaverWindowClass);
    };
    // The dialog lives until the program ends; its close or its Preview's saver ends it.
    auto* dialog = new frmConfig(m_store, state.strAppPath, state.strCmdLine, std::move(services));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->Load();
    dialog->show();
}

} // namespace vantrel
