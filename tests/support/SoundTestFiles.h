#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <unistd.h>

namespace vantrel::test {

/// A data folder of the test's own, with its "sounds" folder.
struct DataFolder {
    QTemporaryDir dir;

    DataFolder() { QDir(dir.path()).mkpath(QStringLiteral("sounds")); }
    QString path() const { return dir.path(); }
    QString sounds() const { return dir.path() + QStringLiteral("/sounds"); }
    QString soundsFile() const { return dir.path() + QStringLiteral("/sounds.txt"); }

    /// Makes `relative` (and its folders) with `contents`; returns its full path.
    QString make(const QString& relative, const QByteArray& contents = "x") const {
        const QString full = dir.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
            return {};
        }
        return full;
    }
};

/// Makes a folder refuse new files for as long as it lives. The superuser ignores permissions,
/// so for it the folder is also marked immutable (where the file system allows).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder) : m_folder(std::move(folder)) {
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
        if (::geteuid() == 0) {
            m_immutable =
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_folder}) == 0;
        }
    }
    ~ReadOnlyFolder() { undo(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Whether a new file really cannot be made in the folder now.
    bool effective() const {
        QFile probe(m_folder + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly)) {
            return true;
        }
        probe.remove();
        return false;
    }

    void undo() {
        if (m_immutable) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
            m_immutable = false;
        }
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QString m_folder;
    bool m_immutable = false;
};

/// What "sounds.txt" holds for `paths`: each path a line ended by CR LF.
inline QByteArray listFileBytes(const QStringList& paths) {
    QByteArray bytes;
    for (const QString& path : paths) {
        bytes += path.toUtf8() + "\r\n";
    }
    return bytes;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// The file names of `paths`, as the play list shows them.
inline QStringList namesOf(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) {
        names.append(QFileInfo(path).fileName());
    }
    return names;
}

} // namespace vantrel::test
