// File names through texts: every sequence of bytes comes back exactly.
#include "FuzzDriver.h"
#include "platform/FileNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = vantrel::platform::fileNameFromBytes(bytes);
    FUZZ_ASSERT(vantrel::platform::fileNameBytes(name) == bytes);
    FUZZ_ASSERT(vantrel::platform::fileNameFromBytes(vantrel::platform::fileNameBytes(name)) ==
                name);
    return 0;
}
