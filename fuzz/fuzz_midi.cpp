// The MIDI reader that times a sound file from its own tempo map.
#include "FuzzDriver.h"
#include "soundhelper/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto ms = vantrel::midiDurationMs(bytes)) {
        FUZZ_ASSERT(*ms >= 0);
    }
    return 0;
}
