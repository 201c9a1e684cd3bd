#include "display/BackgroundDecoder.h"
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

namespace {

/// Answers "--help" and "--version", and a missing display, before any window is asked for.
/// Returns the exit code when the program ends here.
std::optional<int> answerBeforeWindows(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    switch (vantrel::platform::standardOptionOf(arguments)) {
    case vantrel::platform::StandardOption::Help:
        std::fputs(qPrintable(vantrel::usageText()), stdout);
        return 0;
    case vantrel::platform::StandardOption::Version:
        std::printf("vantrel3 %s\n", qPrintable(vantrel::versionText()));
        return 0;
    case vantrel::platform::StandardOption::None:
        break;
    }
    const QString problem = vantrel::platform::displayProblem(QStringLiteral("vantrel3"));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> code = answerBeforeWindows(argc, argv)) {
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
