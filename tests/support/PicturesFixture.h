#pragma once

// What the Pictures page tests share: a data folder of their own with small picture files, the
// page built over it with its two outside services recorded, and ways to drop files.

#include "TestSupport.h"
#include "dialog/PicturesPage.h"
#include "dialog/PlayListModel.h"
#include "sound/clsSoundManager.h"
#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace vantrel::test {

/// A load error as the page reported it.
struct LoadError {
    qint16 code;
    QString path;
};

/// A data folder in a temporary place, with helpers to put files in it.
class DataFolder {
public:
    DataFolder() : m_path(m_dir.path() + QStringLiteral("/Vantrel")) {
        QDir().mkpath(m_path + QStringLiteral("/albums"));
    }
    QString path() const { return m_path; }
    QString file(const QString& name) const { return m_path + u'/' + name; }

    /// Writes a small PNG of one colour; returns its path.
    QString picture(const QString& relative, QColor colour = Qt::darkCyan,
                    QSize size = QSize(64, 48)) const {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(target, "PNG") ? target : QString();
    }
    QString textFile(const QString& relative, const QByteArray& bytes = "not a picture\n") const {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? target
                                                                                  : QString();
    }
    /// The play list file as the page left it.
    QByteArray playListBytes() const {
        QFile in(listFilePath(m_path, kPlayListFile));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    QStringList playListLines() const { return splitListLines(playListBytes(), false); }
    void writePlayList(const QStringList& paths, const QString& name = kDialogPlayListFile) const {
        QByteArray bytes;
        for (const QString& p : paths) {
            bytes += p.toLocal8Bit() + "\r\n";
        }
        QFile out(file(name));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(bytes);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

/// The page over a data folder, loaded as the dialog loads it, with its services recorded.
class PageUnderTest {
public:
    explicit PageUnderTest(const DataFolder& data)
        : store(data.file(QStringLiteral("settings.ini"))), context{store, data.path(), soundMan},
          page(context, services()) {
        page.loadFolders();
        page.loadPlayList();
        page.finishLoad();
    }

    QStringList paths() const { return page.playList()->list().paths.entries; }
    QStringList names() const {
        QStringList shown;
        for (int row = 0; row < page.playList()->rowCount(); ++row) {
            shown.append(page.playList()->data(page.playList()->index(row)).toString());
        }
        return shown;
    }

    RecordingMessages messages;
    QList<LoadError> loadErrors;
    QList<QImage> wallpapers;
    QString folderToChoose;    ///< what the folder chooser answers next
    QStringList foldersOpened; ///< what the page asked the file manager to open
    SettingsStore store;
    clsSoundManager soundMan;
    DialogContext context;
    PicturesPage page;

private:
    PicturesServices services() {
        return {[this](qint16 code, const QString& path) {
                    loadErrors.append({code, path});
                },
                [this](const QImage& image) { wallpapers.append(image); },
                [this](QWidget*) { return folderToChoose; },
                [this](QWidget*, const QString& folder) {
                    foldersOpened.append(folder);
                }};
    }
};

} // namespace vantrel::test
