#include "platform/ProgramOptions.h"

#ifdef VANTREL_HAVE_X11
#include "platform/X11Platform.h"
#endif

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

} // namespace vantrel::platform
