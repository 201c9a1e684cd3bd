#include "decoding/PhoneFormats.h"

#include "decoding/AreaShrinker.h"
#include "decoding/LoadResult.h"

#include <QColorSpace>
#include <QPointF>
#include <QThread>
#include <QTransform>
#include <algorithm>
#include <array>
#include <avif/avif.h>
#include <cmath>
#include <cstring>
#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>
#include <libheif/heif.h>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace vantrel {
namespace {

// No camera makes pictures near this size; anything declaring more is a broken or hostile file.
constexpr qint64 kMaxDeclaredPixels = 400'000'000;

// The widest or highest HEIF picture that is read, panoramas included.
constexpr int kMaxHeifSide = 16385;

DecodedPicture failed(qint16 code) {
    DecodedPicture picture;
    picture.loadResult = code;
    return picture;
}

/// Whether a picture of `width` x `height` (as the file declares it) may be decoded: its 8-bit
/// RGBA output must fit the budget, whatever the library needs besides.
bool declaredSizeFits(qint64 width, qint64 height) {
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 || height > INT_MAX / 4)
        return false;
    return width * height <= kMaxDeclaredPixels &&
           fitsMemory(QSize(int(width), int(height)), 4, kDecodeBudgetBytes);
}

/// The colour space of an ICC profile; none (taken as sRGB) when Qt cannot use it.
QColorSpace fromIcc(const QByteArray& icc) {
    return icc.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(icc);
}

/// The colour space that coded colour primaries (ITU-T H.273) name, for the wide gamuts that
/// cameras use; none for sRGB and for what cannot be shown faithfully anyway.
QColorSpace fromPrimaries(int primaries) {
    switch (primaries) {
    case 12: // Display P3
        return QColorSpace(QColorSpace::DisplayP3);
    case 9: // BT.2020 with a gamma-like transfer
        return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.708, 0.292), QPointF(0.170, 0.797),
                           QPointF(0.131, 0.046), QColorSpace::TransferFunction::SRgb);
    default:
        return {};
    }
}

/// How a picture's stored pixels are brought upright after they are shrunk: turned (a multiple
/// of a quarter), then mirrored.
struct Upright {
    QTransform turn;
    bool mirrorLeftRight = false;
    bool mirrorTopBottom = false;

    QImageIOHandler::Transformations orientation() const {
        return turn.m11() == 0 ? QImageIOHandler::TransformationRotate90
                               : QImageIOHandler::TransformationNone;
    }
};

/// The size, in the stored sense, that a picture of `stored` pixels is shrunk to so that it
/// fits `bound` once upright; `stored` itself when it fits already.
QSize shrunkSize(QSize stored, const Upright& upright, QSize bound) {
    return decodeSizeFor(stored, upright.orientation(), bound);
}

