#include "desktop/DesktopCommand.h"

#include <QProcess>
#include <utility>

namespace vantrel {

namespace {

// Settings tools answer within a fraction of a second; one that takes longer waits on a
// service that is not there.
int g_timeout = 5000;

} // namespace

int setDesktopCommandTimeout(int milliseconds) {
    return std::exchange(g_timeout, milliseconds);
}

CommandResult runDesktopCommand(const DesktopCommand& command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(command.program, command.arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(g_timeout)) {
        return {};
    }
    if (!process.waitForFinished(g_timeout)) {
        process.kill();
        process.waitForFinished(g_timeout);
        return {};
    }
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return {succeeded, process.readAllStandardOutput()};
}

} // namespace vantrel
