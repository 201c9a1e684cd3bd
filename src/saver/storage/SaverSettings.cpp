#include "storage/SaverSettings.h"

#include "storage/Failure.h"

#include <cmath>

namespace vantrel {

namespace {

StoredColour readColour(const SettingsStore& store, Setting setting) {
    return {toWholeNumber(store.readForSaver(setting), 32)};
}

/// The number a running saver re-reads, or the reader's default when the text is no number.
double numberOrDefault(const SettingsStore& store, Setting setting) {
    const ReaderRule rule = settingKey(setting).saver.value();
    try {
        return toFloatingPoint(store.read(setting, rule));
    } catch (const Failure&) {
        return toFloatingPoint(QString::fromLatin1(rule.defaultText));
    }
}

constexpr double kShortestPause = 2;
constexpr double kLongestPause = 60;

} // namespace

int scrollSpeedFrom(qint32 stored) {
    return stored >= 1 && stored <= 20 ? stored : 5;
}

SaverStartSettings readSaverStartSettings(const SettingsStore& store) {
    SaverStartSettings s;
    s.backColor = readColour(store, Setting::BackColor);
    s.triviaBackColor = readColour(store, Setting::TriviaBackColor);
    s.triviaTextColor = readColour(store, Setting::TriviaTextColor);
    s.muted = store.readForSaver(Setting::Mute) != QLatin1String("0");
    s.quotesBandOn = store.readForSaver(Setting::FullScreen) == QLatin1String("1");
    s.transitionsOff = toFloatingPoint(store.readForSaver(Setting::TransEffect)) == 1.0;
    s.scrollSpeed = scrollSpeedFrom(toWholeNumber(store.readForSaver(Setting::ScrollSpeed), 32));
    return s;
}

bool readRandomSounds(const SettingsStore& store) {
    return toWholeNumber(store.readForSaver(Setting::RandomSounds), 16) == 1;
}

int readSlideIntervalMs(const SettingsStore& store) {
    double seconds = std::floor(numberOrDefault(store, Setting::Pause));
    if (seconds < kShortestPause || seconds > kLongestPause) {
        seconds = kShortestPause; // only a hand-edited store gets here; the dialog allows 2 to 60
    }
    return static_cast<int>(seconds) * 1000;
}

bool readRandomPictures(const SettingsStore& store) {
    return numberOrDefault(store, Setting::Random) == 1.0;
}

bool readBandAreaReserved(const SettingsStore& store) {
    return store.readForSaver(Setting::FullScreen) != QLatin1String("0");
}

} // namespace vantrel

namespace vantrel {

namespace {

/// Runs one load step; a text that is no number skips it.
template <class Read> auto skipTypeMismatch(Read&& read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const Failure& f) {
        if (f.number() != failure::TypeMismatch) {
            throw;
        }
        return std::nullopt;
    }
}

std::optional<int> readCheckState(const SettingsStore& store, Setting setting) {
    const auto state =
        skipTypeMismatch([&] { return toWholeNumber(store.readForDialog(setting), 16); });
    if (state && (*state < 0 || *state > 2)) {
        throw Failure(failure::InvalidPropertyValue);
    }
    return state;
}

std::optional<StoredColour> readDialogColour(const SettingsStore& store, Setting setting) {
    return skipTypeMismatch(
        [&] { return StoredColour{toWholeNumber(store.readForDialog(setting), 32)}; });
}

} // namespace

DialogSettings readDialogSettings(const SettingsStore& store) {
    DialogSettings s;
    s.backColor = readDialogColour(store, Setting::BackColor);
    s.triviaBackColor = readDialogColour(store, Setting::TriviaBackColor);
    s.triviaTextColor = readDialogColour(store, Setting::TriviaTextColor);
    s.scrollSpeed =
        scrollSpeedFrom(skipTypeMismatch([&] {
                            return toWholeNumber(store.readForDialog(Setting::ScrollSpeed), 32);
                        }).value_or(0));
    s.pause = store.readForDialog(Setting::Pause);
    s.fullScreen = readCheckState(store, Setting::FullScreen);
    s.random = readCheckState(store, Setting::Random);
    s.randomSounds = readCheckState(store, Setting::RandomSounds);
    s.transEffect = readCheckState(store, Setting::TransEffect);
    s.mute = readCheckState(store, Setting::Mute);
    return s;
}

} // namespace vantrel
