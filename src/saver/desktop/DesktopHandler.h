#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

/// The freedesktop tools that hand addresses and documents to the applications the user has
/// registered for them: xdg-utils when installed, else GLib's gio. Every command runs with an
/// argument list, never through a shell, so no character of a target has a special meaning.
class DesktopHandler {
public:
    /// Looks the tools up on the search path as it is at this moment.
    static DesktopHandler find();

    bool isAvailable() const { return !m_opener.isEmpty(); }

    /// The application registered for a MIME type or an "x-scheme-handler/<scheme>" type;
    /// empty when there is none or the query cannot run.
    QString defaultApplication(const QString& type) const;

    /// Starts the registered application on `target`, detached from this program. False when
    /// the opener could not be started.
    bool open(const QString& target) const;

private:
    QString m_query;  ///< xdg-mime or gio
    QString m_opener; ///< xdg-open or gio
    bool m_gio = false;
};

/// True when `target` is an address with a scheme ("https:", "mailto:") rather than a file.
bool isAddress(const QString& target);

/// The type whose registered application opens `target`: "x-scheme-handler/<scheme>" for an
/// address, the file's MIME type for a file.
QString handlerType(const QString& target);

/// The target as the opener gets it: an address unchanged, a file by its absolute path, so that
/// a name beginning with "-" can never pass for an option of the opener.
QString handlerArgument(const QString& target);

/// The application named by `gio mime TYPE` in the C locale; empty for none.
QString parseGioDefault(const QString& output);

} // namespace vantrel
