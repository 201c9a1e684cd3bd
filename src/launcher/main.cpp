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
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    switch (vantrel::platform::standardOptionOf(arguments)) {
    case vantrel::platform::StandardOption::Help:
        std::fputs(qPrintable(vantrel::launcher::usageText()), stdout);
        return 0;
    case vantrel::platform::StandardOption::Version:
        std::printf("launch_vn %s\n", VANTREL_VERSION);
        return 0;
    case vantrel::platform::StandardOption::None:
        break;
    }
    // Without a display the settings could not open either: say so rather than start a saver
    // that ends at once.
    const QString noDisplay = vantrel::platform::displayProblem(QStringLiteral("launch_vn"));
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplay));
        return 1;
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
    QMessageBox::critical(nullptr, QStringLiteral("Launch Vantrel"), failure);
    return 1;
}
