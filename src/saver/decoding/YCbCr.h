#pragma once

#include <QRgb>
#include <cstdint>

namespace vantrel {

/// How a picture's YCbCr values map to RGB: the luma weights of red and blue (ITU-T H.273
/// matrix coefficients) and whether the values use the full 8-bit range or the video range
/// (luma 16-235, colour 16-240).
struct YCbCrMatrix {
    float kr = 0.299F; // BT.601
    float kb = 0.114F;
    bool fullRange = true;

    /// The matrix that the H.273 code `matrixCoefficients` names, when it is one of the
    /// plain luma-weight ones (BT.601, BT.709, BT.2020 non-constant); false for the others.
    static bool fromCode(int matrixCoefficients, bool fullRange, YCbCrMatrix& out);
};

/// 8-bit planes of a YCbCr picture; the two colour planes subsampled by 2^shiftX across and
/// 2^shiftY down (4:2:0: 1 and 1, 4:2:2: 1 and 0, 4:4:4: 0 and 0).
struct YCbCrPlanes {
    const uint8_t* y = nullptr;
    int yStride = 0;
    const uint8_t* cb = nullptr;
    const uint8_t* cr = nullptr;
    int cStride = 0;
    int shiftX = 0;
    int shiftY = 0;
};

/// Converts `rows` rows of `width` pixels, from row `top` of `planes`, to opaque RGB32 in
/// `out`, whose rows are `outStride` pixels apart. Each pixel takes the colour sample that
/// covers it (no smoothing between samples), as libheif does.
void yCbCrRowsToRgb(const YCbCrPlanes& planes, const YCbCrMatrix& matrix, int width, int top,
                    int rows, QRgb* out, int outStride);

} // namespace vantrel
