#include "storage/Settings.h"

#include "base/Failure.h"
#include "platform/FileNames.h"
#include "storage/ListFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel {

namespace {

QString keyPath(const QString& application, const QString& section, const QString& key) {
    return (application + u'/' + section + u'/' + key).toLower();
}

double parseNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok && std::isinf(value)) {
        throw Failure(failure::Overflow); // digits, but past any range
    }
    if (!ok || !std::isfinite(value)) { // "inf" and "nan" are words here
        throw Failure(failure::TypeMismatch);
    }
    return value;
}

} // namespace

std::span<const SettingKey> settingKeys() {
    return kSettingKeys;
}

const SettingKey& settingKey(Setting setting) {
    return kSettingKeys[static_cast<std::size_t>(setting)];
}

qint32 toWholeNumber(const QString& text, int bits) {
    const double rounded = std::nearbyint(parseNumber(text)); // to nearest, halves to even
    const double limit = bits == 16 ? 32768.0 : 2147483648.0;
    if (rounded < -limit || rounded >= limit) {
        throw Failure(failure::Overflow);
    }
    return static_cast<qint32>(rounded);
}

double toFloatingPoint(const QString& text) {
    return parseNumber(text);
}

SettingsStore::SettingsStore() : SettingsStore(defaultFilePath()) {
}

SettingsStore::SettingsStore(const QString& filePath) : m_path(filePath) {
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vantrel/vantrel3.ini");
}

QString SettingsStore::filePath() const {
    return m_path;
}

Failure SettingsStore::storeFailure() const {
    // The report names the file: the user has to find what stands in its place.
    return Failure(failure::PathFileAccessError, failureDescription(failure::PathFileAccessError) +
                                                     QStringLiteral(": ") + filePath());
}

// QSettings reads its file whatever it is, as it is made and at every sync: a pipe would hold
// the program up for good, a device or a huge file fill its memory. So the file is looked at
// first, without waiting, every time. A missing file is an empty store; one that is there but
// cannot be read is a failure, or every setting would silently read as its default.
QSettings& SettingsStore::checkedSettings() const {
    const platform::FileRead file = platform::inspectRegularFile(m_path, kMostStoreBytes);
    if (file.outcome == platform::FileRead::Outcome::Refused && file.refusal != m_saidWhy) {
        sayFileLeftAlone(m_path, file.refusal);
        m_saidWhy = file.refusal;
    }
    if (file.outcome == platform::FileRead::Outcome::Refused ||
        file.outcome == platform::FileRead::Outcome::Failed) {
        throw storeFailure();
    }
    m_saidWhy.clear();
    if (!m_settings) {
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    }
    return *m_settings;
}

QString SettingsStore::ReadSetting(const QString& application, const QString& section,
                                   const QString& key, const QString& defaultText) const {
    QSettings& settings = checkedSettings();
    settings.sync(); // picks up another process's writes
    const QVariant value = settings.value(keyPath(application, section, key));
    if (!value.isValid()) {
        return defaultText;
    }
    // A hand-edited value with a comma comes back as a list; the text is what was stored.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(u',');
    }
    return value.toString();
}

void SettingsStore::WriteSetting(const QString& application, const QString& section,
                                 const QString& key, const QString& text) {
    QSettings& settings = checkedSettings();
    settings.setValue(keyPath(application, section, key), text);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        if (platform::noRoomLeft(QFileInfo(filePath()).absolutePath())) {
            throw Failure(failure::DiskFull);
        }
        throw storeFailure();
    }
}

QString SettingsStore::read(Setting setting, const ReaderRule& rule) const {
    const SettingKey& k = settingKey(setting);
    return ReadSetting(QString::fromLatin1(k.application), QString::fromLatin1(k.section),
                       QString::fromLatin1(k.key), QString::fromLatin1(rule.defaultText));
}

QString SettingsStore::readForSaver(Setting setting) const {
    return read(setting, settingKey(setting).saver.value());
}

QString SettingsStore::readForDialog(Setting setting) const {
    return read(setting, settingKey(setting).dialog.value());
}

void SettingsStore::write(Setting setting, const QString& text) {
    const SettingKey& k = settingKey(setting);
    WriteSetting(QString::fromLatin1(k.application), QString::fromLatin1(k.section),
                 QString::fromLatin1(k.key), text);
}

WindowPosition RestoreWindowPosition(const SettingsStore& store) {
    WindowPosition position{toFloatingPoint(store.readForDialog(Setting::Left)),
                            toFloatingPoint(store.readForDialog(Setting::Top))};
    position.kept = !store.read(Setting::Left, ReaderRule{"", Conversion::None}).isEmpty();
    return position;
}

void SaveWindowPosition(SettingsStore& store, const WindowGeometry& geometry, bool stateIsNormal) {
    if (!stateIsNormal) {
        return;
    }
    const auto single = [](double v) {
        char text[32];
        const auto end = std::to_chars(std::begin(text), std::end(text), static_cast<float>(v)).ptr;
        return QString::fromLatin1(text, end - text);
    };
    store.write(Setting::Left, single(geometry.left));
    store.write(Setting::Top, single(geometry.top));
    store.write(Setting::Width, single(geometry.width));
    store.write(Setting::Height, single(geometry.height));
}

} // namespace vantrel
