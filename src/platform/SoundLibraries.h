#pragma once

namespace vantrel::platform {

/// Keeps the sound libraries' own error messages off standard error (ALSA writes eight lines
/// there on a machine without a sound card, at every start): the program says what it misses
/// in one line of its own. Call before the sound output is opened; calling again does nothing.
void quietSoundLibraries();

} // namespace vantrel::platform
