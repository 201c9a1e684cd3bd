/*
 * Turns stored setting texts into the values the saver and the settings dialog use. The saver's
 * opening reads convert with toWholeNumber or toFloatingPoint, which throw Failure on a text that
 * is no number. Its running re-reads go through numberOrDefault, which falls back to the rule's
 * default instead. The dialog's reads go through skipTypeMismatch, so a type mismatch gives an
 * empty optional while any other Failure, such as Overflow, still reaches the caller.
 */
#include "storage/SaverSettings.h"

#include "base/Failure.h"

#include <cmath>

namespace vantrel {

namespace {

StoredColour readColour(const SettingsStore& store, Setting setting) {
    return {toWholeNumber(store.readForSaver(setting), 32)};
}

/// The number a running saver re-reads, or the reader's default when the text is no number.
double numberOrDefault(const SettingsStore& store, Setting setting) {
    // A missing key already reads as the rule's default; a stored text that fails to convert gets
    // the same default, so PAUSE "abc" counts as 2.
    const ReaderRule rule = settingKey(setting).saver.value();
    try {
        return toFloatingPoint(store.read(setting, rule));
    } catch (const Failure&) {
        return toFloatingPoint(QString::fromLatin1(rule.defaultText));
    }
}

// The slide timer's interval is at most 65535 ms; under a second it would keep spinning.
constexpr double kShortestPause = 1;
// 65 s gives 65000 ms, under the timer's 65535 ms limit; 66 s would give 66000.
constexpr double kLongestPause = 65;
constexpr double kDefaultPause = 2;

} // namespace

int scrollSpeedFrom(qint32 stored) {
    // For example 7 stays 7, while 0 and 21 both give 5.
    return stored >= 1 && stored <= 20 ? stored : 5;
}

SaverColours readSaverColours(const SettingsStore& store) {
    return {readColour(store, Setting::BackColor), readColour(store, Setting::TriviaBackColor),
            readColour(store, Setting::TriviaTextColor)};
}

bool readMuted(const SettingsStore& store) {
    return store.readForSaver(Setting::Mute) != QLatin1String("0");
}

bool readRandomSounds(const SettingsStore& store) {
    // Rounded as a 16-bit number: "1.4" becomes 1 and counts as on; 70000 throws Overflow.
    return toWholeNumber(store.readForSaver(Setting::RandomSounds), 16) == 1;
}

bool readQuotesBandOn(const SettingsStore& store) {
    return store.readForSaver(Setting::FullScreen) == QLatin1String("1");
}

bool readTransitionsOff(const SettingsStore& store) {
    // Compared unrounded: "1.0" is on, "1.4" is off.
    return toFloatingPoint(store.readForSaver(Setting::TransEffect)) == 1.0;
}

int readSaverScrollSpeed(const SettingsStore& store) {
    return scrollSpeedFrom(toWholeNumber(store.readForSaver(Setting::ScrollSpeed), 32));
}

int readSlideIntervalMs(const SettingsStore& store) {
    // Whole seconds only: "2.9" gives 2000 ms; "0.5" floors to 0, falls outside the range and
    // gives 2000 ms.
    double seconds = std::floor(numberOrDefault(store, Setting::Pause));
    if (seconds < kShortestPause || seconds > kLongestPause) {
        seconds = kDefaultPause; // only a hand-edited store gets here; the dialog allows 2 to 60
    }
    return static_cast<int>(seconds) * 1000;
}

bool readRandomPictures(const SettingsStore& store) {
    return numberOrDefault(store, Setting::Random) == 1.0;
}

// Unlike readQuotesBandOn, a FULLSCREEN of "2" reserves the band area while the band itself stays
// off.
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
        // Only a text that is no number is skipped; Overflow and unreadable-store failures still
        // reach the dialog's report.
        if (f.number() != failure::TypeMismatch) {
            throw;
        }
        return std::nullopt;
    }
}

std::optional<StoredColour> readDialogColour(const SettingsStore& store, Setting setting) {
    return skipTypeMismatch(
        [&] { return StoredColour{toWholeNumber(store.readForDialog(setting), 32)}; });
}

} // namespace

std::optional<int> readCheckState(const SettingsStore& store, Setting setting) {
    const auto state =
        skipTypeMismatch([&] { return toWholeNumber(store.readForDialog(setting), 16); });
    // A stored 3 throws; a text that is no number gives nothing and skips this range check.
    if (state && (*state < 0 || *state > 2)) {
        throw Failure(failure::InvalidPropertyValue);
    }
    return state;
}

DialogColours readDialogColours(const SettingsStore& store) {
    return {readDialogColour(store, Setting::BackColor),
            readDialogColour(store, Setting::TriviaBackColor),
            readDialogColour(store, Setting::TriviaTextColor)};
}

int readDialogScrollSpeed(const SettingsStore& store) {
    // A text that is no number gives 0 here, which scrollSpeedFrom turns into 5.
    return scrollSpeedFrom(skipTypeMismatch([&] {
                               return toWholeNumber(store.readForDialog(Setting::ScrollSpeed), 32);
                           }).value_or(0));
}

QString readDialogPause(const SettingsStore& store) {
    return store.readForDialog(Setting::Pause);
}

bool showOption(const SettingsStore& store, Setting option) {
    try {
        // Blanks around are allowed, so " 1 " counts as on.
        return store.readForSaver(option).trimmed() == QLatin1String("1");
    } catch (const Failure&) {
        return false; // the store's own readers report an unreadable store
    }
}

void storeShowOption(SettingsStore& store, Setting option, bool on) {
    store.write(option, on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace vantrel
