// The HEIF box walk that sizes composed pictures (grids, overlays) before libheif allocates
// them: whatever the bytes, it ends and never reads past them; the box types and sizes that
// reach it come from real files made by heif-enc.
#include "FuzzDriver.h"
#include "display/PhoneFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vantrel::heifCompositesFit(bytes);
    return 0;
}
