#include "startup/Startup.h"

#include "base/Messages.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantrel {

namespace {

const QString kMain = QStringLiteral("Main");
const QString kGetHwnd = QStringLiteral("Get HWND");

/// Runs one step of the entry routine under its failure rule.
template <class Step> void startupStep(Step&& step) {
    try {
        step();
    } catch (const Failure& f) {
        if (f.number() != failure::FileNotFound) {
            ReportError(kMain, f);
        }
    } catch (const std::bad_alloc&) {
        ReportError(kMain, Failure(failure::OutOfMemory));
    }
}

QString withoutClosingSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

bool isWindows2000(const platform::Platform& platform) {
    return WindowsVersionName(platform.versionInfo()) == QLatin1String("Windows 2000");
}

void openSettings(const StartupState& state, platform::Platform& platform, ModeWindows& windows) {
    startupStep([&] { platform.requestClose(kOldSettingsCaption); });
    startupStep([&] { windows.showSplash(); });
    startupStep([&] { windows.showSettingsDialog(state); });
}

/// The saver window inside another program's window, a preview host or a screen locker's:
/// no splash. Returns whether it is up; a host the system refuses ends the program quietly.
bool openEmbedded(const StartupState& state, ModeWindows& windows, qint32 host) {
    bool embedded = false;
    startupStep([&] { windows.createSaverWindow(state); });
    startupStep([&] { embedded = windows.embedSaverWindow(host); });
    if (!embedded) {
        return false;
    }
    startupStep([&] { windows.showSaverWindow(); });
    startupStep([&] { windows.enableSlideTimer(); });
    return true;
}

/// Returns whether the saver window is up.
bool openSaver(const StartupState& state, platform::Platform& platform, ModeWindows& windows) {
    bool running = false;
    startupStep([&] { running = FindSaverWindow(platform, kSaverCaption); });
    if (running) {
        return false;
    }
    if (state.lockerWindow != 0) {
        return openEmbedded(state, windows, static_cast<qint32>(state.lockerWindow));
    }
    // Another saver started at the same moment has no window yet, but has made its claim.
    startupStep([&] { running = !platform.claimSaver(kSaverWindowClass); });
    if (running) {
        return false;
    }
    // Elsewhere the show starts unseen behind the splash; the NT 5 profile opens it after.
    const bool after = isWindows2000(platform);
    if (!after) {
        startupStep([&] { windows.createSaverWindow(state); });
    }
    startupStep([&] { windows.showSplash(); });
    if (after) {
        startupStep([&] { windows.createSaverWindow(state); });
    }
    startupStep([&] { windows.showSaverWindow(); });
    startupStep([&] { windows.enableSlideTimer(); });
    return true;
}

bool openPreview(const StartupState& state, ModeWindows& windows) {
    const qint32 host =
        underHandler(kGetHwnd, [&] { return PreviewParentHandle(state.strCmdLine); });
    return openEmbedded(state, windows, host);
}

} // namespace

QString defaultDataFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) {
        pictures = QDir::homePath() + QStringLiteral("/Pictures");
    }
    return pictures + QStringLiteral("/Vantrel");
}

QString dataFolderFrom(const QString& stored, const QString& fallback) {
    if (stored.isEmpty() || !QDir::isAbsolutePath(stored)) {
        return fallback;
    }
    return withoutClosingSeparator(stored);
}

QString shippedFile(const QString& name) {
    const QStringList places{QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/../share/vantrel/"),
                             QStringLiteral(VANTREL_SAMPLE_DIR "/")};
    for (const QString& place : places) {
        if (QFileInfo::exists(place + name)) {
            return QFileInfo(place + name).absoluteFilePath();
        }
    }
    return {};
}

// The shipped quotes go only where there is no quotes file at all: an emptied one means no
// band, and a link, a pipe or anything else in its place is the user's.
void seedQuotes(const QString& dataFolder) {
    const QString path = listFilePath(dataFolder, kTriviaFile);
    if (platform::somethingAt(path) || !QFileInfo(dataFolder).isDir()) {
        return;
    }
    const QString shipped = shippedFile(kTriviaFile);
    if (shipped.isEmpty()) {
        return;
    }
    const platform::FileRead quotes = readDataFile(shipped, mostListFileBytes(kTriviaFile));
    if (quotes.outcome == platform::FileRead::Outcome::Read) {
        platform::createNewFile(path, quotes.contents);
    }
}

void MakeFolder(const QString& path) {
    QDir().mkdir(path);
}

bool FindSaverWindow(const platform::Platform& platform, const QString& caption) {
    return platform.findTopLevelWindow(caption, kSaverWindowClass);
}

void ChangeSaverPassword(const QString& commandLine, platform::Platform& platform) {
    bool changed = false;
    try {
        changed = platform.changeSaverPassword(toWholeNumber(commandLine.mid(3), 32));
    } catch (const Failure&) {
        changed = false;
    }
    if (!changed) {
        showMessage(message(MessageId::PasswordChangeFailed));
    }
}

StartupState runStartup(const QString& arguments, SettingsStore& store,
                        platform::Platform& platform, ModeWindows& windows) {
    StartupState state;
    startupStep([&] {
        state.strCmdLine = arguments;
        if (state.strCmdLine.isEmpty() && isWindows2000(platform)) {
            state.strCmdLine = QStringLiteral("/C");
        }
    });
    startupStep([&] {
        const QString fallback = defaultDataFolder();
        state.strAppPath = dataFolderFrom(store.readForSaver(Setting::Path), fallback);
        // Only the default folder is ours to make; a folder the settings name is the user's.
        if (state.strAppPath == fallback) {
            QDir().mkpath(fallback);
        }
        removeStaleListTemporaries(state.strAppPath);
        seedQuotes(state.strAppPath);
    });
    startupStep([&] {
        MakeFolder(state.strAppPath + QStringLiteral("/albums"));
        MakeFolder(state.strAppPath + QStringLiteral("/sounds"));
    });
    state.mode = modeOf(state.strCmdLine);
    if (state.mode == Mode::Saver) {
        state.lockerWindow = platform.lockerWindow().value_or(0);
    }
    switch (state.mode) {
    case Mode::Settings:
        openSettings(state, platform, windows);
        state.windowsOpen = true;
        break;
    case Mode::Saver:
        state.windowsOpen = openSaver(state, platform, windows);
        break;
    case Mode::Preview:
        state.windowsOpen = openPreview(state, windows);
        break;
    case Mode::PasswordChange:
        ChangeSaverPassword(state.strCmdLine, platform);
        break;
    }
    return state;
}

} // namespace vantrel