/// Turns the picture `image` (already shrunk from `stored` pixels, or `stored` itself) upright
/// and brings it to the view's formats and to sRGB.
DecodedPicture finishShrunk(QImage image, QSize stored, const QColorSpace& colours,
                            const Upright& upright) {
    if (image.isNull())
        return failed(loadresult::OutOfMemory);
    DecodedPicture picture;
    picture.fullSize = uprightSize(stored, upright.orientation());
    picture.reduced = image.size() != stored;
    if (!upright.turn.isIdentity())
        image = image.transformed(upright.turn);
    if (upright.mirrorLeftRight || upright.mirrorTopBottom)
        image.mirror(upright.mirrorLeftRight, upright.mirrorTopBottom);
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    // A wide-gamut picture's colours brought into sRGB, at the size shown.
    if (colours.isValid() && colours != QColorSpace(QColorSpace::SRgb)) {
        image.setColorSpace(colours);
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    if (image.isNull())
        return failed(loadresult::OutOfMemory);
    picture.image = std::move(image);
    return picture;
}

/// Scales the whole decoded picture (its pixels still in the file's stored sense) smoothly to
/// fit `bound`, then finishes it as finishShrunk() does.
DecodedPicture finish(QImage image, QSize bound, const QColorSpace& colours = {},
                      const Upright& upright = {}) {
    if (image.isNull())
        return failed(loadresult::OutOfMemory);
    const QSize stored = image.size();
    const QSize wanted = shrunkSize(stored, upright, bound);
    // Averaged down a row at a time: no converted copy of the whole picture on the way.
    if (wanted != stored)
        image = shrinkByArea(image, wanted);
    return finishShrunk(std::move(image), stored, colours, upright);
}

/// The rows of a picture being decoded, taken top to bottom in the stored sense and averaged
/// down to the size shown as they come (kept as they are when it is shown at its own size), so
/// that the picture never exists at its own size in our memory.
class RowSink {
public:
    RowSink(QSize stored, QSize bound, bool alpha, const Upright& upright = {})
        : m_shrinker(stored, shrunkSize(stored, upright, bound), alpha), m_upright(upright) {}

    bool isNull() const { return m_shrinker.isNull(); }
    int width() const { return m_shrinker.sourceSize().width(); }
    int height() const { return m_shrinker.sourceSize().height(); }
    bool complete() const { return m_shrinker.complete(); }

    void addRow(const QRgb* premultiplied) { m_shrinker.addRow(premultiplied); }
    void addRow(const uchar* pixels, QImage::Format format) { m_shrinker.addRow(pixels, format); }

    /// The picture once every row has come; an invalid file's error when rows are missing.
    DecodedPicture finish(const QColorSpace& colours) const {
        if (!m_shrinker.complete())
            return failed(loadresult::InvalidFormat);
        return finishShrunk(m_shrinker.result(), m_shrinker.sourceSize(), colours, m_upright);
    }

private:
    AreaShrinker m_shrinker;
    Upright m_upright;
};

// ---- HEIF: libheif (with libde265 for HEVC) --------------------------------------------------

qint16 codeForHeifError(const heif_error& error) {
    switch (error.code) {
    case heif_error_Memory_allocation_error:
        return loadresult::OutOfMemory;
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
        return loadresult::FormatNotSupported;
    default:
        return loadresult::InvalidFormat;
    }
}

using HeifHandle = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;

/// The colours of a HEIF picture by its ICC profile or its coded primaries; none for sRGB.
QColorSpace heifColours(const heif_image_handle* handle) {
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)),
                       Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            return fromIcc(icc);
        break;
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
            const QColorSpace named = fromPrimaries(nclx->color_primaries);
            heif_nclx_color_profile_free(nclx);
            return named;
        }
        break;
    }
    default:
        break;
    }
    return {};
}

/// The smallest of the picture's thumbnails that covers `wanted` and has the shape of
/// `fullSize`; none when the picture itself must be decoded.
HeifHandle coveringThumbnail(const heif_image_handle* picture, QSize fullSize, QSize wanted) {
    HeifHandle best(nullptr, &heif_image_handle_release);
    const int count = heif_image_handle_get_number_of_thumbnails(picture);
    if (wanted == fullSize || count <= 0 || count > 16)
        return best;
    std::array<heif_item_id, 16> ids{};
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(picture, ids.data(), count);
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(picture, ids[size_t(i)], &raw).code != heif_error_Ok ||
            !raw)
            continue;
        HeifHandle candidate(raw, &heif_image_handle_release);
        const qint64 w = heif_image_handle_get_width(raw), h = heif_image_handle_get_height(raw);
        const bool covers = w >= wanted.width() && h >= wanted.height() && w < fullSize.width();
        // Within a pixel of the picture's proportions at the thumbnail's size.
        const bool sameShape = std::abs(w * fullSize.height() - h * fullSize.width()) <=
                               std::max(fullSize.width(), fullSize.height());
        if (covers && sameShape && (!best || w < heif_image_handle_get_width(best.get())))
            best = std::move(candidate);
    }
    return best;
}

using HeifImage = std::unique_ptr<heif_image, decltype(&heif_image_release)>;

/// Told by decodeHeifPlanes() when the library gives the pixels in a form it does not read.
constexpr qint16 kOtherForm = std::numeric_limits<qint16>::min();

/// One plane of a decoded HEIF picture, read a row at a time as 8-bit values.
class HeifPlane {
public:
    /// The plane `channel` of `image`, when it has `size` and 8 to 16 bits a value.
    HeifPlane(const heif_image* image, heif_channel channel, QSize size) {
        if (!heif_image_has_channel(image, channel) ||
            heif_image_get_width(image, channel) != size.width() ||
            heif_image_get_height(image, channel) != size.height())
            return;
        const int bits = heif_image_get_bits_per_pixel_range(image, channel);
        const int stored = heif_image_get_bits_per_pixel(image, channel);
        if (bits < 8 || bits > 16 || stored != (bits > 8 ? 16 : 8))
            return;
        m_data = heif_image_get_plane_readonly(image, channel, &m_stride);
        m_shift = bits - 8;
    }

    bool isNull() const { return m_data == nullptr; }

