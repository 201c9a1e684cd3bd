/*
 * Decodes HEIF, AVIF and JPEG XL pictures through libheif, libavif and libjxl into DecodedPicture
 * values sized for a display bound. phoneFormatOf tells the format from the file's first bytes,
 * and decodePhonePicture dispatches to the matching decoder, turning std::bad_alloc into an
 * out-of-memory code. Each decoder checks the declared size against a pixel cap and the memory
 * budget before decoding, maps library errors to loadresult codes, and hands its pixels to
 * finish(), which shrinks, turns, mirrors, converts the format and brings wide-gamut colours to
 * sRGB. heifCompositesFit walks the HEIF box structure to refuse grid and overlay items whose
 * canvas is too large.
 */
#include "display/PhoneFormats.h"

#include "display/AreaShrinker.h"
#include "display/LoadResult.h"

#include <QColorSpace>
#include <QHash>
#include <QPointF>
#include <QThread>
#include <QTransform>
#include <array>
#include <avif/avif.h>
#include <cstring>
#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>
#include <libheif/heif.h>
#include <memory>
#include <new>

namespace vantrel {
namespace {

// No camera makes pictures near this size; anything declaring more is a broken or hostile file.
constexpr qint64 kMaxDeclaredPixels = 400'000'000;

// Only the load code is set; every other field keeps its default.
DecodedPicture failed(qint16 code) {
    DecodedPicture picture;
    picture.loadResult = code;
    return picture;
}

/// Whether a picture of `width` x `height` (as the file declares it) may be decoded: its 8-bit
/// RGBA output must fit the budget, whatever the library needs besides.
bool declaredSizeFits(qint64 width, qint64 height) {
    // The INT_MAX / 4 bound keeps a row of 4-byte pixels and the int QSize below from overflowing;
    // the product is formed in qint64. Example: 20000x25000 is 500 million pixels, over the cap,
    // so it is refused.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 || height > INT_MAX / 4)
        return false;
    return width * height <= kMaxDeclaredPixels &&
           fitsMemory(QSize(int(width), int(height)), 4, kDecodeBudgetBytes);
}

/// The colour space of an ICC profile; none (taken as sRGB) when Qt cannot use it.
QColorSpace fromIcc(const QByteArray& icc) {
    // An empty profile, like one Qt cannot use, gives an invalid space, which finish() leaves
    // unconverted.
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
    // Every other code, sRGB's included, gives an invalid space, so nothing is converted.
    default:
        return {};
    }
}

/// Scales the decoded picture (its pixels still in the file's stored sense, turned by
/// `turn` afterwards) smoothly to fit `bound`, turns it, and brings it to the view's formats.
DecodedPicture finish(QImage image, QSize bound, const QColorSpace& colours = {},
                      const QTransform& turn = {}, bool mirrorLeftRight = false,
                      bool mirrorTopBottom = false) {
    // A null input is reported as out of memory.
    if (image.isNull())
        return failed(loadresult::OutOfMemory);
    const QSize stored = image.size();
    // A quarter turn shows as a zero m11: turning by 90 or 270 degrees swaps width and height.
    const bool quarter = turn.m11() == 0;
    const QImageIOHandler::Transformations orientation =
        quarter ? QImageIOHandler::TransformationRotate90 : QImageIOHandler::TransformationNone;
    // The wanted size comes back in the stored sense, since it is compared with and shrunk from
    // the unturned image.
    const QSize wanted = decodeSizeFor(stored, orientation, bound);
    DecodedPicture picture;
    picture.fullSize = uprightSize(stored, orientation);
    // reduced lets the view read the file again when it later needs more pixels.
    picture.reduced = wanted != stored;
    // Averaged down a row at a time: no converted copy of the whole picture on the way.
    if (picture.reduced)
        image = shrinkByArea(image, wanted);
    // Turning and mirroring come after the shrink, so they work on the smaller image.
    if (!turn.isIdentity())
        image = image.transformed(turn);
    if (mirrorLeftRight || mirrorTopBottom)
        image.mirror(mirrorLeftRight, mirrorTopBottom);
    // Alpha pictures end as premultiplied ARGB32, others as RGB32.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    // A wide-gamut picture's colours brought into sRGB, at the size shown.
    if (colours.isValid() && colours != QColorSpace(QColorSpace::SRgb)) {
        image.setColorSpace(colours);
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    // A null image after the conversions is reported as out of memory too.
    if (image.isNull())
        return failed(loadresult::OutOfMemory);
    picture.image = std::move(image);
    return picture;
}

// ---- HEIF: libheif (with libde265 for HEVC) --------------------------------------------------

qint16 codeForHeifError(const heif_error& error) {
    // Allocation failures give out of memory; unsupported files or features give not supported;
    // anything else gives invalid format.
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
    // ICC profiles of either kind are read as bytes, nclx gives coded primaries; a profile that
    // fails to read, or any other type, gives an invalid space.
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        // Sized from the profile size the library reports, then filled by the next call.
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
            // The nclx profile is freed before returning; only the named space is kept.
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
    // No thumbnail is looked for when the full size is wanted, or when the count is zero, negative
    // or beyond the 16 ids the array holds.
    if (wanted == fullSize || count <= 0 || count > 16)
        return best;
    std::array<heif_item_id, 16> ids{};
    // Only the ids the library actually listed are visited.
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(picture, ids.data(), count);
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(picture, ids[size_t(i)], &raw).code != heif_error_Ok ||
            !raw)
            continue;
        HeifHandle candidate(raw, &heif_image_handle_release);
        const qint64 w = heif_image_handle_get_width(raw), h = heif_image_handle_get_height(raw);
        // covers: at least the wanted size and narrower than the picture itself.
        const bool covers = w >= wanted.width() && h >= wanted.height() && w < fullSize.width();
        // Within a pixel of the picture's proportions at the thumbnail's size.
        const bool sameShape = std::abs(w * fullSize.height() - h * fullSize.width()) <=
                               std::max(fullSize.width(), fullSize.height());
        // The narrowest qualifying candidate wins; a candidate not kept is released when it goes
        // out of scope.
        if (covers && sameShape && (!best || w < heif_image_handle_get_width(best.get())))
            best = std::move(candidate);
    }
    return best;
}

