// launch_vn: opens the Vantrel settings and ends at once. It has no window of its own; only
// when the saver cannot be started does it show a box that says so.
#include "launcher/Launcher.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (self.isEmpty() && argc > 0) {
        self = QString::fromLocal8Bit(argv[0]);
    }
    const QString failure = vantrel::launcher::launchSettings(QFileInfo(self).absolutePath());
    if (failure.isEmpty()) {
        return 0;
    }
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, QStringLiteral("Launch Vantrel"), failure);
    return 1;
}
