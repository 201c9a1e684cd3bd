// HEIC and HEIF through libheif, which reads the container (grids, overlays, turning and
// cropping) and decodes HEVC with libde265.
#include "decodehelper/Codec.h"
#include "decodehelper/DecodedRows.h"
#include "decoding/LoadResult.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <libheif/heif.h>
#include <limits>
#include <memory>
#include <vector>

namespace vantrel {
namespace {

// The widest or highest HEIF picture that is read, panoramas included.
constexpr int kMaxHeifSide = 16385;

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
        return failedPicture(codeForHeifError(error));
    HeifImage decoded(raw, &heif_image_release);
    const heif_colorspace space = heif_image_get_colorspace(raw);
    const heif_chroma chroma = heif_image_get_chroma_format(raw);
    const bool rgb = space == heif_colorspace_RGB && chroma == heif_chroma_444;
    const bool grey = space == heif_colorspace_monochrome && chroma == heif_chroma_monochrome;
    if (!rgb && !grey)
        return failedPicture(kOtherForm);
    const heif_channel first = rgb ? heif_channel_R : heif_channel_Y;
    const QSize size(heif_image_get_width(raw, first), heif_image_get_height(raw, first));
    if (size.isEmpty())
        return failedPicture(loadresult::InvalidFormat);
    const HeifPlane red(raw, first, size);
    const HeifPlane green(raw, rgb ? heif_channel_G : first, size);
    const HeifPlane blue(raw, rgb ? heif_channel_B : first, size);
    const bool alpha = heif_image_has_channel(raw, heif_channel_Alpha) != 0;
    const HeifPlane opacity(raw, heif_channel_Alpha, size);
    if (red.isNull() || green.isNull() || blue.isNull() || (alpha && opacity.isNull()))
        return failedPicture(kOtherForm);
    RowSink sink(size, bound, alpha);
    std::vector<QRgb> row(size_t(size.width()));
    if (sink.isNull())
        return failedPicture(loadresult::OutOfMemory);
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
        return failedPicture(codeForHeifError(error));
    const HeifImage decoded(raw, &heif_image_release);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(raw, heif_channel_interleaved);
    const int height = heif_image_get_height(raw, heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0 ||
        heif_image_get_bits_per_pixel_range(raw, heif_channel_interleaved) != 8)
        return failedPicture(loadresult::InvalidFormat);
    const QImage::Format format = !alpha          ? QImage::Format_RGB888
                                  : premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                                  : QImage::Format_RGBA8888;
    // The library's pixels, borrowed while `decoded` lives: finishWhole() always makes its own
    // copy.
    const QImage borrowed(pixels, width, height, stride, format);
    DecodedPicture picture = finishWhole(borrowed, bound, colours);
    if (picture.image.constBits() == borrowed.constBits())
        picture.image = picture.image.copy();
    return picture;
}

DecodedPicture decodeHeif(const QByteArray& bytes, QSize bound) {
    static const bool initialised = [] {
        return heif_init(nullptr).code == heif_error_Ok;
    }();
    if (!initialised)
        return failedPicture(loadresult::FormatNotSupported);
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    if (!context)
        return failedPicture(loadresult::OutOfMemory);
    // The library refuses any picture, a grid's or an overlay's composed one too, that is this
    // wide or high: the sizes in a grid's own description are checked by nothing else.
    heif_context_set_maximum_image_size_limit(context.get(), kMaxHeifSide);
    heif_error error = heif_context_read_from_memory_without_copy(
        context.get(), bytes.constData(), static_cast<size_t>(bytes.size()), nullptr);
    if (error.code != heif_error_Ok)
        return failedPicture(codeForHeifError(error));
    // A burst or a multi-image file shows its primary picture; a file without one is broken.
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok || !rawHandle)
        return failedPicture(loadresult::InvalidFormat);
    const HeifHandle handle(rawHandle, &heif_image_handle_release);
    // The size after the file's own turning and cropping: what the decode makes.
    const QSize fullSize(heif_image_handle_get_width(handle.get()),
                         heif_image_handle_get_height(handle.get()));
    if (!declaredSizeFits(fullSize.width(), fullSize.height()))
        return failedPicture(loadresult::OutOfMemory);
    // Shown small (a thumbnail or a preview), the file's own thumbnail does when it is large
    // enough and has the picture's shape, so turned the same way.
    const HeifHandle thumbnail =
        coveringThumbnail(handle.get(), fullSize, decodeSizeFor(fullSize, {}, bound));
    const heif_image_handle* source = thumbnail ? thumbnail.get() : handle.get();
    const bool alpha = heif_image_handle_has_alpha_channel(source) != 0;
    const std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), &heif_decoding_options_free);
    if (!options)
        return failedPicture(loadresult::OutOfMemory);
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

/// The brands that name HEVC pictures, and the general image and sequence brands.
constexpr std::array<const char*, 8> kBrands{"heic", "heix", "heim", "heis",
                                             "hevc", "hevx", "mif1", "msf1"};

bool isHeif(const QByteArray& head) {
    // The brands of the file's `ftyp` box, as libheif reads them. AVIF, which shares the
    // container, is told before this.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const auto* data = reinterpret_cast<const uint8_t*>(head.constData());
    const int size = int(std::min<qsizetype>(head.size(), INT_MAX));
    const heif_brand2 major = heif_read_main_brand(data, size);
    return std::any_of(kBrands.begin(), kBrands.end(), [&](const char* brand) {
        return major == heif_fourcc_to_brand(brand) ||
               heif_has_compatible_brand(data, size, brand) == 1;
    });
}

DecodedPicture decodeHeifFile(QIODevice& file, const QString&, QSize bound) {
    return decodeWholeFile(file, bound, &decodeHeif);
}

} // namespace

extern const Codec kHeifCodec{"heif", &isHeif, &decodeHeifFile};

} // namespace vantrel