/// Reads big-endian numbers from a stretch of a file without ever reading past it.
class BoxReader {
public:
    // The end is clamped to the array's size; m_bytes is a reference, so the array must outlive
    // the reader.
    BoxReader(const QByteArray& bytes, qint64 begin, qint64 end)
        : m_bytes(bytes), m_at(begin), m_end(std::min<qint64>(end, bytes.size())) {}

    bool ok() const { return m_ok; }
    qint64 at() const { return m_at; }
    // left() is 0 once any read failed, so every later read fails too: a reader stays failed.
    qint64 left() const { return m_ok ? m_end - m_at : 0; }

    // Reads `size` bytes, most significant first; size 0 returns 0 without moving; a size over 8,
    // or past the end, fails the reader.
    quint64 number(int size) {
        if (size < 0 || size > 8 || left() < size) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(m_bytes[qsizetype(m_at + i)]);
        m_at += size;
        return value;
    }
    QByteArray type() {
        // A failed read gives a name that matches none of the box types compared here.
        const quint64 value = number(4);
        QByteArray name(4, '\0');
        for (int i = 0; i < 4; ++i)
            name[i] = char((value >> (24 - 8 * i)) & 0xff);
        return name;
    }
    void skip(qint64 count) {
        // A negative or too-long skip fails the reader instead of moving.
        if (count < 0 || left() < count)
            m_ok = false;
        else
            m_at += count;
    }

    /// The next box inside this stretch: its type, and where its contents begin and end.
    bool nextBox(QByteArray& boxType, qint64& contents, qint64& end) {
        // Fewer than 8 bytes left ends the walk without failing the reader.
        if (left() < 8)
            return false;
        const qint64 start = m_at;
        quint64 size = number(4);
        boxType = type();
        // Size 1: a 64-bit size follows the type; size 0: the box runs to the end of this stretch.
        if (size == 1)
            size = number(8);
        else if (size == 0)
            size = quint64(m_end - start);
        contents = m_at;
        // A box smaller than its own header, or reaching past the stretch, fails the reader.
        // Example: starting at 100 with the stretch ending at 200, size 150 fails, and size 8
        // gives empty contents at 108.
        if (!m_ok || size < quint64(contents - start) || size > quint64(m_end - start)) {
            m_ok = false;
            return false;
        }
        // The reader moves past the whole box; callers read its contents with a new reader over
        // contents to end.
        end = start + qint64(size);
        m_at = end;
        return true;
    }

private:
    const QByteArray& m_bytes;
    qint64 m_at;
    qint64 m_end;
    bool m_ok = true;
};

