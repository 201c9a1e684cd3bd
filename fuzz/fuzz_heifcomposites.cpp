// The HEIF box walk: the item table, the sizes of composed pictures (grids, overlays) checked
// before libheif allocates them, and the lookup of the HEVC streams that are decoded straight
// through libde265. Whatever the bytes, it ends and never reads past them; the box types and
// sizes that reach it come from real files made by heif-enc.
#include "FuzzDriver.h"
#include "decoding/HeifBoxes.h"
#include "decoding/PhoneFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vantrel::heifCompositesFit(bytes);
    vantrel::HevcGrid grid;
    vantrel::findHevcGrid(
        bytes, vantrel::readHeifItems(bytes),
        [](qint64 width, qint64 height) {
            return width > 0 && height > 0 && width <= 65535 && height <= 65535;
        },
        grid);
    return 0;
}
