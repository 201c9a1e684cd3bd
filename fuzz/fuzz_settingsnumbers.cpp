// The numbers of the settings store, as a hand-edited store may hold any text: either a value
// in range or one of the failures the readers expect, never anything else.
#include "FuzzDriver.h"
#include "base/Failure.h"
#include "storage/SaverSettings.h"
#include "storage/Settings.h"

#include <cmath>

namespace {

void expectedFailureOnly(const vantrel::Failure& f) {
    FUZZ_ASSERT(f.number() == vantrel::failure::TypeMismatch ||
                f.number() == vantrel::failure::Overflow);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const int bits : {16, 32}) {
        try {
            const qint32 value = vantrel::toWholeNumber(text, bits);
            FUZZ_ASSERT(bits == 32 || (value >= -32768 && value <= 32767));
            const int speed = vantrel::scrollSpeedFrom(value);
            FUZZ_ASSERT(speed >= 1 && speed <= 20);
        } catch (const vantrel::Failure& f) {
            expectedFailureOnly(f);
        }
    }
    try {
        FUZZ_ASSERT(std::isfinite(vantrel::toFloatingPoint(text)));
    } catch (const vantrel::Failure& f) {
        expectedFailureOnly(f);
    }
    return 0;
}
