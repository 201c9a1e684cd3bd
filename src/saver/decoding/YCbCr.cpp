/*
 * Turns 8-bit YCbCr planes into opaque RGB32 rows. fromCode picks the red and blue luma weights
 * for an H.273 matrix code. yCbCrRowsToRgb derives the other conversion factors from those weights
 * once per call, then walks each output row, reading each pixel's colour sample at its position
 * shifted down by the subsampling shifts.
 */
#include "decoding/YCbCr.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

bool YCbCrMatrix::fromCode(int matrixCoefficients, bool fullRange, YCbCrMatrix& out) {
    switch (matrixCoefficients) {
    case 1: // BT.709
        out = {0.2126F, 0.0722F, fullRange};
        return true;
    case 2: // unspecified: taken as BT.601, as libheif does
    case 5:
    case 6: // BT.601
        out = {0.299F, 0.114F, fullRange};
        return true;
    case 9:
    case 10: // BT.2020
        out = {0.2627F, 0.0593F, fullRange};
        return true;
    default:
        return false;
    }
}

void yCbCrRowsToRgb(const YCbCrPlanes& planes, const YCbCrMatrix& matrix, int width, int top,
                    int rows, QRgb* out, int outStride) {
    // Green's weight is what red and blue leave. For BT.601 (0.299, 0.114) the factors come to rCr
    // = 1.402, bCb = 1.772, gCr ≈ 0.714 and gCb ≈ 0.344.
    const float kr = matrix.kr, kb = matrix.kb, kg = 1.0F - kr - kb;
    const float rCr = 2.0F * (1.0F - kr), bCb = 2.0F * (1.0F - kb);
    const float gCr = 2.0F * kr * (1.0F - kr) / kg, gCb = 2.0F * kb * (1.0F - kb) / kg;
    // Video range stretches luma 16-235 onto 0-255; for example, 235 gives (235 - 16) * 255 / 219
    // = 255.
    const float yScale = matrix.fullRange ? 1.0F : 255.0F / 219.0F;
    const float yOffset = matrix.fullRange ? 0.0F : 16.0F;
    const float cScale = matrix.fullRange ? 1.0F : 255.0F / 224.0F;
    const auto channel = [](float value) {
        // Rounds first, then clamps, so values outside the gamut land on 0 or 255.
        return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
    };
    for (int row = 0; row < rows; ++row) {
        const int y = top + row;
        const uint8_t* luma = planes.y + static_cast<ptrdiff_t>(y) * planes.yStride;
        // With 4:2:0 (both shifts 1), pixel (5, 3) reads colour sample (2, 1).
        const ptrdiff_t colourRow = static_cast<ptrdiff_t>(y >> planes.shiftY) * planes.cStride;
        const uint8_t* cb = planes.cb + colourRow;
        const uint8_t* cr = planes.cr + colourRow;
        QRgb* line = out + static_cast<ptrdiff_t>(row) * outStride;
        for (int x = 0; x < width; ++x) {
            const float l = (static_cast<float>(luma[x]) - yOffset) * yScale;
            const int c = x >> planes.shiftX;
            const float u = (static_cast<float>(cb[c]) - 128.0F) * cScale;
            const float v = (static_cast<float>(cr[c]) - 128.0F) * cScale;
            line[x] =
                qRgb(channel(l + rCr * v), channel(l - gCb * u - gCr * v), channel(l + bCb * u));
        }
    }
}

} // namespace vantrel
