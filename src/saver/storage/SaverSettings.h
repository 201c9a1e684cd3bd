#pragma once

#include "storage/Settings.h"

namespace vantrel {

/// A colour as stored: red + 256 × green + 65536 × blue.
struct StoredColour {
    qint32 value = 0;
    int red() const { return value & 0xff; }
    int green() const { return (value >> 8) & 0xff; }
    int blue() const { return (value >> 16) & 0xff; }
};

/// The three colours the saver reads first as it opens. A text that is no number throws, for
/// the saver's "SS Load" report.
struct SaverColours {
    StoredColour backColor;
    StoredColour triviaBackColor;
    StoredColour triviaTextColor;
};

/// What the saver reads once as it opens, each at its own step of the opening and in this
/// order, so that a failing read leaves the steps before it done. Those that read a number throw
/// on a text that is no number, for the saver's "SS Load" report.
SaverColours readSaverColours(const SettingsStore& store);
bool readMuted(const SettingsStore& store); ///< MUTE is anything but "0"
/// RANDOM_SOUNDS, read only when sounds start: true for the whole number 1.
bool readRandomSounds(const SettingsStore& store);
bool readQuotesBandOn(const SettingsStore& store);    ///< FULLSCREEN is exactly "1"
bool readTransitionsOff(const SettingsStore& store);  ///< TRANS_EFFECT is the number 1
int readSaverScrollSpeed(const SettingsStore& store); ///< 1 to 20; anything else gives 5

/// The scroll speed a stored number stands for: 1 to 20 as it is, anything else 5.
int scrollSpeedFrom(qint32 stored);

/// What the saver re-reads while it runs. These never fail: a text that is no number counts as
/// the reader's default.
/// The whole seconds of PAUSE × 1000. The slide timer holds at most 65535 ms and a pause under
/// a second would keep it spinning, so only 1 to 65 whole seconds are taken; anything else is 2.
int readSlideIntervalMs(const SettingsStore& store);
bool readRandomPictures(const SettingsStore& store); ///< RANDOM is the number 1
/// Whether one of the show's options (a row of type Switch) is on: the text 1; off where it is
/// missing, anything else, or the store cannot be read.
bool showOption(const SettingsStore& store, Setting option);
/// Stores one of the show's options as 1 or 0.
void storeShowOption(SettingsStore& store, Setting option, bool on);
bool readBandAreaReserved(const SettingsStore& store); ///< FULLSCREEN is anything but "0"

} // namespace vantrel

namespace vantrel {

/// What the settings dialog reads as it loads, each at its own step of the load, so that a
/// failing read leaves the steps before it done. A read whose text is no number gives nothing and
/// its control keeps its initial state; any other failure, such as a number outside 16 bits or a
/// check box value other than 0, 1 or 2, throws, for the dialog's "Config Load" report.
struct DialogColours {
    std::optional<StoredColour> backColor;
    std::optional<StoredColour> triviaBackColor;
    std::optional<StoredColour> triviaTextColor;
};
DialogColours readDialogColours(const SettingsStore& store);
/// ScrollSpeed: 1 to 20 as stored; 5 for anything else, a text that is no number included.
int readDialogScrollSpeed(const SettingsStore& store);
/// PAUSE as it stands.
QString readDialogPause(const SettingsStore& store);
/// A check box's state, 0, 1 or 2 (greyed).
std::optional<int> readCheckState(const SettingsStore& store, Setting setting);

} // namespace vantrel
