/*
 * Records the settings dialog as the window that help opens for, and finds the help page. The
 * installed copy beside the program comes first, then the source tree's copy, then the bare name.
 * A QPointer holds the window, so it reads null once that window is destroyed.
 */
#include "desktop/Help.h"

#include "desktop/WebPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace vantrel {

namespace {

QPointer<QWidget>& helpOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

} // namespace

void SetUpHelp(QWidget* ownerWindow) {
    helpOwner() = ownerWindow;
}

void CloseHelp() {
    helpOwner() = nullptr;
}

QStringList helpPageCandidates(const QString& programDir) {
    const QString installed = programDir + QStringLiteral("/../share/vantrel/") + kHelpPageName;
    return {QDir::cleanPath(installed),
            QStringLiteral(VANTREL_HELP_SOURCE_DIR) + u'/' + kHelpPageName};
}

QString helpPagePath(const QString& programDir) {
    for (const QString& candidate : helpPageCandidates(programDir)) {
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return kHelpPageName;
}

void showHelp() {
    OpenDocument(helpOwner(), helpPagePath(QCoreApplication::applicationDirPath()));
}

} // namespace vantrel
