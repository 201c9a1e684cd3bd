/*
 * Program entry. Answers that need no windows return at once, and a "--watch-idle" first argument
 * runs the idle watcher instead. Otherwise it builds the Qt application, the settings store, the
 * platform and the real windows. When VANTREL_TRACE_STARTUP is set, those windows are wrapped in
 * TracedWindows and a first-frame trace runs. A preview on a session without foreign windows ends
 * with code 1. runStartup then opens the mode's windows.
 */
#include "base/QtMessageSink.h"
#include "base/Version.h"
#include "decoding/BackgroundDecoder.h"
#include "idle/IdleWatcher.h"
#include "platform/LargeMemory.h"
#include "platform/ProgramOptions.h"
#include "startup/CommandLine.h"
#include "startup/ProgramWindows.h"
#include "startup/Startup.h"
#include "startup/TracedWindows.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

int main(int argc, char* argv[]) {
    const vantrel::platform::ProgramTexts texts{QStringLiteral("vantrel3"), vantrel::usageText(),
                                                vantrel::versionText()};
    if (const std::optional<int> code = vantrel::platform::answerBeforeWindows(argc, argv, texts)) {
        return *code;
    }
    if (argc > 1 && argv[1] == std::string_view("--watch-idle")) {
        return vantrel::runIdleWatcher(argc, argv);
    }
    vantrel::platform::returnLargeBlocksWhenFreed();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantrel3"));
    QApplication::setDesktopFileName(vantrel::platform::desktopEntry());
    QApplication::setQuitOnLastWindowClosed(true);

    vantrel::QtMessageSink messages;
    vantrel::setMessageSink(&messages);
    vantrel::SettingsStore store;
    const auto platform = vantrel::platform::createPlatform();

    vantrel::ProgramWindows program(store, *platform);
    vantrel::TracedWindows traced(program);
    const bool trace = qEnvironmentVariableIsSet("VANTREL_TRACE_STARTUP");
    std::optional<vantrel::FirstFrameTrace> firstFrame;
    if (trace) {
        firstFrame.emplace();
    }
    // The cast gives both branches of the conditional one type, the base reference.
    vantrel::ModeWindows& windows = trace ? static_cast<vantrel::ModeWindows&>(traced) : program;

    const QStringList arguments = QApplication::arguments().mid(1);
    if (vantrel::modeOf(vantrel::commandLineText(arguments)) == vantrel::Mode::Preview &&
        !platform->showsForeignWindows()) {
        std::fprintf(stderr,
                     "vantrel3: the preview (\"/p\") shows inside another program's window, which "
                     "only X11 offers; this is a %s session\n",
                     qPrintable(vantrel::platform::sessionName()));
        return 1;
    }
    const auto state =
        vantrel::runStartup(vantrel::commandLineText(arguments), store, *platform, windows);
    // The program lives as long as a window of its mode is up.
    const auto windowsUp = QApplication::allWindows(); // a preview is a child of its host
    const bool anyShown = std::ranges::any_of(windowsUp, [](QWindow* w) { return w->isVisible(); });
    // A mode that opened nothing lasting ends with 0 without entering the event loop, for example
    // a password change or a saver that is already running.
    const int code = state.windowsOpen && anyShown ? QApplication::exec() : 0;
    // A picture still decoding is of no use any more: the program ends without waiting for it.
    if (vantrel::BackgroundDecoder::decodesRunning() > 0) {
        // _Exit skips destructors and exit handlers, so nothing waits for the decoding. Flushing
        // first keeps buffered output from being lost.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
