// The header check that every sound file passes before a decoder sees it. The first byte
// chooses the name the file goes by, since the name's extension takes part in the check.
#include "FuzzDriver.h"
#include "sound/SoundHeader.h"

#include <QString>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"",          "/s/a.wav",  "/s/a.mid", "/s/a.ogg",
                                         "/s/a.opus", "/s/a.flac", "/s/a.mp3", "/s/a.mod"};
    if (size == 0) {
        return 0;
    }
    const QString name = QString::fromLatin1(kNames[data[0] % std::size(kNames)]);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const vantrel::SoundVerdict verdict = vantrel::checkSoundHeader(bytes, name);
    FUZZ_ASSERT(verdict.accepted() == verdict.refusal.isEmpty());
    return 0;
}
