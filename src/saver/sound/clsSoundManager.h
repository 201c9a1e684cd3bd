#pragma once

#include "sound/SoundDevice.h"

#include <QObject>
#include <QString>

namespace vantrel {

/// Plays one sound file at a time on the process's sound device and tells its owner, by two
/// signals, whether the device is free. It keeps no state and has no timer: every call asks
/// the device afresh, and the owner polls (the saver every 2 s, the sound page's preview every
/// 200 ms). Signals are delivered directly, inside the call that raises them.
///
/// A refused device command is never reported: the sound is closed and the call carries on.
/// A device call that breaks down reaches the caller of PlayMIDIorWAV, PreviewSound or
/// StopMIDI as a Failure whose number is offset by kComponentErrorBase; PreviewStatus passes
/// it on unchanged.
class clsSoundManager : public QObject {
    Q_OBJECT

public:
    /// Added to the number of a failure that the player passes on to its caller.
    static constexpr int kComponentErrorBase = -2147221504;

    explicit clsSoundManager(QObject* parent = nullptr);

    /// Plays the file at `SoundToPlay` if the device is free (after raising SoundFinished);
    /// otherwise raises DeviceBusy and leaves the playing sound alone.
    void PlayMIDIorWAV(const QString& SoundToPlay);
    /// Closes the open sound.
    void StopMIDI();
    /// Opens and starts `SoundToPlay` at once, without a look at the device; the caller closes
    /// an earlier sound first.
    void PreviewSound(const QString& SoundToPlay);
    /// Raises SoundFinished when the open sound has played to its end, or when none is open.
    void PreviewStatus();

Q_SIGNALS:
    /// The device is free: nothing is open, or the open sound has reached its end.
    void SoundFinished();
    /// A sound still plays, so a play request was not carried out.
    void DeviceBusy();

private:
    bool deviceIsBusy();
    qint64 QueryStatus(StatusItem item);
    void RecoverMciError(DeviceResult code);
    void openAndPlay(const QString& path);
};

} // namespace vantrel
