#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace vantrel::test {

/// A folder of stand-in desktop programs, put alone on the search path: each records how it
/// was called and answers with a set output and exit code. A program not installed here is
/// missing for the code under test.
class RecordingCommands {
public:
    RecordingCommands() : m_oldPath(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    ~RecordingCommands() { qputenv("PATH", m_oldPath); }
    RecordingCommands(const RecordingCommands&) = delete;
    RecordingCommands& operator=(const RecordingCommands&) = delete;

    /// Installs `name`; it prints `output`, ends with `exitCode`, or never ends by itself.
    bool install(const QString& name, const QByteArray& output = {}, int exitCode = 0,
                 bool hangs = false) {
        const QString base = m_dir.filePath(name);
        QFile out(base + QStringLiteral(".out"));
        if (!out.open(QIODevice::WriteOnly) || out.write(output) != output.size()) {
            return false;
        }
        // One line per call: the program's name and each argument, separated by US (0x1f).
        const QByteArray script =
            "#!/bin/sh\n"
            "{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf '\\037%s' \"$a\"; done;"
            " printf '\\n'; } >> '" +
            QFile::encodeName(logPath()) + "'\n" + "/bin/cat '" +
            QFile::encodeName(out.fileName()) + "'\n" +
            (hangs ? QByteArray("exec /bin/sleep 60\n")
                   : "exit " + QByteArray::number(exitCode) + "\n");
        QFile file(base);
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
            return false;
        }
        file.close();
        return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner);
    }

    /// Every call so far, in order: program name first, then the arguments.
    QList<QStringList> calls() const {
        QFile log(logPath());
        QList<QStringList> result;
        if (!log.open(QIODevice::ReadOnly)) {
            return result;
        }
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (!line.isEmpty()) {
                result.append(QString::fromUtf8(line).split(QChar(0x1f)));
            }
        }
        return result;
    }

    QString logPath() const { return m_dir.filePath(QStringLiteral("calls.log")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace vantrel::test
