#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace vantrel::test {

/// Runs `testFunction` (with its data tag, as "function:tag") of this test program again as an
/// unprivileged user: the superuser writes into read-only folders. Skips when no such user can
/// reach the program.
inline void runAsNobody(const QString& testFunction) {
    const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")};
    if (QProcess::execute(QStringLiteral("setpriv"),
                          asNobody + QStringList{QStringLiteral("test"), QStringLiteral("-x"),
                                                 QCoreApplication::applicationFilePath()}) != 0) {
        QSKIP("no unprivileged user can reach this test program");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                asNobody + QStringList{QCoreApplication::applicationFilePath(), testFunction});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAll().constData());
}

} // namespace vantrel::test
