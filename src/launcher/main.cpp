// launch_vn: opens the Vantrel settings and ends at once. It has no window of its own; only
// when the saver cannot be started does it show a box that says so.
#include "launcher/Launcher.h"
#include "platform/ProgramOptions.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char* argv[]) {
    const vantrel::platform::ProgramTexts texts{QStringLiteral("launch_vn"),
                                                vantrel::launcher::usageText(),
                                                QStringLiteral(VANTREL_VERSION)};
    // Without a display the settings could not open either: it says so rather than start a
    // saver that ends at once.
    if (const std::optional<int> code = vantrel::platform::answerBeforeWindows(argc, argv, texts)) {
        return *code;
    }
    QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (self.isEmpty() && argc > 0) {
        self = QString::fromLocal8Bit(argv[0]);
    }
    const QString failure = vantrel::launcher::launchSettings(QFileInfo(self).absolutePath());
    if (failure.isEmpty()) {
        return 0;
    }
    std::fprintf(stderr, "launch_vn: %s\n", qPrintable(QString(failure).replace(u'\n', u' ')));
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(vantrel::platform::desktopEntry());
    QMessageBox::critical(nullptr, QStringLiteral("Launch Vantrel"), failure);
    return 1;
}