    /// The value at (`x`, `y`), its deeper bits cut off as the library's own conversion to
    /// 8 bits does.
    int at(int x, int y) const {
        const uint8_t* row = m_data + qsizetype(y) * m_stride;
        if (m_shift == 0)
            return row[x];
        uint16_t value;
        std::memcpy(&value, row + qsizetype(x) * 2, 2);
        return std::min(255, value >> m_shift);
    }

private:
    const uint8_t* m_data = nullptr;
    int m_stride = 0;
    int m_shift = 0;
};

/// Decodes `source` in the form the library makes before it interleaves: planes of red, green
/// and blue (libheif turns the coded YCbCr into these in every case) or of grey, each with an
/// optional alpha plane, which are interleaved a row at a time into the sink. kOtherForm when
/// the pixels come in another form.
DecodedPicture decodeHeifPlanes(const heif_image_handle* source,
                                const heif_decoding_options* options, QSize bound,
                                bool premultiplied, const QColorSpace& colours) {
    heif_image* raw = nullptr;
    const heif_error error =
        heif_decode_image(source, &raw, heif_colorspace_undefined, heif_chroma_undefined, options);
    if (error.code != heif_error_Ok || !raw)
        return failed(codeForHeifError(error));
    HeifImage decoded(raw, &heif_image_release);
    const heif_colorspace space = heif_image_get_colorspace(raw);
    const heif_chroma chroma = heif_image_get_chroma_format(raw);
    const bool rgb = space == heif_colorspace_RGB && chroma == heif_chroma_444;
    const bool grey = space == heif_colorspace_monochrome && chroma == heif_chroma_monochrome;
    if (!rgb && !grey)
        return failed(kOtherForm);
    const heif_channel first = rgb ? heif_channel_R : heif_channel_Y;
    const QSize size(heif_image_get_width(raw, first), heif_image_get_height(raw, first));
    if (size.isEmpty())
        return failed(loadresult::InvalidFormat);
    const HeifPlane red(raw, first, size);
    const HeifPlane green(raw, rgb ? heif_channel_G : first, size);
    const HeifPlane blue(raw, rgb ? heif_channel_B : first, size);
    const bool alpha = heif_image_has_channel(raw, heif_channel_Alpha) != 0;
    const HeifPlane opacity(raw, heif_channel_Alpha, size);
    if (red.isNull() || green.isNull() || blue.isNull() || (alpha && opacity.isNull()))
        return failed(kOtherForm);
    RowSink sink(size, bound, alpha);
    std::vector<QRgb> row(size_t(size.width()));
    if (sink.isNull())
        return failed(loadresult::OutOfMemory);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int a = alpha ? opacity.at(x, y) : 255;
            if (premultiplied || !alpha) // a colour may not exceed its alpha when premultiplied
                row[size_t(x)] = qRgba(std::min(red.at(x, y), a), std::min(green.at(x, y), a),
                                       std::min(blue.at(x, y), a), a);
            else
                row[size_t(x)] =
                    qPremultiply(qRgba(red.at(x, y), green.at(x, y), blue.at(x, y), a));
        }
        sink.addRow(row.data());
    }
    return sink.finish(colours);
}

