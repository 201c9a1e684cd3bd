// AVIF through libavif, which decodes AV1 with dav1d.
#include "decodehelper/Codec.h"
#include "decodehelper/DecodedRows.h"
#include "decoding/LoadResult.h"

#include <QThread>
#include <algorithm>
#include <avif/avif.h>
#include <cstring>
#include <memory>
#include <vector>

namespace vantrel {
namespace {

qint16 codeForAvifResult(avifResult result) {
    switch (result) {
    case AVIF_RESULT_OUT_OF_MEMORY:
        return loadresult::OutOfMemory;
    case AVIF_RESULT_NO_CODEC_AVAILABLE:
        return loadresult::FormatNotSupported;
    default:
        return loadresult::InvalidFormat;
    }
}

DecodedPicture decodeAvif(const QByteArray& bytes, QSize bound) {
    const std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(),
                                                                              &avifDecoderDestroy);
    if (!decoder)
        return failedPicture(loadresult::OutOfMemory);
    decoder->maxThreads = std::max(1, QThread::idealThreadCount());
    decoder->imageSizeLimit = static_cast<uint32_t>(kDecodeBudgetBytes / 4);
    // The file's irot/imir are what turn the picture; its EXIF is not read a second time.
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    avifResult result =
        avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()));
    if (result == AVIF_RESULT_OK)
        result = avifDecoderParse(decoder.get());
    // The library's own check of the declared size against the limits above tells only in words.
    if (result != AVIF_RESULT_OK && std::strstr(decoder->diag.error, "too large"))
        return failedPicture(loadresult::OutOfMemory);
    if (result != AVIF_RESULT_OK)
        return failedPicture(codeForAvifResult(result));
    if (!declaredSizeFits(decoder->image->width, decoder->image->height))
        return failedPicture(loadresult::OutOfMemory);
    result = avifDecoderNextImage(decoder.get()); // the first frame of a sequence
    if (result != AVIF_RESULT_OK)
        return failedPicture(codeForAvifResult(result));
    const avifImage* decoded = decoder->image;
    if (!declaredSizeFits(decoded->width, decoded->height))
        return failedPicture(loadresult::OutOfMemory);
    const bool alpha = decoded->alphaPlane != nullptr;
    // The container's transforms come in this order: turn (anti-clockwise), then mirror.
    Upright upright;
    if (decoded->transformFlags & AVIF_TRANSFORM_IROT)
        upright.turn.rotate(-90.0 * (decoded->irot.angle & 3));
    const bool mirrored = (decoded->transformFlags & AVIF_TRANSFORM_IMIR) != 0;
    upright.mirrorLeftRight = mirrored && decoded->imir.mode == 1;
    upright.mirrorTopBottom = mirrored && decoded->imir.mode == 0;
    const int width = int(decoded->width), height = int(decoded->height);
    RowSink sink(QSize(width, height), bound, alpha, upright);
    if (sink.isNull())
        return failedPicture(loadresult::OutOfMemory);
    // The colours are converted a band of rows at a time into a buffer of the band's size, and
    // its rows go to the sink. Each band is converted with two rows of context above and below
    // (whole rows of subsampled colour), so that colour smoothed across rows meets the same
    // neighbours as in one conversion of the whole picture.
    constexpr int kBandRows = 32, kContext = 2;
    std::vector<uint8_t> band(size_t(width) * 4 * (kBandRows + 2 * kContext));
    const std::unique_ptr<avifImage, decltype(&avifImageDestroy)> view(avifImageCreateEmpty(),
                                                                       &avifImageDestroy);
    if (!view)
        return failedPicture(loadresult::OutOfMemory);
    for (int top = 0; top < height; top += kBandRows) {
        const int from = std::max(0, top - kContext);
        const int to = std::min(height, top + kBandRows + kContext);
        const avifCropRect rect{0, uint32_t(from), uint32_t(width), uint32_t(to - from)};
        result = avifImageSetViewRect(view.get(), decoded, &rect);
        if (result != AVIF_RESULT_OK)
            return failedPicture(codeForAvifResult(result));
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, view.get());
        rgb.depth = 8;
        // BGRA bytes are Qt's 32-bit formats on a little-endian machine; without alpha the
        // library fills it opaque.
        rgb.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;
        rgb.alphaPremultiplied = alpha ? AVIF_TRUE : AVIF_FALSE;
        rgb.pixels = band.data();
        rgb.rowBytes = uint32_t(width) * 4;
        result = avifImageYUVToRGB(view.get(), &rgb);
        if (result != AVIF_RESULT_OK)
            return failedPicture(codeForAvifResult(result));
        for (int y = top; y < std::min(height, top + kBandRows); ++y)
            sink.addRow(
                reinterpret_cast<const QRgb*>(band.data() + size_t(y - from) * rgb.rowBytes));
    }
    const QColorSpace colours =
        decoded->icc.size > 0 ? fromIcc(QByteArray(reinterpret_cast<const char*>(decoded->icc.data),
                                                   qsizetype(decoded->icc.size)))
                              : fromPrimaries(decoded->colorPrimaries);
    return sink.finish(colours);
}

bool isAvif(const QByteArray& head) {
    const avifROData data{reinterpret_cast<const uint8_t*>(head.constData()),
                          static_cast<size_t>(head.size())};
    return avifPeekCompatibleFileType(&data) == AVIF_TRUE;
}

DecodedPicture decodeAvifFile(QIODevice& file, const QString&, QSize bound) {
    return decodeWholeFile(file, bound, &decodeAvif);
}

} // namespace

extern const Codec kAvifCodec{"avif", &isAvif, &decodeAvifFile};

} // namespace vantrel
