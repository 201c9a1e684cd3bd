// What a sound helper sends: its replies, and the stream's memory as it left it.
#include "FuzzDriver.h"
#include "sound/SoundMessages.h"
#include "sound/SoundStream.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The reply is decoded against request id 1, and any reply that is accepted must carry that id
    // and a length of at least -1.
    if (const auto reply = vantrel::decodeSoundReply(bytes, vantrel::SoundRequest{1})) {
        FUZZ_ASSERT(reply->id == 1 && reply->lengthMs >= -1);
    }
    std::vector<uchar> memory(bytes.begin(), bytes.end());
    // The memory starts with the fuzz bytes and is then truncated or zero-padded to exactly
    // bytesFor(16).
    memory.resize(size_t(vantrel::SoundStream::bytesFor(16)));
    vantrel::SoundStream stream(memory.data(), qsizetype(memory.size()));
    std::vector<qint16> frames(2 * 16);
    // Four rounds make take run on the state that earlier calls left behind.
    for (int round = 0; round < 4; ++round) {
        const qint64 taken = stream.take(frames.data(), 16);
        FUZZ_ASSERT(taken >= 0 && taken <= 16);
    }
    return 0;
}
