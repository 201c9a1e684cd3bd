/*
 * Finds the vantrel3 program and starts its settings detached. A copy in the launcher's own folder
 * wins over the search path. Failures come back as user-facing text, and an empty text means the
 * start worked.
 */
#include "launcher/Launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vantrel::launcher {

namespace {

const QString kSaver = QStringLiteral("vantrel3");

} // namespace

QString findSaver(const QString& ownFolder) {
    const QFileInfo beside(ownFolder + u'/' + kSaver);
    // A directory or a file that cannot be run, even if named vantrel3, is skipped in favour of
    // the search path.
    if (beside.isFile() && beside.isExecutable()) {
        return beside.absoluteFilePath();
    }
    // This is empty when nothing on the search path matches, and launchSettings turns that into
    // its message.
    return QStandardPaths::findExecutable(kSaver);
}

QString launchSettings(const QString& ownFolder) {
    const QString saver = findSaver(ownFolder);
    if (saver.isEmpty()) {
        return QStringLiteral("The Vantrel screen saver (vantrel3) could not be found, neither "
                              "beside this launcher nor on the search path.");
    }
    // The call does not wait for the saver. It fails only when the process cannot be started, and
    // the path is then shown to the user.
    if (!QProcess::startDetached(saver, {QStringLiteral("/c")})) {
        return QStringLiteral("The Vantrel screen saver could not be started:\n") + saver;
    }
    return {};
}

QString usageText() {
    return QStringLiteral(
        "Usage: launch_vn\n"
        "Opens the settings of the Vantrel screen saver (vantrel3 /c) and ends.\n"
        "vantrel3 is looked for beside launch_vn first, then on the search path.\n"
        "\n"
        "  --help      this text\n"
        "  --version   the version\n"
        "\n"
        "See launch_vn(1) and vantrel3(1).\n");
}

} // namespace vantrel::launcher