/// Decodes `source` through the library's own conversion to interleaved 8-bit RGB(A), for the
/// forms that decodeHeifPlanes() does not read: a copy of the whole picture at its own size.
DecodedPicture decodeHeifInterleaved(const heif_image_handle* source,
                                     const heif_decoding_options* options, QSize bound, bool alpha,
                                     bool premultiplied, const QColorSpace& colours) {
    heif_image* raw = nullptr;
    const heif_error error = heif_decode_image(
        source, &raw, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options);
    if (error.code != heif_error_Ok || !raw)
        return failed(codeForHeifError(error));
    const HeifImage decoded(raw, &heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(raw, heif_channel_interleaved);
    const int height = heif_image_get_height(raw, heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0 ||
        heif_image_get_bits_per_pixel_range(raw, heif_channel_interleaved) != 8)
        return failed(loadresult::InvalidFormat);
    const QImage::Format format = !alpha          ? QImage::Format_RGB888
                                  : premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                                  : QImage::Format_RGBA8888;
    // The library's pixels, borrowed while `decoded` lives: finish() always makes its own copy.
    const QImage borrowed(pixels, width, height, stride, format);
    DecodedPicture picture = finish(borrowed, bound, colours);
    if (picture.image.constBits() == borrowed.constBits())
        picture.image = picture.image.copy();
    return picture;
}

DecodedPicture decodeHeif(const QByteArray& bytes, QSize bound) {
    static const bool initialised = [] {
        return heif_init(nullptr).code == heif_error_Ok;
    }();
    if (!initialised)
        return failed(loadresult::FormatNotSupported);
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    if (!context)
        return failed(loadresult::OutOfMemory);
    // The library refuses any picture, a grid's or an overlay's composed one too, that is this
    // wide or high: the sizes in a grid's own description are checked by nothing else.
    heif_context_set_maximum_image_size_limit(context.get(), kMaxHeifSide);
    heif_error error = heif_context_read_from_memory_without_copy(
        context.get(), bytes.constData(), static_cast<size_t>(bytes.size()), nullptr);
    if (error.code != heif_error_Ok)
        return failed(codeForHeifError(error));
    // A burst or a multi-image file shows its primary picture; a file without one is broken.
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok || !rawHandle)
        return failed(loadresult::InvalidFormat);
    const HeifHandle handle(rawHandle, &heif_image_handle_release);
    // The size after the file's own turning and cropping: what the decode makes.
    const QSize fullSize(heif_image_handle_get_width(handle.get()),
                         heif_image_handle_get_height(handle.get()));
    if (!declaredSizeFits(fullSize.width(), fullSize.height()))
        return failed(loadresult::OutOfMemory);
    // Shown small (a thumbnail or a preview), the file's own thumbnail does when it is large
    // enough and has the picture's shape, so turned the same way.
    const HeifHandle thumbnail =
        coveringThumbnail(handle.get(), fullSize, decodeSizeFor(fullSize, {}, bound));
    const heif_image_handle* source = thumbnail ? thumbnail.get() : handle.get();
    const bool alpha = heif_image_handle_has_alpha_channel(source) != 0;
    const std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), &heif_decoding_options_free);
    if (!options)
        return failed(loadresult::OutOfMemory);
    // irot/imir are applied here, once; an EXIF orientation in the file describes the stored
    // pixels and is not applied on top of them.
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 1;
    const QColorSpace colours =
        heifColours(source).isValid() ? heifColours(source) : heifColours(handle.get());
    const bool premultiplied = heif_image_handle_is_premultiplied_alpha(source) != 0;
    DecodedPicture picture = decodeHeifPlanes(source, options.get(), bound, premultiplied, colours);
    if (picture.loadResult == kOtherForm)
        picture =
            decodeHeifInterleaved(source, options.get(), bound, alpha, premultiplied, colours);
    if (thumbnail && picture.loadResult == loadresult::Ok) {
        picture.fullSize = fullSize;
        picture.reduced = true;
    }
    return picture;
}

