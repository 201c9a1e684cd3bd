/*
 * Decides, before the Qt application exists, whether the program should stop at once. It answers
 * --help and --version, then checks that a display can be reached, making the same checks that
 * Qt's own platforms make. Any problem becomes one line on standard error instead of Qt's abort.
 * The lines about missing parts of the session are built from a table with one row per Missing
 * value, so the wording lives in one place.
 */
#include "platform/ProgramOptions.h"

#ifdef VANTREL_HAVE_X11
#include "platform/X11Platform.h"
#endif

#ifdef VANTREL_HAVE_WAYLAND
#include <wayland-client.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>

namespace vantrel::platform {

namespace {

// missingLine dereferences the row it finds, so each Missing value must have a row in
// kMissingTexts.
struct MissingText {
    Missing what;
    const char* name;
    const char* cost; // nothing where the program cannot go on
};

constexpr MissingText kMissingTexts[] = {
    {Missing::Display, "no display to open a window on", nullptr},
    {Missing::SoundDevice, "no sound device", "the sounds stay silent"},
    {Missing::SoundHelper, "no sound helper", "the sounds stay silent"},
    {Missing::SessionBus, "no session bus",
     "GNOME's idle monitor cannot be asked, and no program can hold the saver back through "
     "org.freedesktop.ScreenSaver"},
};

// QT_QPA_PLATFORM may carry options after a colon: "wayland-egl:x" gives "wayland-egl", which
// counts as Wayland, and "xcb" does not.
bool asksForWayland(const QString& qpa) {
    const QString name = qpa.section(u':', 0, 0);
    return name == QLatin1String("wayland") || name.startsWith(QLatin1String("wayland-"));
}

// What Qt's Wayland platform would find, asked the way it asks (WAYLAND_DISPLAY, else
// "wayland-0", in XDG_RUNTIME_DIR unless a path): Qt itself ends with an abort.
QString waylandProblem() {
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    // A relative socket name is looked for in XDG_RUNTIME_DIR, so it cannot be found without that
    // variable.
    if (!QDir::isAbsolutePath(socket) && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        return QStringLiteral("Wayland asked for, and XDG_RUNTIME_DIR is not set");
    }
#ifdef VANTREL_HAVE_WAYLAND
    // A connection that opens is closed again at once, because it only proves that a compositor
    // answers. Without VANTREL_HAVE_WAYLAND no connection is tried, and the line below is always
    // returned.
    if (wl_display* display = wl_display_connect(nullptr)) {
        wl_display_disconnect(display);
        return {};
    }
#endif
    return QStringLiteral("Wayland asked for, and there is no compositor at \"%1\"").arg(socket);
}

} // namespace

// For example, program "p", SoundDevice and reason "r" give "p: no sound device (r): the sounds
// stay silent".
QString missingLine(const QString& program, Missing what, const QString& reason) {
    const auto text = std::ranges::find(kMissingTexts, what, &MissingText::what);
    QString line = program + QStringLiteral(": ") + QLatin1String(text->name);
    if (!reason.isEmpty()) {
        line += QStringLiteral(" (%1)").arg(reason);
    }
    // The Display row has no cost, so its line ends with the reason.
    if (text->cost != nullptr) {
        line += QStringLiteral(": ") + QLatin1String(text->cost);
    }
    return line;
}

void sayMissing(Missing what, const QString& reason) {
    // The line is flushed at once, before anything else the program does next.
    std::fprintf(stderr, "%s\n",
                 qPrintable(missingLine(QCoreApplication::applicationName(), what, reason)));
    std::fflush(stderr);
}

StandardOption standardOptionOf(const QStringList& arguments) {
    // An empty list gives an empty string and so None. Only the first argument is looked at, so a
    // later "--help" is not answered.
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
    // VANTREL_DESKTOP_ENTRY must be a string literal given by the build.
    return QStringLiteral(VANTREL_DESKTOP_ENTRY);
}

QString displayProblem(const QString& program) {
    const QString qpa = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Wayland was asked for explicitly, so only the Wayland checks apply.
    if (asksForWayland(qpa)) {
        const QString problem = waylandProblem();
        return problem.isEmpty() ? QString() : missingLine(program, Missing::Display, problem);
    }
    // Another platform of Qt's (offscreen, say) answers for itself.
    if (!qpa.isEmpty() && !qpa.startsWith(QLatin1String("xcb"))) {
        return {};
    }
    // Reached when QT_QPA_PLATFORM is unset or starts with "xcb".
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        // With no platform asked for and WAYLAND_DISPLAY set, no problem is reported even without
        // DISPLAY.
        if (qpa.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            return {};
        }
        // Started from a Wayland session's own terminal, the program has WAYLAND_DISPLAY.
        const bool waylandSession =
            qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
        // With XDG_SESSION_TYPE=wayland and nothing set in QT_QPA_PLATFORM, WAYLAND_DISPLAY or
        // DISPLAY, the Wayland reason is given. With QT_QPA_PLATFORM=xcb the reason is "DISPLAY is
        // not set".
        return missingLine(program, Missing::Display,
                           waylandSession && qpa.isEmpty()
                               ? QStringLiteral("a Wayland session, but neither WAYLAND_DISPLAY "
                                                "nor DISPLAY is set")
                               : QStringLiteral("DISPLAY is not set"));
    }
#ifdef VANTREL_HAVE_X11
    // The connection is only a test: the returned platform is destroyed at once, which disconnects
    // it. This line is not built by missingLine, so it carries no cost.
    if (!X11Platform::connect()) {
        return program + QStringLiteral(": cannot open the display \"%1\"")
                             .arg(QString::fromLocal8Bit(display));
    }
#endif
    return {};
}

// argv[0] is skipped so that standardOptionOf sees the first real argument.
std::optional<int> answerBeforeWindows(int argc, char* argv[], const ProgramTexts& texts) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    switch (standardOptionOf(arguments)) {
    case StandardOption::Help:
        // fputs adds no newline, so the usage text must end with its own.
        std::fputs(qPrintable(texts.usage), stdout);
        return 0;
    case StandardOption::Version:
        std::printf("%s %s\n", qPrintable(texts.name), qPrintable(texts.version));
        return 0;
    case StandardOption::None:
        break;
    }
    // The display is checked only after the standard options, so --help and --version work with no
    // display at all.
    const QString problem = displayProblem(texts.name);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    return std::nullopt;
}

} // namespace vantrel::platform
