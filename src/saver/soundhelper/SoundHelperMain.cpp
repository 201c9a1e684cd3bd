// vantrel-sound: the helper that decodes the saver's sounds, one at a time, shut in a sandbox:
// a sound that crashes its decoder, hangs it or takes all its memory costs this process, never
// the saver. It reads requests from descriptor 3, each with the sound's file open and a memory
// file for the stream, answers each once it has read the sound's header, then writes the
// sound's frames into the stream as the saver plays them; it ends when the saver closes its
// end, or ends.
#include "platform/DecoderSandbox.h"
#include "platform/HelperProcess.h"
#include "platform/LargeMemory.h"
#include "sound/SoundMessages.h"
#include "sound/SoundStream.h"
#include "soundhelper/SoundSources.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using vantrel::platform::HelperProcess;

/// The data the helper may grow to: the libraries, the largest soundfont Debian ships and a
/// sound's own buffers. The stream's memory file comes on top.
constexpr qint64 kMemoryLimitBytes = 320LL * 1024 * 1024;
/// What the helper keeps of freed memory from one sound for the next.
constexpr qint64 kKeptFreeBytes = 4LL * 1024 * 1024;

/// Frames decoded at a time, and how long the helper sleeps when the stream has no room for
/// them: the saver's card takes about as many in that time.
constexpr qint64 kChunkFrames = 4096;
constexpr long kWaitForRoomNs = 50'000'000;

/// A file in memory, as a sound comes: a memory file of its own.
vantrel::platform::Fd memoryFileWith(const QByteArray& bytes) {
    vantrel::platform::Fd fd(::memfd_create("sample", MFD_CLOEXEC));
    if (!fd.valid() || ::write(fd.get(), bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        return {};
    }
    return fd;
}

/// A tenth of a second of a tone written by libsndfile in `format` into a memory file; invalid when
/// this libsndfile cannot write that kind.
vantrel::platform::Fd sampleSound(int format, int rate, int channels) {
    vantrel::platform::Fd fd(::memfd_create("sample", MFD_CLOEXEC));
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = fd.valid() ? sf_open_fd(fd.get(), SFM_WRITE, &info, SF_FALSE) : nullptr;
    if (file == nullptr) {
        return {};
    }
    const int frames = rate / 10;
    std::vector<short> samples(size_t(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = short((i * 97) % 2000);
    }
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return fd;
}

/// Decodes a little of each kind of sound, so that every table and setting the libraries load
/// on first use is loaded now, while files can still be opened.
void playEachKindOnce(vantrel::Synthesizer& synthesizer) {
    std::vector<vantrel::platform::Fd> samples;
    samples.push_back(sampleSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1));
    samples.push_back(sampleSound(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2));
    samples.push_back(sampleSound(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2));
    samples.push_back(sampleSound(SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2));
    samples.push_back(sampleSound(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2));
    // One note on the piano, held a beat.
    samples.push_back(memoryFileWith(QByteArray::fromHex("4d546864000000060000000101e0"
                                                         "4d54726b0000000c"
                                                         "00903c64"
                                                         "8360803c00"
                                                         "00ff2f00")));
    std::vector<qint16> frames(size_t(kChunkFrames * vantrel::kStreamChannels));
    for (const auto& sample : samples) {
        if (!sample.valid()) {
            continue;
        }
        if (auto sound = vantrel::openSound(sample.get(), synthesizer)) {
            while (sound->render(frames.data(), kChunkFrames) > 0) {
            }
        }
    }
}

/// Writes the sound into the stream as room comes, up to the longest a sound plays, then marks
/// its end.
void stream(vantrel::SoundSource& sound, vantrel::SoundStream& stream) {
    std::vector<qint16> frames(size_t(kChunkFrames * vantrel::kStreamChannels));
    for (qint64 written = 0; written < vantrel::kLongestSoundFrames;) {
        if (stream.room() < kChunkFrames) {
            const timespec pause{0, kWaitForRoomNs};
            ::nanosleep(&pause, nullptr);
            continue;
        }
        const qint64 wanted = std::min(kChunkFrames, vantrel::kLongestSoundFrames - written);
        const qint64 got = sound.render(frames.data(), wanted);
        if (got <= 0) {
            break;
        }
        stream.write(frames.data(), got);
        written += got;
    }
    stream.finish();
}

/// Answers one request and streams its sound; false when the request breaks the protocol.
bool serve(const vantrel::SoundRequest& request, int file, int memory,
           vantrel::Synthesizer& synthesizer) {
    struct stat facts {};
    if (::fstat(memory, &facts) != 0) {
        return false;
    }
    const qsizetype bytes = qsizetype(facts.st_size);
    uchar* mapped = vantrel::platform::mapSharedMemory(memory, bytes);
    if (mapped == nullptr) {
        return false;
    }
    vantrel::SoundStream frames(mapped, bytes);
    std::unique_ptr<vantrel::SoundSource> sound = vantrel::openSound(file, synthesizer);
    vantrel::SoundReply reply;
    reply.id = request.id;
    reply.playable = sound != nullptr;
    reply.lengthMs = sound ? std::min(sound->lengthMs(), vantrel::kLongestSoundMs) : -1;
    reply.midi = sound && sound->midi();
    bool sent =
        vantrel::platform::sendOn(HelperProcess::kSocketFd, vantrel::encodeSoundReply(reply));
    if (sent && sound) {
        stream(*sound, frames);
    }
    vantrel::platform::unmapMemory(mapped, bytes);
    return sent;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!vantrel::platform::endWithParent(HelperProcess::kSocketFd)) {
        return 0; // the saver is gone already
    }
    vantrel::Synthesizer synthesizer;
    playEachKindOnce(synthesizer);
    const vantrel::platform::SandboxState sandbox =
        vantrel::platform::enterDecoderSandbox(kMemoryLimitBytes);
    if (argc > 1 && std::strcmp(argv[1], "--sandbox-state") == 0) {
        std::printf("memory %d filter %d landlock %d font %d\n", sandbox.memoryLimited,
                    sandbox.filtered, sandbox.landlocked, synthesizer.hasFont());
        return 0;
    }
    if (!vantrel::platform::sendOn(HelperProcess::kSocketFd, vantrel::encodeSoundReply({}))) {
        return 0;
    }
    for (;;) {
        auto message = vantrel::platform::receiveOn(HelperProcess::kSocketFd, -1);
        if (!message) {
            return 0; // the saver is gone
        }
        const std::optional<vantrel::SoundRequest> request =
            vantrel::decodeSoundRequest(message->bytes);
        if (!request || message->fds.size() != 2 ||
            !serve(*request, message->fds[0].get(), message->fds[1].get(), synthesizer)) {
            return 1;
        }
        message.reset();
        vantrel::platform::returnFreedMemoryBeyond(kKeptFreeBytes);
    }
}
