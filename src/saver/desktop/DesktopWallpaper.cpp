#include "desktop/DesktopWallpaper.h"

#include "base/Failure.h"
#include "platform/RootBackground.h"

#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QUrl>

namespace vantrel {

namespace {

struct NamedDesktop {
    const char* name;
    Desktop desktop;
};

// Budgie and Unity keep their wallpaper in GNOME's own schema.
constexpr NamedDesktop kCurrentDesktopNames[] = {
    {"GNOME", Desktop::Gnome},
    {"GNOME-Classic", Desktop::Gnome},
    {"GNOME-Flashback", Desktop::Gnome},
    {"Unity", Desktop::Gnome},
    {"Budgie", Desktop::Gnome},
    {"X-Cinnamon", Desktop::Cinnamon},
    {"Cinnamon", Desktop::Cinnamon},
    {"MATE", Desktop::Mate},
    {"KDE", Desktop::Kde},
    {"XFCE", Desktop::Xfce},
    {"sway", Desktop::Sway},
};

// Session names vary more ("plasmawayland", "gnome-xorg", "xubuntu"); a part of the name
// decides, and Xfce comes before the GNOME names because "xubuntu" holds "ubuntu".
constexpr NamedDesktop kSessionNameParts[] = {
    {"xfce", Desktop::Xfce},   {"xubuntu", Desktop::Xfce},      {"plasma", Desktop::Kde},
    {"kde", Desktop::Kde},     {"cinnamon", Desktop::Cinnamon}, {"mate", Desktop::Mate},
    {"gnome", Desktop::Gnome}, {"ubuntu", Desktop::Gnome},      {"budgie", Desktop::Gnome},
    {"unity", Desktop::Gnome}, {"sway", Desktop::Sway},
};

const QString kGsettings = QStringLiteral("gsettings");
const QString kXfconfQuery = QStringLiteral("xfconf-query");
const QString kXfceChannel = QStringLiteral("xfce4-desktop");
const QString kLastImage = QStringLiteral("last-image");

Desktop fromCurrentDesktop(const QString& currentDesktop) {
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        for (const NamedDesktop& known : kCurrentDesktopNames) {
            if (name.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0) {
                return known.desktop;
            }
        }
    }
    return Desktop::Unknown;
}

Desktop fromSession(const QString& session) {
    for (const NamedDesktop& known : kSessionNameParts) {
        if (session.contains(QLatin1String(known.name), Qt::CaseInsensitive)) {
            return known.desktop;
        }
    }
    return Desktop::Unknown;
}

/// A text as a GVariant string literal, the form gsettings parses its values in.
QString variantString(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

/// A text as a double-quoted JavaScript string literal.
QString scriptString(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString fileUri(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

DesktopCommand gsettingsSet(const char* schema, const char* key, const QString& value) {
    return {kGsettings,
            {QStringLiteral("set"), QString::fromLatin1(schema), QString::fromLatin1(key), value}};
}

bool runAll(const QList<DesktopCommand>& commands) {
    for (const DesktopCommand& command : commands) {
        if (!runDesktopCommand(command).succeeded) {
            return false;
        }
    }
    return !commands.isEmpty();
}

bool setGnomeFamilyWallpaper(Desktop desktop, const QString& path) {
    if (!runAll(gsettingsCommands(desktop, path))) {
        return false;
    }
    if (desktop == Desktop::Gnome) {
        // The picture for the dark style; GNOME before 42 has no such key, which is no failure.
        runDesktopCommand(gsettingsSet("org.gnome.desktop.background", "picture-uri-dark",
                                       variantString(fileUri(path))));
    }
    return true;
}

QString qdbusProgram() {
    for (const char* name : {"qdbus", "qdbus6", "qdbus-qt6", "qdbus-qt5"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

// The shell's script sets the fill mode as well; the command line tool cannot centre the
// picture everywhere, so it only serves when the shell does not take scripts (locked widgets).
bool setKdeWallpaper(const QString& path) {
    const QString qdbus = qdbusProgram();
    if (!qdbus.isEmpty() &&
        runDesktopCommand(
            {qdbus,
             {QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
              QStringLiteral("org.kde.PlasmaShell.evaluateScript"), plasmaScript(path)}})
            .succeeded) {
        return true;
    }
    return runDesktopCommand({QStringLiteral("plasma-apply-wallpaperimage"), {path}}).succeeded;
}

QStringList xfceLastImageProperties() {
    const CommandResult listed = runDesktopCommand(
        {kXfconfQuery, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-l")}});
    QStringList properties;
    for (const QByteArray& line : listed.output.split('\n')) {
        const QString property = QString::fromUtf8(line).trimmed();
        if (property.startsWith(QStringLiteral("/backdrop/")) &&
            property.endsWith(u'/' + kLastImage)) {
            properties.append(property);
        }
    }
    return properties;
}

// Every monitor and workspace has a picture of its own; each gets the new one, centred.
bool setXfceWallpaper(const QString& path) {
    bool anySet = false;
    for (const QString& property : xfceLastImageProperties()) {
        const QString style = property.chopped(kLastImage.size()) + QStringLiteral("image-style");
        const DesktopCommand centred{kXfconfQuery,
                                     {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"),
                                      style, QStringLiteral("-n"), QStringLiteral("-t"),
                                      QStringLiteral("int"), QStringLiteral("-s"),
                                      QStringLiteral("1")}};
        const DesktopCommand image{kXfconfQuery,
                                   {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"),
                                    property, QStringLiteral("-s"), path}};
        anySet = runAll({centred, image}) || anySet;
    }
    return anySet;
}

// sway reads the picture's name inside its own command language, in double quotes, where a
// quote or a backslash of the name would be read as the language's own: such a name is not
// passed.
bool setSwayWallpaper(const QString& path) {
    if (path.contains(u'"') || path.contains(u'\\')) {
        return false;
    }
    return runDesktopCommand({QStringLiteral("swaymsg"),
                              {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                               u'"' + path + u'"', QStringLiteral("center")}})
        .succeeded;
}

bool setThroughDesktop(Desktop desktop, const QString& path) {
    switch (desktop) {
    case Desktop::Gnome:
    case Desktop::Cinnamon:
    case Desktop::Mate:
        return setGnomeFamilyWallpaper(desktop, path);
    case Desktop::Kde:
        return setKdeWallpaper(path);
    case Desktop::Xfce:
        return setXfceWallpaper(path);
    case Desktop::Sway:
        return setSwayWallpaper(path);
    case Desktop::Unknown:
        break;
    }
    return false;
}

} // namespace

Desktop detectDesktop(const QString& currentDesktop, const QString& session) {
    const Desktop named = fromCurrentDesktop(currentDesktop);
    return named != Desktop::Unknown ? named : fromSession(session);
}

Desktop runningDesktop() {
    return detectDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                         qEnvironmentVariable("DESKTOP_SESSION"));
}

QList<DesktopCommand> gsettingsCommands(Desktop desktop, const QString& path) {
    const QString centred = variantString(QStringLiteral("centered"));
    switch (desktop) {
    case Desktop::Gnome:
        return {gsettingsSet("org.gnome.desktop.background", "picture-options", centred),
                gsettingsSet("org.gnome.desktop.background", "picture-uri",
                             variantString(fileUri(path)))};
    case Desktop::Cinnamon:
        return {gsettingsSet("org.cinnamon.desktop.background", "picture-options", centred),
                gsettingsSet("org.cinnamon.desktop.background", "picture-uri",
                             variantString(fileUri(path)))};
    case Desktop::Mate: // MATE keeps a file name, not an address
        return {gsettingsSet("org.mate.background", "picture-options", centred),
                gsettingsSet("org.mate.background", "picture-filename", variantString(path))};
    default:
        return {};
    }
}

QString plasmaScript(const QString& path) {
    return QStringLiteral("var all = desktops();"
                          " for (var i = 0; i < all.length; i++) {"
                          " var d = all[i];"
                          " d.wallpaperPlugin = \"org.kde.image\";"
                          " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                          " d.writeConfig(\"Image\", %1);"
                          " d.writeConfig(\"FillMode\", 6);" // 6: centred, neither scaled nor tiled
                          " }")
        .arg(scriptString(fileUri(path)));
}

bool SetWallpaper(const QString& bitmapPath) {
    const QFileInfo file(bitmapPath);
    if (!file.isFile()) {
        throw Failure(failure::FileNotFound);
    }
    const QString path = file.absoluteFilePath();
    return setThroughDesktop(runningDesktop(), path) || platform::setRootBackground(QImage(path));
}

} // namespace vantrel
