#pragma once

// What vantrel-decode does for the tests with "--test-faults" and "--test-calls": it fails as a
// broken decoder would, lies as a decoder taken over by a hostile file would, and tries the
// calls its sandbox refuses, so that the tests see the saver live through each from the real
// helper.

#include "decoding/DecodeMessages.h"

#include <QString>

namespace vantrel {

/// Fails as the picture's name asks: "crash" falls over, "hang" never answers, "spin" keeps a
/// processor busy, "hog" takes memory until none is left; "slow" only takes its time.
void actOutFault(const QString& path);

/// Whether the helper seals the pixels it writes: not for a name asking for "lie-unsealed".
bool sealsPixels(const QString& path);

/// Sends `reply` on the socket, with the lie the name asks for: "lie-plain" hands over the
/// picture's own file as if it held the pixels, "lie-fds" hands over files nobody asked for,
/// "lie-large" declares more pixels than the memory file holds, "lie-wide" a row wider than
/// any picture, "lie-twice" first answers a question not asked yet. False when the saver is
/// gone.
bool sendWithLies(const QString& path, DecodeReply reply, int picture, int pixels);

/// Tries each call the sandbox must refuse and a few it must allow, on standard output one
/// line each: "refused <call>" or "allowed <call>". `file` is a memory file opened before the
/// sandbox.
int tryForbiddenCalls(int file);

} // namespace vantrel