// ---- AVIF: libavif (with dav1d) --------------------------------------------------------------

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
        return failed(loadresult::OutOfMemory);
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
        return failed(loadresult::OutOfMemory);
    if (result != AVIF_RESULT_OK)
        return failed(codeForAvifResult(result));
    if (!declaredSizeFits(decoder->image->width, decoder->image->height))
        return failed(loadresult::OutOfMemory);
    result = avifDecoderNextImage(decoder.get()); // the first frame of a sequence
    if (result != AVIF_RESULT_OK)
        return failed(codeForAvifResult(result));
    const avifImage* decoded = decoder->image;
    if (!declaredSizeFits(decoded->width, decoded->height))
        return failed(loadresult::OutOfMemory);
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
        return failed(loadresult::OutOfMemory);
    // The colours are converted a band of rows at a time into a buffer of the band's size, and
    // its rows go to the sink. Each band is converted with two rows of context above and below
    // (whole rows of subsampled colour), so that colour smoothed across rows meets the same
    // neighbours as in one conversion of the whole picture.
    constexpr int kBandRows = 32, kContext = 2;
    std::vector<uint8_t> band(size_t(width) * 4 * (kBandRows + 2 * kContext));
    const std::unique_ptr<avifImage, decltype(&avifImageDestroy)> view(avifImageCreateEmpty(),
                                                                       &avifImageDestroy);
    if (!view)
        return failed(loadresult::OutOfMemory);
    for (int top = 0; top < height; top += kBandRows) {
        const int from = std::max(0, top - kContext);
        const int to = std::min(height, top + kBandRows + kContext);
        const avifCropRect rect{0, uint32_t(from), uint32_t(width), uint32_t(to - from)};
        result = avifImageSetViewRect(view.get(), decoded, &rect);
        if (result != AVIF_RESULT_OK)
            return failed(codeForAvifResult(result));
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
            return failed(codeForAvifResult(result));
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

// ---- JPEG XL: libjxl -------------------------------------------------------------------------

/// Puts the pieces of rows that libjxl hands out, in no fixed order and from several threads,
/// back in order: a row is kept (at 8 bits a channel) from its first piece until all of it has
/// come, and every row that is whole and next in turn goes on to the sink and is let go.
/// The pieces come as floats: libjxl 0.7 hands out pieces while it decodes only in that type;
/// for any other it decodes the whole picture into a buffer of its own first.
class RowReorder {
public:
    /// `channels`: 3 (RGB) or 4 (RGBA, unpremultiplied unless `premultiplied`).
    RowReorder(RowSink& sink, int channels, bool premultiplied)
        : m_sink(sink), m_channels(size_t(channels)),
          m_format(channels == 3   ? QImage::Format_RGB888
                   : premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                   : QImage::Format_RGBA8888),
          m_rows(size_t(sink.height())), m_arrived(size_t(sink.height()), 0) {}

    static void take(void* opaque, size_t x, size_t y, size_t count, const void* pixels) {
        static_cast<RowReorder*>(opaque)->put(x, y, count, static_cast<const float*>(pixels));
    }

    /// Whether a piece fell outside the picture or memory for a row could not be had.
    bool broken() const {
        const std::lock_guard lock(m_mutex);
        return m_broken;
    }

private:
    void put(size_t x, size_t y, size_t count, const float* pixels) {
        const std::lock_guard lock(m_mutex);
        const auto width = size_t(m_sink.width());
        if (m_broken || y >= m_rows.size() || y < m_next || x > width || count > width - x ||
            m_arrived[y] + count > width) {
            m_broken = true;
            return;
        }
        std::unique_ptr<uchar[]>& row = m_rows[y];
        if (!row) {
            row.reset(new (std::nothrow) uchar[width * m_channels]);
            if (!row) {
                m_broken = true;
                return;
            }
        }
        uchar* out = row.get() + x * m_channels;
        for (size_t i = 0; i < count * m_channels; ++i)
            out[i] = uchar(std::lround(std::clamp(pixels[i], 0.0F, 1.0F) * 255.0F));
        m_arrived[y] += count;
        while (m_next < m_rows.size() && m_arrived[m_next] == width) {
            m_sink.addRow(m_rows[m_next].get(), m_format);
            m_rows[m_next].reset();
            ++m_next;
        }
    }

    mutable std::mutex m_mutex;
    RowSink& m_sink;
    size_t m_channels;
    QImage::Format m_format;
    std::vector<std::unique_ptr<uchar[]>> m_rows;
    std::vector<size_t> m_arrived;
    size_t m_next = 0;
    bool m_broken = false;
};

DecodedPicture decodeJpegXl(const QByteArray& bytes, QSize bound) {
    const std::unique_ptr<JxlDecoder, decltype(&JxlDecoderDestroy)> decoder(
        JxlDecoderCreate(nullptr), &JxlDecoderDestroy);
    const std::unique_ptr<void, decltype(&JxlThreadParallelRunnerDestroy)> runner(
        JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()),
        &JxlThreadParallelRunnerDestroy);
    if (!decoder || !runner)
        return failed(loadresult::OutOfMemory);
    // The library turns the picture by the orientation in its header (keep_orientation off).
    if (JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                     JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                           static_cast<size_t>(bytes.size())) != JXL_DEC_SUCCESS)
        return failed(loadresult::InvalidFormat);
    JxlDecoderCloseInput(decoder.get());
    JxlPixelFormat format{3, JXL_TYPE_FLOAT, JXL_NATIVE_ENDIAN, 0};
    std::optional<RowSink> sink;
    std::optional<RowReorder> reorder;
    QColorSpace colours;
    bool lossyColours = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        switch (status) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                return failed(loadresult::InvalidFormat);
            lossyColours = !info.uses_original_profile;
            if (!declaredSizeFits(info.xsize, info.ysize))
                return failed(loadresult::OutOfMemory);
            // The sizes are told before turning; the rows come turned.
            const bool quarter = info.orientation > JXL_ORIENT_ROTATE_180;
            const QSize turned(int(quarter ? info.ysize : info.xsize),
                               int(quarter ? info.xsize : info.ysize));
            sink.emplace(turned, bound, info.alpha_bits > 0);
            if (sink->isNull())
                return failed(loadresult::OutOfMemory);
            format.num_channels = info.alpha_bits > 0 ? 4 : 3;
            reorder.emplace(*sink, int(format.num_channels), info.alpha_premultiplied != 0);
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            // Pictures coded in the format's own colour space come out in sRGB straight away;
            // the others in their colours, which are brought to sRGB if need be.
            JxlColorEncoding encoding;
            if (lossyColours) {
                JxlColorEncodingSetToSRGB(&encoding, JXL_FALSE);
                if (JxlDecoderSetPreferredColorProfile(decoder.get(), &encoding) == JXL_DEC_SUCCESS)
                    break;
            }
            const bool named = JxlDecoderGetColorAsEncodedProfile(decoder.get(), nullptr,
                                                                  JXL_COLOR_PROFILE_TARGET_DATA,
                                                                  &encoding) == JXL_DEC_SUCCESS;
            if (named && encoding.color_space == JXL_COLOR_SPACE_RGB &&
                encoding.white_point == JXL_WHITE_POINT_D65 &&
                encoding.primaries == JXL_PRIMARIES_SRGB &&
                encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB)
                break;
            size_t size = 0;
            if (JxlDecoderGetICCProfileSize(decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                            &size) != JXL_DEC_SUCCESS ||
                size == 0 || size > 4 * 1024 * 1024)
                break;
            QByteArray icc(qsizetype(size), Qt::Uninitialized);
            if (JxlDecoderGetColorAsICCProfile(
                    decoder.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                    reinterpret_cast<uint8_t*>(icc.data()), size) == JXL_DEC_SUCCESS)
                colours = fromIcc(icc);
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            // The rows come to the reorder buffer as they are decoded: no buffer for the whole
            // picture.
            if (!reorder || JxlDecoderSetImageOutCallback(decoder.get(), &format, &RowReorder::take,
                                                          &*reorder) != JXL_DEC_SUCCESS)
                return failed(loadresult::InvalidFormat);
            break;
        case JXL_DEC_FULL_IMAGE: // the first frame is the picture
        case JXL_DEC_SUCCESS:
            if (!sink || !reorder || reorder->broken())
                return failed(loadresult::InvalidFormat);
            return sink->finish(colours);
        case JXL_DEC_NEED_MORE_INPUT: // the whole file was given: it is cut short
        case JXL_DEC_ERROR:
        default:
            return failed(loadresult::InvalidFormat);
        }
    }
}

} // namespace