// Decodes the primary picture, or a smaller thumbnail of the same shape when that covers what the
// view needs.
DecodedPicture decodeHeif(const QByteArray& bytes, QSize bound) {
    // heif_init runs once per process, through the thread-safe static initialiser; if it fails,
    // every HEIF file is reported as not supported.
    static const bool initialised = [] {
        return heif_init(nullptr).code == heif_error_Ok;
    }();
    if (!initialised)
        return failed(loadresult::FormatNotSupported);
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    if (!context)
        return failed(loadresult::OutOfMemory);
    // Without copy: the context reads straight from `bytes`, which outlives it here because the
    // context is freed when this function returns.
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
    // Both the primary picture's size and any grid or overlay canvas in the file are checked
    // before decoding.
    if (!declaredSizeFits(fullSize.width(), fullSize.height()) || !heifCompositesFit(bytes))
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
    // HDR pictures come out with 8 bits a channel, which the check below requires.
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    error = heif_decode_image(source, &rawImage, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              options.get());
    if (error.code != heif_error_Ok || !rawImage)
        return failed(codeForHeifError(error));
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> decoded(rawImage,
                                                                             &heif_image_release);
    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    // Anything but a readable 8-bit interleaved plane is refused as invalid format.
    if (!pixels || width <= 0 || height <= 0 ||
        heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved) != 8)
        return failed(loadresult::InvalidFormat);
    // RGB888 without alpha; with alpha, premultiplied or straight RGBA as the image declares.
    const QImage::Format format = !alpha ? QImage::Format_RGB888
                                  : heif_image_handle_is_premultiplied_alpha(source)
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    // The thumbnail's own colour information wins; when it has none, the primary picture's is
    // used.
    const QColorSpace colours =
        heifColours(source).isValid() ? heifColours(source) : heifColours(handle.get());
    // The library's pixels, borrowed while `decoded` lives: finish() always makes its own copy.
    const QImage borrowed(pixels, width, height, stride, format);
    DecodedPicture picture = finish(borrowed, bound, colours);
    // A thumbnail decode reports the primary picture's full size and counts as reduced, so the
    // view may read the file again for more pixels.
    if (thumbnail && picture.loadResult == loadresult::Ok) {
        picture.fullSize = fullSize;
        picture.reduced = true;
    }
    // If the result still shares the library's pixels, a deep copy is taken before `decoded` frees
    // them.
    if (picture.image.constBits() == borrowed.constBits())
        picture.image = picture.image.copy();
    return picture;
}

// ---- AVIF: libavif (with dav1d) --------------------------------------------------------------

qint16 codeForAvifResult(avifResult result) {
    // Allocation failures give out of memory, a missing AV1 codec gives not supported, anything
    // else gives invalid format.
    switch (result) {
    case AVIF_RESULT_OUT_OF_MEMORY:
        return loadresult::OutOfMemory;
    case AVIF_RESULT_NO_CODEC_AVAILABLE:
        return loadresult::FormatNotSupported;
    default:
        return loadresult::InvalidFormat;
    }
}

// Decodes the first frame of an AVIF still or sequence into a Qt 32-bit image; the container's
// turn and mirror are applied in finish().
DecodedPicture decodeAvif(const QByteArray& bytes, QSize bound) {
    const std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(),
                                                                              &avifDecoderDestroy);
    if (!decoder)
        return failed(loadresult::OutOfMemory);
    // All the threads Qt reports as ideal, at least one.
    decoder->maxThreads = std::max(1, QThread::idealThreadCount());
    // The library's own pixel limit: the budget counted in 4-byte pixels.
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
    // Checked on the parsed header and again on the decoded frame.
    if (!declaredSizeFits(decoder->image->width, decoder->image->height))
        return failed(loadresult::OutOfMemory);
    result = avifDecoderNextImage(decoder.get()); // the first frame of a sequence
    if (result != AVIF_RESULT_OK)
        return failed(codeForAvifResult(result));
    const avifImage* decoded = decoder->image;
    if (!declaredSizeFits(decoded->width, decoded->height))
        return failed(loadresult::OutOfMemory);
    const bool alpha = decoded->alphaPlane != nullptr;
    // BGRA bytes are Qt's 32-bit formats on a little-endian machine; without alpha the library
    // fills it opaque.
    QImage image(int(decoded->width), int(decoded->height),
                 alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return failed(loadresult::OutOfMemory);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoded);
    rgb.depth = 8;
    // BGRA bytes lay out as ARGB32 on little-endian machines; ARGB bytes do so on big-endian ones.
    rgb.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;
    // Premultiplied to match ARGB32_Premultiplied when there is alpha.
    rgb.alphaPremultiplied = alpha ? AVIF_TRUE : AVIF_FALSE;
    // The library writes straight into the QImage's rows.
    rgb.pixels = image.bits();
    rgb.rowBytes = static_cast<uint32_t>(image.bytesPerLine());
    result = avifImageYUVToRGB(decoded, &rgb);
    if (result != AVIF_RESULT_OK)
        return failed(codeForAvifResult(result));
    // The container's transforms come in this order: turn (anti-clockwise), then mirror.
    QTransform turn;
    if (decoded->transformFlags & AVIF_TRANSFORM_IROT)
        turn.rotate(-90.0 * (decoded->irot.angle & 3));
    const bool mirrored = (decoded->transformFlags & AVIF_TRANSFORM_IMIR) != 0;
    const QColorSpace colours =
        decoded->icc.size > 0 ? fromIcc(QByteArray(reinterpret_cast<const char*>(decoded->icc.data),
                                                   qsizetype(decoded->icc.size)))
                              : fromPrimaries(decoded->colorPrimaries);
    // As passed here, imir mode 1 flips left and right and mode 0 flips top and bottom.
    return finish(std::move(image), bound, colours, turn, mirrored && decoded->imir.mode == 1,
                  mirrored && decoded->imir.mode == 0);
}

