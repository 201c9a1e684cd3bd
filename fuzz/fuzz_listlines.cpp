// The list file reader: whatever the bytes, every line comes back from the writer's encoding
// exactly as it stood in the file.
#include "FuzzDriver.h"
#include "platform/FileNames.h"
#include "storage/ListFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = vantrel::splitListLines(bytes, false);
    QByteArray rejoined;
    for (const QString& line : lines) {
        const QByteArray lineBytes = vantrel::platform::fileNameBytes(line);
        FUZZ_ASSERT(!lineBytes.contains('\r') && !lineBytes.contains('\n'));
        rejoined += lineBytes;
    }
    // Nothing but the line ends is lost.
    QByteArray withoutEnds = bytes;
    withoutEnds.replace('\r', QByteArray()).replace('\n', QByteArray());
    FUZZ_ASSERT(rejoined == withoutEnds);
    FUZZ_ASSERT(vantrel::splitListLines(bytes, true).size() <= lines.size());
    return 0;
}
