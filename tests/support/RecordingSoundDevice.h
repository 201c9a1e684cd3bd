#pragma once

#include "base/Failure.h"
#include "sound/SoundDevice.h"

#include <QSet>
#include <QStringList>

namespace vantrel::test {

/// A sound device that writes down every command it is sent and acts like the real one: one
/// sound at a time, commands on a closed device refused. Position and length are whatever the
/// test sets; a path in `unplayable` will not open; a command whose text is `breakingCommand`
/// breaks down with a Failure instead of answering.
class RecordingSoundDevice final : public SoundDevice {
public:
    QStringList commands;
    QSet<QString> unplayable;
    QString breakingCommand;
    bool isOpen = false;
    qint64 position = 0;
    qint64 length = 0;

    DeviceResult open(const QString& path) override {
        record(QStringLiteral("open ") + path);
        if (isOpen) {
            return DeviceResult::AlreadyOpen;
        }
        if (unplayable.contains(path)) {
            return DeviceResult::CannotLoad;
        }
        isOpen = true;
        return DeviceResult::Ok;
    }

    DeviceResult play() override {
        record(QStringLiteral("play"));
        return isOpen ? DeviceResult::Ok : DeviceResult::NotOpen;
    }

    StatusReply status(StatusItem item) override {
        const bool asksPosition = item == StatusItem::Position;
        record(asksPosition ? QStringLiteral("status position") : QStringLiteral("status length"));
        if (!isOpen) {
            return {DeviceResult::NotOpen, 0};
        }
        return {DeviceResult::Ok, asksPosition ? position : length};
    }

    DeviceResult close() override {
        record(QStringLiteral("close"));
        const bool wasOpen = std::exchange(isOpen, false);
        return wasOpen ? DeviceResult::Ok : DeviceResult::NotOpen;
    }

    /// A sound that is open and has played `playedMs` of its `lengthMs`.
    void setPlaying(qint64 playedMs, qint64 lengthMs) {
        isOpen = true;
        position = playedMs;
        length = lengthMs;
    }

private:
    void record(const QString& command) {
        commands.append(command);
        if (command == breakingCommand) {
            throw Failure(failure::DeviceIoError);
        }
    }
};

} // namespace vantrel::test
