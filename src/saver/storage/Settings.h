#pragma once

#include "storage/SettingKeys.h"

#include <QString>
#include <memory>
#include <span>

class QSettings;

namespace vantrel {

class Failure;

/// Every key, its place and its readers' rules: the table itself.
std::span<const SettingKey> settingKeys();
const SettingKey& settingKey(Setting setting);

/// A whole number read from text: the user's locale, blanks around it allowed, halves to the
/// even neighbour. Throws Failure 13 for a text that is no number, 6 for one out of range.
qint32 toWholeNumber(const QString& text, int bits);
/// A number read from text in the user's locale. Throws Failure 13 for a text that is no number.
double toFloatingPoint(const QString& text);

/// The per-user settings store: one INI file, every name folded to lower case. Each write is on
/// disk before it returns; each read first picks up what another process wrote meanwhile.
class SettingsStore {
public:
    /// The store at the user's own place, or at `filePath`.
    SettingsStore();
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString defaultFilePath();
    QString filePath() const;

    /// A value by its names as they stand, for looking at the file itself from outside. The
    /// program reads and writes only through the rows of its keys (read, readForSaver,
    /// readForDialog, write), so that no name is spelt twice.
    /// Throws Failure 75, naming the file, when the store's file is there but cannot be read:
    /// a folder, a pipe or a device in its place, or a file larger than a store can be
    /// (kMostStoreBytes). Such a file is never opened for more than a look, nor written over.
    QString ReadSetting(const QString& application, const QString& section, const QString& key,
                        const QString& defaultText) const;
    /// Throws Failure 61 when the value could not be written for want of room on the disk, and
    /// Failure 75, naming the file, when it could not be written for another reason.
    void WriteSetting(const QString& application, const QString& section, const QString& key,
                      const QString& text);

    /// The stored text, or the default of the given reader's rule.
    QString read(Setting setting, const ReaderRule& rule) const;
    QString readForSaver(Setting setting) const;
    QString readForDialog(Setting setting) const;
    void write(Setting setting, const QString& text);

    /// The largest store file that is read: far more than every setting there is.
    static constexpr qint64 kMostStoreBytes = 1024 * 1024;

private:
    Failure storeFailure() const;
    /// The store, once its file has been found fit to read; throws Failure 75 when it is not.
    QSettings& checkedSettings() const;

    QString m_path;
    mutable std::unique_ptr<QSettings> m_settings; ///< made at the first use of a fit file
    mutable QString m_saidWhy;                     ///< why the file was last left alone, said once
};

/// The settings dialog's place on the screen (Setting::Left to Setting::Height), in twips.
struct WindowPosition {
    double left = 0;
    double top = 0;
    bool kept = false; ///< whether a place was ever stored
};
struct WindowGeometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

/// The stored left and top (default 0 each). Throws Failure 13 on a text that is no number.
WindowPosition RestoreWindowPosition(const SettingsStore& store);
/// Stores left, top, width and height, each as the shortest text of a single-precision number.
/// Does nothing unless the window's state is normal.
void SaveWindowPosition(SettingsStore& store, const WindowGeometry& geometry, bool stateIsNormal);

} // namespace vantrel
