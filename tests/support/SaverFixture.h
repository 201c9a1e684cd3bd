/*
 * Sets up a temporary data folder with an albums subfolder, and a settings store in the same
 * temporary folder whose PATH setting names that data folder. Tests then add solid-colour
 * pictures, a play list and a trivia file to it, and read the play list back as it was saved.
 */
#pragma once

#include "storage/ListFiles.h"
#include "storage/Settings.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace vantrel::test {

/// A data folder with plain-coloured pictures, and a settings store that points at it.
struct SaverFixture {
    // Declared first because data and store are built from dir's path, and members initialise in
    // declaration order.
    QTemporaryDir dir;
    QString data = dir.filePath(QStringLiteral("data"));
    std::unique_ptr<SettingsStore> store =
        std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("vantrel3.ini")));

    SaverFixture() {
        QDir().mkpath(data + QStringLiteral("/albums"));
        store->WriteSetting(QStringLiteral("VANTREL"), QStringLiteral("SETTINGS"),
                            QStringLiteral("PATH"), data);
    }

    /// A picture of one colour; returns its path.
    QString picture(const QString& name, const QColor& colour, QSize size = {64, 48}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = data + u'/' + name;
        // The file format is chosen from the name's suffix.
        image.save(path);
        return path;
    }

    void playList(const QStringList& paths) {
        SavePlayList(data, TextList{paths, -1}, kPlayListFile);
    }

    void trivia(const QByteArray& lines) {
        QFile file(data + u'/' + kTriviaFile);
        file.open(QIODevice::WriteOnly);
        file.write(lines);
    }

    QStringList playListOnDisk() const {
        TextList paths;
        TextList display;
        ReadPlayList(data, paths, kPlayListFile, display);
        // Only the paths are returned; the display names read alongside them are dropped.
        return paths.entries;
    }
};

} // namespace vantrel::test
