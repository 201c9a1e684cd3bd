#pragma once

#include "dialog/PlayListPanel.h"

namespace vantrel {

/// The two play lists of the settings dialog.
enum class PlayListKind { Pictures, Sounds };

/// The panel of a play list: its list file, its folders, its words and places on its page, and
/// the rules where the two lists have always differed.
PlayListPanelConfig playListPanelConfig(PlayListKind kind);

} // namespace vantrel
