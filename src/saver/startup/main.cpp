#include "decoding/BackgroundDecoder.h"
#include "platform/LargeMemory.h"
#include "platform/ProgramOptions.h"
#include "startup/ProgramWindows.h"
#include "startup/Startup.h"
#include "startup/TracedWindows.h"
#include "storage/QtMessageSink.h"
#include "storage/Settings.h"
#include "storage/Version.h"

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int argc, char* argv[]) {
    const vantrel::platform::ProgramTexts texts{QStringLiteral("vantrel3"), vantrel::usageText(),
                                                vantrel::versionText()};
    if (const std::optional<int> code = vantrel::platform::answerBeforeWindows(argc, argv, texts)) {
        return *code;
    }
    vantrel::platform::returnLargeBlocksWhenFreed();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantrel3"));
    QApplication::setQuitOnLastWindowClosed(true);

    vantrel::QtMessageSink messages;
    vantrel::setMessageSink(&messages);
    vantrel::SettingsStore store;
    const auto platform = vantrel::platform::createPlatform();

    vantrel::ProgramWindows program(store, *platform);
    vantrel::TracedWindows traced(program);
    const bool trace = qEnvironmentVariableIsSet("VANTREL_TRACE_STARTUP");
    vantrel::ModeWindows& windows = trace ? static_cast<vantrel::ModeWindows&>(traced) : program;

    const QStringList arguments = QApplication::arguments().mid(1);
    const auto state =
        vantrel::runStartup(vantrel::commandLineText(arguments), store, *platform, windows);
    // The program lives as long as a window of its mode is up.
    const auto windowsUp = QApplication::allWindows(); // a preview is a child of its host
    const bool anyShown = std::ranges::any_of(windowsUp, [](QWindow* w) { return w->isVisible(); });
    const int code = state.windowsOpen && anyShown ? QApplication::exec() : 0;
    // A picture still decoding is of no use any more: the program ends without waiting for it.
    if (vantrel::BackgroundDecoder::decodesRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
