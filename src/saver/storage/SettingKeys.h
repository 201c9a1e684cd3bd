#pragma once

#include <cstddef>
#include <iterator>
#include <optional>

namespace vantrel {

/// How a reader turns a stored text into the value it uses.
enum class Conversion {
    None,          ///< the text as it stands
    Text,          ///< compared with a fixed text, case counting
    WholeNumber16, ///< a number in the user's locale, halves to even, 16-bit
    WholeNumber32, ///< the same, 32-bit
    FloatingPoint, ///< a number in the user's locale
    Digits,        ///< whole digits as a program writes them, blanks around allowed
    Switch,        ///< on for the text 1, blanks around allowed; off for anything else
};

/// What one reader of a key passes as default and how it converts.
struct ReaderRule {
    const char* defaultText;
    Conversion conversion;
};

/// What a key holds, as the program writes it.
enum class ValueType {
    Seconds,     ///< the pause between pictures, as the user typed it
    CheckState,  ///< a check box: 0 off, 1 on, 2 greyed
    WholeNumber, ///< written as plain digits
    Colour,      ///< red + 256 × green + 65536 × blue
    YesNo,       ///< Y or N
    Folder,      ///< an absolute folder; anything else stands for the data folder
    Twips,       ///< the shortest text of a single-precision number
    Switch,      ///< one of the show's options: 1 on, 0 off
};

/// Every key the program reads or writes. The rows of kSettingKeys follow this order.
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
    IdleMinutes,
    // The show's options, in the order the Show window offers them. A new one is a name here
    // and its showSwitch row below: the Show window gives it a box, and the show reads it with
    // showOption where it takes effect.
    NoRepeats,
    PortraitPairs,
    Caption,
    BlurFill,
    PanZoom,
    ShowKeys,
    // The settings dialog's place on the screen; kept last.
    Left,
    Top,
    Width,
    Height,
};

/// One key of the store: where it is kept, what it holds, and the rules of its two readers (the
/// settings dialog and the saver, or whatever stands in their place for the key).
struct SettingKey {
    Setting setting;
    const char* application;
    const char* section;
    const char* key;
    ValueType type;
    std::optional<ReaderRule> dialog;
    std::optional<ReaderRule> saver;
    const char* caption = nullptr; ///< a show option's box in the Show window
};

namespace settingrows {

constexpr SettingKey property(Setting s, const char* key, ValueType type, ReaderRule dialog,
                              ReaderRule saver) {
    return {s, "Vantrel", "Properties", key, type, dialog, saver};
}

constexpr SettingKey colour(Setting s, const char* key, const char* defaultText) {
    const ReaderRule rule{defaultText, Conversion::WholeNumber32};
    return {s, "Vantrel", "Preferences", key, ValueType::Colour, rule, rule};
}

/// One of the show's options, off unless stored as 1; the Show window offers a box for it.
constexpr SettingKey showSwitch(Setting s, const char* key, const char* caption) {
    const ReaderRule rule{"0", Conversion::Switch};
    return {s, "Vantrel", "Show", key, ValueType::Switch, rule, rule, caption};
}

/// The settings dialog's place: only the dialog reads it, as it opens.
constexpr SettingKey place(Setting s, const char* key, std::optional<ReaderRule> dialog) {
    return {s, "VANTREL", "frmConfig", key, ValueType::Twips, dialog, std::nullopt};
}

} // namespace settingrows

/// The one table of every key. The dialog and the saver read several keys with their own
/// defaults and conversions; both rules stand side by side so they cannot drift apart unnoticed.
inline constexpr SettingKey kSettingKeys[] = {
    settingrows::property(Setting::Pause, "PAUSE", ValueType::Seconds, {"2", Conversion::None},
                          {"2", Conversion::FloatingPoint}),
    settingrows::property(Setting::Random, "RANDOM", ValueType::CheckState,
                          {"0", Conversion::WholeNumber16}, {"0", Conversion::FloatingPoint}),
    settingrows::property(Setting::FullScreen, "FULLSCREEN", ValueType::CheckState,
                          {"1", Conversion::WholeNumber16}, {"1", Conversion::Text}),
    settingrows::property(Setting::TransEffect, "TRANS_EFFECT", ValueType::CheckState,
                          {"0", Conversion::WholeNumber16}, {"0", Conversion::FloatingPoint}),
    settingrows::property(Setting::Mute, "MUTE", ValueType::CheckState,
                          {"0", Conversion::WholeNumber16}, {"0", Conversion::Text}),
    settingrows::property(Setting::RandomSounds, "RANDOM_SOUNDS", ValueType::CheckState,
                          {"0", Conversion::WholeNumber16}, {"0", Conversion::WholeNumber16}),
    settingrows::property(Setting::ScrollSpeed, "ScrollSpeed", ValueType::WholeNumber,
                          {"2", Conversion::WholeNumber32}, {"5", Conversion::WholeNumber32}),
    settingrows::colour(Setting::BackColor, "BackColor", "0"),
    settingrows::colour(Setting::TriviaBackColor, "TriviaBackColor", "0"),
    settingrows::colour(Setting::TriviaTextColor, "TriviaTextColor", "16777215"),
    {Setting::FirstRun, "Vantrel", "Preferences", "FIRSTRUN", ValueType::YesNo, std::nullopt,
     ReaderRule{"N", Conversion::Text}},
    // Read as the program starts, for the settings and the saver alike.
    {Setting::Path, "VANTREL", "SETTINGS", "PATH", ValueType::Folder, std::nullopt,
     ReaderRule{"", Conversion::None}},
    // The dialog shows what the idle watcher waits: one rule for both.
    {Setting::IdleMinutes, "Vantrel", "Start", "IDLE_MINUTES", ValueType::WholeNumber,
     ReaderRule{"10", Conversion::Digits}, ReaderRule{"10", Conversion::Digits}},
    settingrows::showSwitch(Setting::NoRepeats, "NO_REPEATS",
                            "In random order, show every picture once before any again"),
    settingrows::showSwitch(Setting::PortraitPairs, "PORTRAIT_PAIRS",
                            "Show two upright pictures side by side on a wide screen"),
    settingrows::showSwitch(Setting::Caption, "CAPTION",
                            "Write the album and the date taken in a corner of each picture"),
    settingrows::showSwitch(Setting::BlurFill, "BLUR_FILL",
                            "Fill beside a picture with a blurred copy of it"),
    settingrows::showSwitch(Setting::PanZoom, "PAN_ZOOM",
                            "Move slowly over each picture while it stands"),
    settingrows::showSwitch(Setting::ShowKeys, "SHOW_KEYS",
                            "Left and Right show the previous and next picture, Space pauses"),
    settingrows::place(Setting::Left, "left", ReaderRule{"0", Conversion::FloatingPoint}),
    settingrows::place(Setting::Top, "top", ReaderRule{"0", Conversion::FloatingPoint}),
    settingrows::place(Setting::Width, "width", std::nullopt),
    settingrows::place(Setting::Height, "height", std::nullopt),
};

namespace settingrows {

constexpr bool inSettingOrder() {
    for (std::size_t i = 0; i < std::size(kSettingKeys); ++i) {
        if (static_cast<std::size_t>(kSettingKeys[i].setting) != i) {
            return false;
        }
    }
    return true;
}

} // namespace settingrows

static_assert(settingrows::inSettingOrder(), "a row stands where its Setting says");
static_assert(std::size(kSettingKeys) == static_cast<std::size_t>(Setting::Height) + 1,
              "every Setting has its row");

} // namespace vantrel
