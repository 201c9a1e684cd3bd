/*
 * Reads the saver's command line: the arguments are joined into one text, whose first two
 * characters choose what the program does and whose decimal tail names the preview's host window.
 * It also holds the help text and names Windows versions by their version numbers.
 */
#include "startup/CommandLine.h"

#include "base/Failure.h"

#include <cmath>

namespace vantrel {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

/// Where the longest numeric tail of `s` starts, or -1. Walks back once over the text, so a
/// very long command line costs no more than its length.
qsizetype numericTailStart(const QString& s) {
    // Walks left over digits and at most one point, so in "1.2.3" it stops at the first point and
    // leaves the tail "2.3".
    qsizetype start = s.size();
    bool digit = false;
    bool point = false;
    while (start > 0 && (isDigit(s[start - 1]) || (s[start - 1] == u'.' && !point))) {
        --start;
        digit = digit || isDigit(s[start]);
        point = point || s[start] == u'.';
    }
    // A tail of points alone, such as ".", is no number.
    if (!digit) {
        return -1;
    }
    // One sign just before the digits belongs to the number. Blanks before it are taken too and
    // trimmed off by the caller, so "/p 1234" gives 2, the blank before the digits.
    if (start > 0 && (s[start - 1] == u'-' || s[start - 1] == u'+')) {
        --start;
    }
    while (start > 0 && s[start - 1] == u' ') {
        --start;
    }
    return start;
}

} // namespace

QString commandLineText(const QStringList& arguments) {
    return arguments.join(u' ');
}

Mode modeOf(const QString& strCmdLine) {
    // Only two characters count, in any case, so "/s", "/S" and "/saver" all start the saver. A
    // text shorter than two characters matches none of them.
    const QString key = strCmdLine.left(2).toUpper();
    if (key == QLatin1String("/C")) {
        return Mode::Settings;
    }
    if (key == QLatin1String("/S")) {
        return Mode::Saver;
    }
    if (key == QLatin1String("/P")) {
        return Mode::Preview;
    }
    return Mode::PasswordChange;
}

qint32 PreviewParentHandle(const QString& commandLine) {
    const QString s = commandLine.trimmed();
    const qsizetype start = numericTailStart(s);
    if (start < 0) {
        return 0;
    }
    bool ok = false;
    // nearbyint makes a fraction whole, so "/p 12.6" gives 13. The bounds are those of qint32: "/p
    // 2147483648" throws, while "/p -2147483648" gives the lowest qint32.
    const double value = std::nearbyint(s.mid(start).trimmed().toDouble(&ok));
    if (!ok || !(value >= -2147483648.0 && value < 2147483648.0)) {
        throw Failure(failure::Overflow);
    }
    return static_cast<qint32>(value);
}

QString usageText() {
    return QStringLiteral(
        "Usage: vantrel3 [/s | /p WINDOW | /c]\n"
        "A photo slideshow screen saver, with a band of quotes and facts and sounds.\n"
        "\n"
        "  /s          the saver, full screen on every monitor; inside the window that\n"
        "              XSCREENSAVER_WINDOW names when xscreensaver runs it\n"
        "  /p WINDOW   the preview, inside the X11 window with that id\n"
        "  /c          the settings dialog (also with no switch at all)\n"
        "  --watch-idle\n"
        "              stays in the background and starts the saver after the chosen\n"
        "              minutes of inactivity (VANTREL_IDLE_SECONDS, when set: seconds)\n"
        "  --help      this text\n"
        "  --version   the version\n"
        "\n"
        "A switch is told by its first two characters, in any case; any other switch asks\n"
        "for the password change, which the desktop's own screen locker owns here.\n"
        "Settings: $XDG_CONFIG_HOME/vantrel/vantrel3.ini (~/.config/vantrel/vantrel3.ini).\n"
        "Photos: one folder per album in ~/Pictures/Vantrel/albums, unless the settings\n"
        "name another data folder. See vantrel3(1).\n");
}

QString WindowsVersionName(const platform::VersionInfo& v) {
    // Platform id 1 is told by its minor number and 2 by its major one. An unknown number within a
    // known id gives the empty text, and an unknown id gives "Failed".
    switch (v.platformId) {
    case 1:
        return v.minor == 0    ? QStringLiteral("Windows 95")
               : v.minor == 10 ? QStringLiteral("Windows 98")
                               : QString();
    case 2:
        switch (v.major) {
        case 3:
            return QStringLiteral("Windows NT 3.51");
        case 4:
            return QStringLiteral("Windows NT 4.0");
        case 5:
            return QStringLiteral("Windows 2000");
        default:
            return {};
        }
    default:
        return QStringLiteral("Failed");
    }
}

} // namespace vantrel
