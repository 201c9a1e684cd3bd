/*
 * Finds and drives the freedesktop tools that name and start the application registered for a file
 * or address. find takes xdg-mime with xdg-open when both are on the path; otherwise it takes gio
 * for both roles and marks it. defaultApplication and open shape their argument lists by that
 * mark. The free functions turn a target into the type to query and the argument to pass, and read
 * gio's answer.
 */
#include "desktop/DesktopHandler.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace vantrel {

namespace {

// A query reads a few small files; a tool that hangs must not freeze the window that asked.
constexpr int kQueryTimeoutMs = 5000;

// Returns the query's standard output, decoded in the local 8-bit encoding. It gives an empty
// string when the query times out, crashes or exits nonzero.
QString runQuery(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // gio translates its answer; the untranslated one is the one we can read.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

DesktopHandler DesktopHandler::find() {
    DesktopHandler handler;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // The two xdg tools are taken only together; with just one of them on the path, gio is used
    // instead.
    if (!xdgMime.isEmpty() && !xdgOpen.isEmpty()) {
        handler.m_query = xdgMime;
        handler.m_opener = xdgOpen;
        return handler;
    }
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        handler.m_query = gio;
        handler.m_opener = gio;
        handler.m_gio = true;
    }
    return handler;
}

QString DesktopHandler::defaultApplication(const QString& type) const {
    if (!isAvailable()) {
        return {};
    }
    if (m_gio) {
        return parseGioDefault(runQuery(m_query, {QStringLiteral("mime"), type}));
    }
    // xdg-mime prints the desktop file name and a newline; trimming leaves the bare name.
    return runQuery(m_query, {QStringLiteral("query"), QStringLiteral("default"), type}).trimmed();
}

bool DesktopHandler::open(const QString& target) const {
    if (!isAvailable()) {
        return false;
    }
    QStringList arguments;
    if (m_gio) {
        arguments << QStringLiteral("open");
    }
    arguments << handlerArgument(target);
    // Detached, so the application outlives this call and no exit code is read; true only means
    // the opener started.
    return QProcess::startDetached(m_opener, arguments);
}

bool isAddress(const QString& target) {
    // Two letters at least, so that no drive letter of a path is mistaken for a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // A target shaped like a scheme that names an existing file, such as "ab:c" in the current
    // folder, counts as a file.
    return scheme.match(target).hasMatch() && !QFileInfo::exists(target);
}

QString handlerType(const QString& target) {
    if (isAddress(target)) {
        return QStringLiteral("x-scheme-handler/") + target.section(u':', 0, 0).toLower();
    }
    return QMimeDatabase().mimeTypeForFile(target).name();
}

QString handlerArgument(const QString& target) {
    return isAddress(target) ? target : QFileInfo(target).absoluteFilePath();
}

QString parseGioDefault(const QString& output) {
    const QString first = output.section(u'\n', 0, 0);
    if (!first.startsWith(QStringLiteral("Default application for"))) {
        return {};
    }
    // Takes the text after the last ": " on the first line. For example, "Default application for
    // 'text/html': firefox.desktop" gives "firefox.desktop".
    return first.section(QStringLiteral(": "), -1).trimmed();
}

} // namespace vantrel