// ---- JPEG XL: libjxl -------------------------------------------------------------------------

DecodedPicture decodeJpegXl(const QByteArray& bytes, QSize bound) {
    // Runs libjxl's event loop over the whole file: basic info sizes the output image, the colour
    // encoding picks sRGB or an ICC profile, the output buffer is handed over, and the first full
    // image is finished.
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
    // Input is closed at once because all bytes are given, so a request for more means the file is
    // cut short.
    JxlDecoderCloseInput(decoder.get());
    // Four 8-bit channels in native order with no row alignment; at 4 bytes a pixel, QImage rows
    // have no padding, so the byte counts match exactly.
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    QImage image;
    QColorSpace colours;
    bool lossyColours = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        switch (status) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                return failed(loadresult::InvalidFormat);
            // uses_original_profile off means the picture was coded in the format's own colour
            // space, so libjxl can produce any profile asked for.
            lossyColours = !info.uses_original_profile;
            if (!declaredSizeFits(info.xsize, info.ysize))
                return failed(loadresult::OutOfMemory);
            const bool quarter = info.orientation > JXL_ORIENT_ROTATE_180;
            // Without alpha bits, RGBX with its fourth byte ignored; with alpha, premultiplied or
            // straight as the header says.
            const QImage::Format qtFormat = info.alpha_bits == 0 ? QImage::Format_RGBX8888
                                            : info.alpha_premultiplied
                                                ? QImage::Format_RGBA8888_Premultiplied
                                                : QImage::Format_RGBA8888;
            image = QImage(int(quarter ? info.ysize : info.xsize),
                           int(quarter ? info.xsize : info.ysize), qtFormat);
            if (image.isNull())
                return failed(loadresult::OutOfMemory);
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            // Pictures coded in the format's own colour space come out in sRGB straight away;
            // the others in their colours, which are brought to sRGB if need be.
            JxlColorEncoding encoding;
            // For such pictures libjxl is asked for sRGB; if it refuses, the colours are read from
            // the file as for the rest.
            if (lossyColours) {
                JxlColorEncodingSetToSRGB(&encoding, JXL_FALSE);
                if (JxlDecoderSetPreferredColorProfile(decoder.get(), &encoding) == JXL_DEC_SUCCESS)
                    break;
            }
            const bool named = JxlDecoderGetColorAsEncodedProfile(decoder.get(), nullptr,
                                                                  JXL_COLOR_PROFILE_TARGET_DATA,
                                                                  &encoding) == JXL_DEC_SUCCESS;
            // An encoded profile that is plain sRGB leaves colours invalid: nothing to convert.
            if (named && encoding.color_space == JXL_COLOR_SPACE_RGB &&
                encoding.white_point == JXL_WHITE_POINT_D65 &&
                encoding.primaries == JXL_PRIMARIES_SRGB &&
                encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB)
                break;
            size_t size = 0;
            // A missing, empty or over 4 MiB profile leaves the colours invalid too, so the pixels
            // are taken as sRGB.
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
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            size_t needed = 0;
            // The buffer libjxl needs must be exactly the QImage's bytes; any mismatch, or an
            // image not yet sized, is invalid format.
            if (image.isNull() ||
                JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) != JXL_DEC_SUCCESS ||
                needed != static_cast<size_t>(image.sizeInBytes()) ||
                JxlDecoderSetImageOutBuffer(decoder.get(), &format, image.bits(), needed) !=
                    JXL_DEC_SUCCESS)
                return failed(loadresult::InvalidFormat);
            break;
        }
        // Returning here leaves any later frames undecoded.
        case JXL_DEC_FULL_IMAGE: // the first frame is the picture
        case JXL_DEC_SUCCESS:
            if (image.isNull())
                return failed(loadresult::InvalidFormat);
            return finish(std::move(image), bound, colours);
        case JXL_DEC_NEED_MORE_INPUT: // the whole file was given: it is cut short
        case JXL_DEC_ERROR:
        default:
            return failed(loadresult::InvalidFormat);
        }
    }
}

