#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace vantrel::test {

/// Runs one of the real programs as a user's shell would on a machine where `display` is the
/// whole of its display (none when empty): no platform chosen for Qt, no Wayland, no kind of
/// session, then what `environment` says ("NAME=VALUE" sets, "NAME" alone removes). Checks
/// that it ended by itself with `exitCode`, and that its standard output and standard error
/// match `out` and `err`.
inline void checkProgramAnswer(const QString& program, const QStringList& arguments,
                               const QString& display, int exitCode, const QString& out,
                               const QString& err, const QStringList& environment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
        env.remove(QString::fromLatin1(name));
    }
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    for (const QString& setting : environment) {
        if (setting.contains(u'=')) {
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        } else {
            env.remove(setting);
        }
    }
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, arguments);
    QVERIFY(run.waitForFinished(30000));
    const QString stdOut = QString::fromLocal8Bit(run.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(run.readAllStandardError());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit); // never an abort
    QCOMPARE(run.exitCode(), exitCode);
    QVERIFY2(QRegularExpression(out).match(stdOut).hasMatch(), qPrintable(stdOut));
    QVERIFY2(QRegularExpression(err).match(stdErr).hasMatch(), qPrintable(stdErr));
}

} // namespace vantrel::test
