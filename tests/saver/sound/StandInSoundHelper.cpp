// A sound helper that keeps the protocol or breaks it as the sound's file tells it to, so that
// the player's rules can be tried against every way a helper can fail. The file's first word
// says what to do; "tone MS" streams MS milliseconds of a square wave as a good helper does.
#include "platform/HelperProcess.h"
#include "sound/SoundMessages.h"
#include "sound/SoundStream.h"

#include <QByteArray>
#include <QList>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace vantrel;
using platform::HelperProcess;

// Writes `frames` stereo frames of a square wave into the shared stream, napping 20 ms whenever
// the stream has no room, and marks the stream finished unless `finish` is false.
void streamTone(SoundStream& stream, qint64 frames, bool finish = true) {
    std::vector<qint16> samples(2 * 1024);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The sign flips every 64 samples, which is every 32 stereo frames, between +4000 and
        // -4000.
        samples[i] = qint16((i / 64) % 2 ? 4000 : -4000);
    }
    for (qint64 done = 0; done < frames;) {
        // Each write is bounded by the stream's free room, by the 1024 frames the buffer holds,
        // and by what is left. For example, room 300 with 5000 left writes 300.
        const qint64 count = std::min({stream.room(), qint64(1024), frames - done});
        if (count == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        stream.write(samples.data(), count);
        done += count;
    }
    if (finish) {
        stream.finish();
    }
}

bool reply(const SoundReply& answer) {
    return platform::sendOn(HelperProcess::kSocketFd, encodeSoundReply(answer));
}

[[noreturn]] void forever() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

[[noreturn]] void spin() {
    volatile quint64 turns = 0;
    for (;;) {
        turns = turns + 1;
    }
}

} // namespace

int main() {
    // A default reply is sent first, before any request. If it cannot be sent, the helper exits
    // with 0.
    if (!reply({})) {
        return 0;
    }
    for (;;) {
        auto message = platform::receiveOn(HelperProcess::kSocketFd, -1);
        const auto request = message ? decodeSoundRequest(message->bytes) : std::nullopt;
        // A message that does not decode, or that carries anything but two descriptors, ends the
        // helper. The first descriptor is the sound file, the second the shared block for the
        // stream.
        if (!request || message->fds.size() != 2) {
            return 0;
        }
        char text[64] = {};
        // At most 63 bytes are read from the file's start, so the zeroed buffer stays terminated.
        // A failed read gives a negative length, which is clamped to an empty text.
        const ssize_t length = ::pread(message->fds[0].get(), text, sizeof text - 1, 0);
        const QList<QByteArray> words = QByteArray(text, std::max<ssize_t>(0, length)).split(' ');
        // "tone 300" yields the act "tone" and, a few lines on, 300 ms. An empty file yields an
        // empty act.
        const QByteArray what = words.value(0).trimmed();
        struct stat facts {};
        ::fstat(message->fds[1].get(), &facts);
        // The whole shared block is mapped, its size taken from fstat. A failed map exits with 1.
        uchar* memory = platform::mapSharedMemory(message->fds[1].get(), facts.st_size);
        if (memory == nullptr) {
            return 1;
        }
        SoundStream stream(memory, facts.st_size);
        const qint64 ms = words.value(1).trimmed().toLongLong();
        if (what == "crash") {
            std::abort();
        } else if (what == "silent") {
            forever();
        } else if (what == "wrong-id") {
            // The reply is correct except that its id is one past the request's.
            reply({request->id + 1, true, 1000, false});
        } else if (what == "with-a-file") {
            const int file = message->fds[0].get();
            // The reply is correct, but the sound file's own descriptor travels with it.
            platform::sendOn(HelperProcess::kSocketFd, encodeSoundReply({request->id, true, 1000}),
                             {&file, 1});
        } else if (what == "unplayable") {
            reply({request->id, false, -1, false});
        } else {
            // Any other act, including an unknown word or an empty file, is answered as playable:
            // "tone MS" with MS milliseconds, anything else with 60000.
            reply({request->id, true, what == "tone" ? ms : 60000, false});
        }
        if (what == "tone") {
            // MS milliseconds are turned into frames at kStreamRate; for example, 300 ms becomes
            // 300 * kStreamRate / 1000 frames.
            streamTone(stream, ms * kStreamRate / 1000);
        } else if (what == "crash-later") {
            // A tenth of a second is streamed but never finished, and then the helper aborts in
            // the middle of the sound.
            streamTone(stream, kStreamRate / 10, false);
            std::abort();
        } else if (what == "spin-later") {
            spin();
        } else if (what == "lie-counters") {
            // Writes half the largest quint64 into the first 64-bit word of the shared block, then
            // sleeps forever.
            reinterpret_cast<quint64*>(memory)[0] = ~quint64(0) / 2;
            forever();
        } else if (what == "chatter") {
            // A second, unrequested reply arrives while the sound should be streaming.
            reply({request->id, true, 1, false});
            forever();
        }
        // Only tone and the reply-only acts (wrong-id, with-a-file, unplayable and unknown words)
        // reach this point, and they then wait for the next request.
        platform::unmapMemory(memory, facts.st_size);
    }
}
