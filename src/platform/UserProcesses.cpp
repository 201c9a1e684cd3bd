#include "platform/UserProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace vantrel::platform {

bool userRunsProgram(const QString& name) {
    const QByteArray wanted = name.toLocal8Bit().left(15);
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : processes) {
        if (pid.isEmpty() || !pid.front().isDigit()) {
            continue;
        }
        const QString folder = QStringLiteral("/proc/") + pid;
        if (QFileInfo(folder).ownerId() != ::getuid()) {
            continue;
        }
        QFile comm(folder + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace vantrel::platform