PhoneFormat phoneFormatOf(const QByteArray& head) {
    const auto* data = reinterpret_cast<const uint8_t*>(head.constData());
    const JxlSignature jxl = JxlSignatureCheck(data, size_t(head.size()));
    if (jxl == JXL_SIG_CODESTREAM || jxl == JXL_SIG_CONTAINER)
        return PhoneFormat::JpegXl;
    // The brands of the file's `ftyp` box, as libheif reads them: the major brand decides; a
    // general image brand says HEIF unless AV1 is named.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return PhoneFormat::None;
    const int size = int(std::min<qsizetype>(head.size(), INT_MAX));
    const heif_brand2 major = heif_read_main_brand(data, size);
    const auto isMajor = [&](std::initializer_list<const char*> brands) {
        return std::any_of(brands.begin(), brands.end(),
                           [&](const char* brand) { return major == heif_fourcc_to_brand(brand); });
    };
    const auto named = [&](std::initializer_list<const char*> brands) {
        return isMajor(brands) || std::any_of(brands.begin(), brands.end(), [&](const char* brand) {
                   return heif_has_compatible_brand(data, size, brand) == 1;
               });
    };
    const std::initializer_list<const char*> hevc{"heic", "heix", "heim", "heis", "hevc", "hevx"};
    if (named({"avif", "avis"}) && !isMajor(hevc))
        return PhoneFormat::Avif;
    if (named(hevc) || named({"mif1", "msf1"}))
        return PhoneFormat::Heif;
    return PhoneFormat::None;
}

DecodedPicture decodePhonePicture(PhoneFormat format, const QByteArray& bytes, QSize bound) {
    try {
        switch (format) {
        case PhoneFormat::Heif:
            return decodeHeif(bytes, bound);
        case PhoneFormat::Avif:
            return decodeAvif(bytes, bound);
        case PhoneFormat::JpegXl:
            return decodeJpegXl(bytes, bound);
        case PhoneFormat::None:
            break;
        }
        return failed(loadresult::UnknownType);
    } catch (const std::bad_alloc&) {
        return failed(loadresult::OutOfMemory);
    }
}

} // namespace vantrel
