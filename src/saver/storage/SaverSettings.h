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

/// What the saver reads once as it opens. A colour, the scroll speed, TRANS_EFFECT or (when
/// sounds start) RANDOM_SOUNDS that is no number throws, for the saver's "SS Load" report.
struct SaverStartSettings {
    StoredColour backColor;
    StoredColour triviaBackColor;
    StoredColour triviaTextColor;
    bool muted = false;          ///< MUTE is anything but "0"
    bool quotesBandOn = true;    ///< FULLSCREEN is exactly "1"
    bool transitionsOff = false; ///< TRANS_EFFECT is the number 1
    int scrollSpeed = 5;         ///< 1 to 20; anything else gives 5
};

SaverStartSettings readSaverStartSettings(const SettingsStore& store);
/// RANDOM_SOUNDS, read only when sounds start: true for the whole number 1.
bool readRandomSounds(const SettingsStore& store);

/// The scroll speed a stored number stands for: 1 to 20 as it is, anything else 5.
int scrollSpeedFrom(qint32 stored);

/// What the saver re-reads while it runs. These never fail: a text that is no number, or a
/// pause outside 2 to 60 seconds, counts as the reader's default.
int readSlideIntervalMs(const SettingsStore& store);   ///< whole seconds of PAUSE × 1000
bool readRandomPictures(const SettingsStore& store);   ///< RANDOM is the number 1
bool readBandAreaReserved(const SettingsStore& store); ///< FULLSCREEN is anything but "0"

} // namespace vantrel

namespace vantrel {

/// What the settings dialog reads as it loads. A step whose text is no number is skipped and its
/// control keeps its initial state (empty here); any other failure, such as a number outside 16
/// bits or a check box value other than 0, 1 or 2, throws, for the dialog's "Config Load" report.
struct DialogSettings {
    std::optional<StoredColour> backColor;
    std::optional<StoredColour> triviaBackColor;
    std::optional<StoredColour> triviaTextColor;
    int scrollSpeed = 5;
    QString pause;
    std::optional<int> fullScreen; ///< check state 0, 1 or 2 (greyed)
    std::optional<int> random;
    std::optional<int> randomSounds;
    std::optional<int> transEffect;
    std::optional<int> mute;
};

DialogSettings readDialogSettings(const SettingsStore& store);

} // namespace vantrel
