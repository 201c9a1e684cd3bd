#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

namespace vantrel {

/// What a device command answers: Ok, or why the device refused it.
enum class DeviceResult {
    Ok = 0,
    NotOpen,     ///< the command needs an open sound and none is open
    AlreadyOpen, ///< a sound is open already; it has to be closed first
    CannotLoad,  ///< the file is missing, unreadable or not a sound
    CannotPlay,  ///< the sound turned out unplayable before it was started
};

/// The two figures a status command can ask for, both in milliseconds.
enum class StatusItem { Position, Length };

/// The answer of a status command; `value` is 0 whenever `result` is not Ok.
struct StatusReply {
    DeviceResult result = DeviceResult::Ok;
    qint64 value = 0;
};

/// The one sound of a process: at most one file is open at a time, and every player of the
/// process talks to the same one, so a player can ask about or close a sound another opened.
///
/// A refused command answers with its result. A call that breaks down altogether (as opposed
/// to a refusal) throws Failure.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    /// Opens the file at `path`, taken as it stands (blanks, quotes and any letters are fine);
    /// the file's contents decide whether it is wave audio, MIDI or another kind.
    virtual DeviceResult open(const QString& path) = 0;
    /// Starts the open sound from its beginning and returns at once; it plays on by itself.
    virtual DeviceResult play() = 0;
    /// How far the open sound has played, or how long it is. At its end position equals length.
    virtual StatusReply status(StatusItem item) = 0;
    /// Stops and closes the open sound.
    virtual DeviceResult close() = 0;
};

/// The device of this process, made at first use: the sound card through SDL, or a
/// silent device that is always free when the machine has no sound output.
SoundDevice& processSoundDevice();

/// Puts `device` in place of the process's device (tests install a recording one) and returns
/// the one it replaces, which may be empty if none was made yet.
std::unique_ptr<SoundDevice> replaceProcessSoundDevice(std::unique_ptr<SoundDevice> device);

/// The device for this machine: the sound card if one can be opened, else the silent device.
std::unique_ptr<SoundDevice> makeSystemSoundDevice();

} // namespace vantrel
