#pragma once

#include <QtGlobal>

namespace vantrel::platform {

/// What the sandbox of a decoding helper could put in place on this machine.
struct SandboxState {
    bool memoryLimited = false; ///< the process's data may not grow past the limit
    bool filtered = false;      ///< only the system calls decoding needs
    bool landlocked = false;    ///< the kernel refuses every file to be opened or changed
};

/// The error a call outside the allow-list fails with.
inline constexpr int kRefusedCallError = 1; // EPERM

/// Shuts the calling process in for decoding files from outside. Its data (heap and private
/// mappings) may not grow past `memoryLimitBytes`. Only the system calls decoding needs are
/// left: reading, mapping and writing the files it holds, memory, its own threads and their
/// signals, the time, and the socket it holds; no file can be opened, nothing created, changed
/// or removed, no socket made, no process started, signalled or traced, no namespace made.
/// Each part the system does not offer is left out. Cannot be undone: call it in a process of
/// its own, once, after every library has loaded what it loads on first use.
SandboxState enterDecoderSandbox(qint64 memoryLimitBytes);

/// Makes the calling process end when the one that holds the other end of `socket` (its
/// parent) ends; false when that has happened already. Call it first thing.
bool endWithParent(int socket);

} // namespace vantrel::platform
