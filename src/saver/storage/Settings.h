#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <span>

class QSettings;

namespace vantrel {

class Failure;

/// How a reader turns a stored text into the value it uses.
enum class Conversion {
    None,          ///< the text as it stands
    Text,          ///< compared with a fixed text, case counting
    WholeNumber16, ///< a number in the user's locale, halves to even, 16-bit
    WholeNumber32, ///< the same, 32-bit
    FloatingPoint, ///< a number in the user's locale
};

/// What one reader of a key passes as default and how it converts.
struct ReaderRule {
    const char* defaultText;
    Conversion conversion;
};

/// One key of the store, with the rules of its two readers (the settings dialog and the saver).
struct SettingKey {
    const char* application;
    const char* section;
    const char* key;
    std::optional<ReaderRule> dialog;
    std::optional<ReaderRule> saver;
};

enum class Setting {
    Pause,
    Random,
    FullScreen,
    TransEffect,
    Mute,
    RandomSounds,
    ScrollSpeed,
    BackColor,
    TriviaBackColor,
    TriviaTextColor,
    FirstRun,
    Path,
    Left,
    Top,
    Width,
    Height,
};

/// The one table of every key.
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

/// The window position kept under application VANTREL, section = the window's name, in twips.
struct WindowPosition {
    double left = 0;
    double top = 0;
};
struct WindowGeometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

/// The stored left and top of a window (default 0 each). Throws Failure 13 on a text that is no
/// number.
WindowPosition RestoreWindowPosition(const SettingsStore& store, const QString& windowName);
/// Stores left, top, width and height, each as the shortest text of a single-precision number.
/// Does nothing unless the window's state is normal.
void SaveWindowPosition(SettingsStore& store, const QString& windowName,
                        const WindowGeometry& geometry, bool stateIsNormal);

} // namespace vantrel
