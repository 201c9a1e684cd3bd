#include "platform/ProgramOptions.h"

#ifdef VANTREL_HAVE_X11
#include "platform/X11Platform.h"
#endif

#include <cstdio>

namespace vantrel::platform {

StandardOption standardOptionOf(const QStringList& arguments) {
    const QString first = arguments.value(0);
    if (first == QLatin1String("--help")) {
        return StandardOption::Help;
    }
    if (first == QLatin1String("--version")) {
        return StandardOption::Version;
    }
    return StandardOption::None;
}

QString desktopEntry() {
    return QStringLiteral(VANTREL_DESKTOP_ENTRY);
}

QString displayProblem(const QString& program) {
    // Another platform of Qt's (offscreen, wayland) answers for itself.
    const QString qpa = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!qpa.isEmpty() && !qpa.startsWith(QLatin1String("xcb"))) {
        return {};
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (qpa.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            return {};
        }
        return program + QStringLiteral(": no display to open a window on (DISPLAY is not set)");
    }
#ifdef VANTREL_HAVE_X11
    if (!X11Platform::connect()) {
        return program + QStringLiteral(": cannot open the display \"%1\"")
                             .arg(QString::fromLocal8Bit(display));
    }
#endif
    return {};
}

std::optional<int> answerBeforeWindows(int argc, char* argv[], const ProgramTexts& texts) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    switch (standardOptionOf(arguments)) {
    case StandardOption::Help:
        std::fputs(qPrintable(texts.usage), stdout);
        return 0;
    case StandardOption::Version:
        std::printf("%s %s\n", qPrintable(texts.name), qPrintable(texts.version));
        return 0;
    case StandardOption::None:
        break;
    }
    const QString problem = displayProblem(texts.name);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    return std::nullopt;
}

} // namespace vantrel::platform
