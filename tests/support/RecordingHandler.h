#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace vantrel::test {

/// Stands in for the desktop's handler tools: while it lives, the search path holds nothing but
/// its own scripts. The query tool answers "handler.desktop" for the registered types only; the
/// opener writes down each call's arguments instead of starting anything.
class RecordingHandler {
public:
    enum class Tools {
        XdgUtils, ///< xdg-mime and xdg-open
        Gio,      ///< gio mime and gio open
        None,     ///< no tool at all
        Broken,   ///< xdg-mime answers, but xdg-open cannot be started
    };

    RecordingHandler(Tools tools, const QStringList& registered) : m_oldPath(qgetenv("PATH")) {
        switch (tools) {
        case Tools::XdgUtils:
            write(QStringLiteral("xdg-mime"), queryScript(QStringLiteral("$3"), registered,
                                                          QStringLiteral("echo handler.desktop")));
            write(QStringLiteral("xdg-open"), QStringLiteral("#!/bin/sh\n") + recordLine());
            break;
        case Tools::Gio:
            write(QStringLiteral("gio"), gioScript(registered));
            break;
        case Tools::Broken:
            write(QStringLiteral("xdg-mime"), queryScript(QStringLiteral("$3"), registered,
                                                          QStringLiteral("echo handler.desktop")));
            write(QStringLiteral("xdg-open"), QStringLiteral("#!/nonexistent/interpreter\n"));
            break;
        case Tools::None:
            break;
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    ~RecordingHandler() { qputenv("PATH", m_oldPath); }
    RecordingHandler(const RecordingHandler&) = delete;
    RecordingHandler& operator=(const RecordingHandler&) = delete;

    /// Every opener call so far, each as its list of arguments.
    QList<QStringList> calls() const {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QList<QStringList> result;
        while (lines.size() > 1) {
            const int count = lines.takeFirst().toInt();
            result.append(lines.mid(0, count));
            lines.remove(0, count);
        }
        return result;
    }

    /// Waits until the detached opener has written its call down.
    bool waitForCalls(qsizetype count) const {
        return QTest::qWaitFor([&] { return calls().size() >= count; }, 10000);
    }

private:
    QString recordPath() const { return m_dir.filePath(QStringLiteral("record")); }
    QString recordLine() const {
        return QStringLiteral("printf '%s\\n' \"$#\" \"$@\" >> '") + recordPath() +
               QStringLiteral("'\n");
    }

    static QString queryScript(const QString& typeArgument, const QStringList& registered,
                               const QString& answer) {
        QString script = QStringLiteral("#!/bin/sh\n");
        if (!registered.isEmpty()) {
            script += QStringLiteral("case \"") + typeArgument + QStringLiteral("\" in\n'") +
                      registered.join(QStringLiteral("'|'")) + QStringLiteral("') ") + answer +
                      QStringLiteral(" ;;\nesac\n");
        }
        return script;
    }

    QString gioScript(const QStringList& registered) const {
        const QString known =
            QStringLiteral("printf 'Default application for \"%s\": handler.desktop\\nRegistered "
                           "applications:\\n\\thandler.desktop\\n' \"$2\"; exit 0");
        return queryScript(QStringLiteral("$1:$2"), prefixed(registered), known) +
               QStringLiteral("if [ \"$1\" = mime ]; then printf 'No default applications for "
                              "\"%s\"\\n' \"$2\"; exit 0; fi\n") +
               recordLine();
    }

    static QStringList prefixed(const QStringList& types) {
        QStringList result;
        for (const QString& type : types) {
            result << QStringLiteral("mime:") + type;
        }
        return result;
    }

    void write(const QString& name, const QString& script) const {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace vantrel::test
