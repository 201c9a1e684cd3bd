#pragma once

#include <QtGlobal>

namespace vantrel::platform {

/// What the sandbox of a decoding helper could put in place on this machine.
struct SandboxState {
    bool memoryLimited = false; ///< the process's data may not grow past the limit
    bool filtered = false;      ///< no network, no programs, no file opened for writing
    bool landlocked = false;    ///< the kernel refuses every write to the file system
};

/// Shuts the calling process in for decoding files from outside: its data (heap and private
/// mappings) may not grow past `memoryLimitBytes`, it may not reach the network, start a
/// program, or create, change or remove a file; it may still read files, use its own threads
/// and memory files, and talk over the descriptors it holds. Each part the system does not offer
/// is left out. Cannot be undone: call it in a process of its own, once.
SandboxState enterDecoderSandbox(qint64 memoryLimitBytes);

} // namespace vantrel::platform