// Four bytes from `at`, most significant first.
quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    const auto byteAt = [&](qsizetype i) {
        return static_cast<quint32>(quint8(bytes[at + i]));
    };
    return byteAt(0) << 24 | byteAt(1) << 16 | byteAt(2) << 8 | byteAt(3);
}

} // namespace

// Returns false only when a grid or overlay item declares a canvas that declaredSizeFits rejects;
// a file without a top-level meta box, or an item it cannot follow, passes.
bool heifCompositesFit(const QByteArray& bytes) {
    BoxReader file(bytes, 0, bytes.size());
    QByteArray boxType;
    qint64 contents = 0, end = 0;
    qint64 metaBegin = -1, metaEnd = -1;
    // Only top-level boxes are walked, up to the first meta box.
    while (file.nextBox(boxType, contents, end))
        if (boxType == "meta") {
            // meta is a full box: its 4 bytes of version and flags come before its children.
            metaBegin = contents + 4; // after version and flags
            metaEnd = end;
            break;
        }
    if (metaBegin < 0)
        return true;
    QHash<quint32, QByteArray> itemTypes;
    struct Location {
        int method = 0;
        quint64 offset = 0, length = 0;
    };
    QHash<quint32, Location> locations;
    qint64 idatBegin = -1, idatEnd = -1;
    BoxReader meta(bytes, metaBegin, metaEnd);
    while (meta.nextBox(boxType, contents, end)) {
        if (boxType == "idat") {
            idatBegin = contents;
            idatEnd = end;
        } else if (boxType == "iinf") {
            BoxReader iinf(bytes, contents, end);
            // After version and flags, the entry count takes 2 bytes in version 0 and 4 otherwise;
            // it is skipped, and entries are read until the box ends.
            const int version = int(iinf.number(1));
            iinf.skip(3);
            iinf.skip(version == 0 ? 2 : 4);
            qint64 infeBegin = 0, infeEnd = 0;
            QByteArray infeType;
            while (iinf.nextBox(infeType, infeBegin, infeEnd)) {
                BoxReader infe(bytes, infeBegin, infeEnd);
                const int infeVersion = int(infe.number(1));
                infe.skip(3);
                // Entries before version 2 carry no item type and are passed over.
                if (infeVersion < 2)
                    continue;
                // The item id takes 2 bytes in version 2 and 4 later; a 2-byte protection index
                // follows, then the four-letter type.
                const auto id = quint32(infe.number(infeVersion == 2 ? 2 : 4));
                infe.skip(2);
                const QByteArray itemType = infe.type();
                if (infe.ok())
                    itemTypes.insert(id, itemType);
            }
        } else if (boxType == "iloc") {
            BoxReader iloc(bytes, contents, end);
            const int version = int(iloc.number(1));
            iloc.skip(3);
            const int sizes = int(iloc.number(2));
            // One 16-bit field packs four 4-bit sizes: offset, length, base offset and, in
            // versions 1 and 2, index. Example: 0x4400 gives 4-byte offsets and lengths, no base
            // and no index.
            const int offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15,
                      baseSize = (sizes >> 4) & 15,
                      indexSize = version == 1 || version == 2 ? sizes & 15 : 0;
            // The item count and ids take 2 bytes below version 2 and 4 from it on.
            const quint64 count = iloc.number(version < 2 ? 2 : 4);
            for (quint64 i = 0; i < count && iloc.ok(); ++i) {
                const auto id = quint32(iloc.number(version < 2 ? 2 : 4));
                Location location;
                // Versions 1 and 2 carry a construction method in the low 4 bits: 0 places the
                // item in the file, 1 inside idat.
                if (version == 1 || version == 2)
                    location.method = int(iloc.number(2) & 15);
                iloc.skip(2); // data reference
                const quint64 base = iloc.number(baseSize);
                const quint64 extents = iloc.number(2);
                for (quint64 e = 0; e < extents && iloc.ok(); ++e) {
                    iloc.skip(indexSize);
                    const quint64 offset = iloc.number(offsetSize);
                    const quint64 length = iloc.number(lengthSize);
                    // Only the first extent is kept: the descriptor lies at its start.
                    if (e == 0) {
                        location.offset = base + offset;
                        location.length = length;
                    }
                }
                // An item whose entry ran past the box is not recorded, and the failed reader ends
                // the loop.
                if (iloc.ok())
                    locations.insert(id, location);
            }
        }
    }
    for (auto item = itemTypes.cbegin(); item != itemTypes.cend(); ++item) {
        const bool grid = item.value() == "grid", overlay = item.value() == "iovl";
        if ((!grid && !overlay) || !locations.contains(item.key()))
            continue;
        const Location location = locations.value(item.key());
        qint64 begin = 0, limit = bytes.size();
        // Method 1 reads inside idat, method 0 in the whole file; other methods are skipped.
        if (location.method == 1) {
            if (idatBegin < 0)
                continue;
            begin = idatBegin;
            limit = idatEnd;
        } else if (location.method != 0) {
            continue;
        }
        // An offset past the area is skipped; a length shorter than what remains narrows the
        // reader to the item. Example: a 100-byte area with offset 10 and length 20 gives a reader
        // over bytes 10 to 30.
        if (location.offset > quint64(limit - begin))
            continue;
        if (location.length > 0 && location.length < quint64(limit - begin) - location.offset)
            limit = begin + qint64(location.offset + location.length);
        BoxReader descriptor(bytes, begin + qint64(location.offset), limit);
        descriptor.skip(1); // version
        // Flag bit 0 makes the output width and height 32-bit instead of 16-bit.
        const int flags = int(descriptor.number(1));
        const int fieldSize = (flags & 1) ? 4 : 2;
        if (grid)
            descriptor.skip(2); // rows and columns
        else
            descriptor.skip(8); // the canvas colour, four 16-bit values
        const quint64 width = descriptor.number(fieldSize);
        const quint64 height = descriptor.number(fieldSize);
        // A descriptor that could not be read whole is ignored; a single readable item that is too
        // large fails the whole file.
        if (descriptor.ok() && !declaredSizeFits(qint64(width), qint64(height)))
            return false;
    }
    return true;
}

// Either JPEG XL signature comes first; otherwise the bytes must start with an ISO base media ftyp
// box, which is read for its brands.
PhoneFormat phoneFormatOf(const QByteArray& head) {
    if (head.startsWith(QByteArrayLiteral("\xff\x0a")) ||
        head.startsWith(QByteArrayLiteral("\x00\x00\x00\x0c"
                                          "JXL \x0d\x0a\x87\x0a")))
        return PhoneFormat::JpegXl;
    // A ftyp box holds at least its size, type, major brand and minor version: 16 bytes.
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return PhoneFormat::None;
    // Compatible brands run from byte 16 to the declared box end, cut to the bytes given: a
    // 24-byte ftyp lists two.
    const qsizetype boxEnd = std::min<qsizetype>(head.size(), bigEndian32(head, 0));
    QList<QByteArray> brands{head.mid(8, 4)}; // the major brand, then the compatible ones
    for (qsizetype at = 16; at + 4 <= boxEnd; at += 4)
        brands.append(head.mid(at, 4));
    const auto any = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (brands.contains(QByteArray(name)))
                return true;
        return false;
    };
    // The major brand decides; a general image brand says HEIF unless AV1 is named.
    if (any({"avif", "avis"}) &&
        !QList<QByteArray>{"heic", "heix", "heim", "heis", "hevc", "hevx"}.contains(brands.first()))
        return PhoneFormat::Avif;
    // Otherwise an HEVC brand, or the general image or sequence brand, makes it HEIF.
    if (any({"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"}))
        return PhoneFormat::Heif;
    return PhoneFormat::None;
}

// None, or a value outside the enum, is reported as unknown type; a bad_alloc thrown in any
// decoder becomes out of memory, and other exceptions pass on.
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
