/*
 * Decodes JPEG, PNG, TIFF and WebP files at a target size without ever holding the full-size
 * picture. Each library is fed from a QIODevice through small callback adapters, and its rows are
 * turned into Qt's 32-bit pixel order and handed one at a time to an AreaShrinker, whose result is
 * returned. libjpeg and libpng report failures by longjmp, so their calls sit in helper functions
 * that set the jump point and hold no objects with destructors, while the public functions own the
 * state around them. WebP is read whole instead, and libwebp's scaler writes straight into the
 * target image. Every public reader except jpegLayout first seeks the device to its start.
 */
#include "decodehelper/ShrinkingReaders.h"

#include "decodehelper/AreaShrinker.h"
#include "decodehelper/PictureDecoder.h"

#include <QtEndian>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <new>
#include <png.h>
#include <tiffio.h>
#include <vector>
#include <webp/decode.h>

namespace vantrel {
namespace {

/// The most a strip of rows (or a row of tiles) that libtiff turns into RGBA may take.
constexpr qint64 kBandBytes = 32LL * 1024 * 1024;

/// The most of a WebP file read into memory to decode it.
constexpr qint64 kWebpFileBytes = 64LL * 1024 * 1024;

// True only for a non-empty target no larger than the source either way, so every reader only ever
// shrinks: 800x600 inside 4000x3000 passes, while 800x0 or 5000x600 is refused.
bool fitsInside(QSize target, QSize source) {
    return !target.isEmpty() && target.width() <= source.width() &&
           target.height() <= source.height();
}

// ---- JPEG ------------------------------------------------------------------------------------

/// libjpeg's error manager, with the way back for its errors; warnings (damaged data that it
/// reads on past) are counted, not printed.
struct JpegErrors {
    // Kept first, so the err pointer libjpeg holds, which points at it, can be cast back to the
    // whole JpegErrors in jpegFail.
    jpeg_error_mgr manager{};
    // Set by readJpegHeader or readJpegRows before their libjpeg calls; jpegFail returns to it.
    std::jmp_buf back{};
};

// Replaces libjpeg's default error exit, which ends the program. It jumps back to the latest
// setjmp and leaves the error's msg_code in the manager for shrinkJpeg to inspect.
[[noreturn]] void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1);
}

// Negative levels are warnings about corrupt data. Counting them lets shrinkJpeg turn down a file
// libjpeg read past. Trace messages (level 0 and up) are dropped.
void jpegMessage(j_common_ptr info, int level) {
    if (level < 0)
        ++info->err->num_warnings;
}

/// Feeds libjpeg from a QIODevice through a buffer of its own.
struct JpegSource {
    // Kept first, so info->src can be cast back to the whole JpegSource in jpegFill and jpegSkip.
    jpeg_source_mgr manager{};
    QIODevice* device = nullptr;
    // Refilled from the device's current position in 64 KiB reads.
    std::vector<JOCTET> buffer = std::vector<JOCTET>(64 * 1024);
};

// Start and end need no work: the buffer exists from construction, and the device belongs to the
// caller.
void jpegNoop(j_decompress_ptr) {
}

// Called by libjpeg when its buffer is used up; reads up to one buffer's worth from the device.
boolean jpegFill(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    const qint64 got = source->device->read(reinterpret_cast<char*>(source->buffer.data()),
                                            static_cast<qint64>(source->buffer.size()));
    if (got <= 0) {
        // The file ends early: counted as a warning, and an end marker lets libjpeg finish, as
        // its own sources do; the reader gives the file up below.
        ++info->err->num_warnings;
        source->buffer[0] = 0xff;
        source->buffer[1] = JPEG_EOI;
        source->manager.next_input_byte = source->buffer.data();
        source->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    // Normal refill: libjpeg reads from the buffer's start, as many bytes as the device gave.
    source->manager.next_input_byte = source->buffer.data();
    source->manager.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

// Skips `count` bytes, refilling as often as needed. With 1000 bytes left and count 70000, it
// drops the 1000, refills 65536 and drops those, refills again and steps 3464 into that buffer. At
// the file's end each refill gives the two-byte end marker, so the loop still ends. A count of
// zero or less does nothing.
void jpegSkip(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    while (count > static_cast<long>(source->manager.bytes_in_buffer)) {
        count -= static_cast<long>(source->manager.bytes_in_buffer);
        jpegFill(info);
    }
    if (count > 0) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= static_cast<size_t>(count);
    }
}

} // namespace

// Each side is length*eighths/8 rounded up: 4000 at 3 eighths gives (12000+7)/8 = 1500, and 1001
// at 1 eighth gives 126.
QSize jpegReducedSize(QSize source, int eighths) {
    const auto scaled = [&](int length) {
        return (length * eighths + 7) / 8;
    };
    return {scaled(source.width()), scaled(source.height())};
}

// Tries 1/8 up to 7/8 and returns the first reduction that covers the target both ways; 8 means no
// reduction. For 4000x3000 to 800x600, 1/8 gives 500x375, which is too small, and 2/8 gives
// 1000x750, so the result is 2.
int jpegEighths(QSize source, QSize target) {
    for (int eighths = 1; eighths < 8; ++eighths) {
        const QSize reduced = jpegReducedSize(source, eighths);
        if (reduced.width() >= target.width() && reduced.height() >= target.height())
            return eighths;
    }
    return 8;
}

namespace {

/// libjpeg reading `device` from where it stands, within the decoding budget: what a picture
/// needs beyond it (the coefficients of a progressive one) is refused, not taken.
struct JpegReader {
    // The error manager is wired in before jpeg_create_decompress, because creation itself may
    // report errors through it. The memory cap then makes libjpeg refuse a picture whose
    // coefficients exceed the decoding budget, and the source reads through this struct's own
    // buffer.
    explicit JpegReader(QIODevice& device) {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = &jpegFail;
        errors.manager.emit_message = &jpegMessage;
        jpeg_create_decompress(&info);
        info.mem->max_memory_to_use = kDecodeBudgetBytes;
        source.device = &device;
        source.manager.init_source = &jpegNoop;
        source.manager.fill_input_buffer = &jpegFill;
        source.manager.skip_input_data = &jpegSkip;
        // libjpeg's own recovery for damaged restart markers.
        source.manager.resync_to_restart = &jpeg_resync_to_restart;
        source.manager.term_source = &jpegNoop;
        info.src = &source.manager;
    }
    // Not copyable: info points into this object's own errors and source members.
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    // Frees libjpeg's memory in whatever state decoding stopped, including after a longjmp.
    ~JpegReader() { jpeg_destroy_decompress(&info); }

    jpeg_decompress_struct info{};
    JpegErrors errors;
    JpegSource source;
};

// libjpeg's failures come back here by longjmp: nothing with a destructor lives in this frame.
bool readJpegHeader(JpegReader* reader, JpegLayout* layout) {
    // Reads only the header, from the device's current position. Any libjpeg error returns false
    // by way of the jump.
    jpeg_decompress_struct* info = &reader->info;
    if (setjmp(reader->errors.back))
        return false;
    jpeg_read_header(info, TRUE);
    layout->size = QSize(static_cast<int>(info->image_width), static_cast<int>(info->image_height));
    layout->multipleScans = jpeg_has_multiple_scans(info) != 0;
    return true;
}

// libjpeg's failures come back here by longjmp: no C++ object with a destructor is made after
// the setjmp, and the rows' memory is the caller's.
bool readJpegRows(JpegReader* reader, QSize target, std::optional<AreaShrinker>* shrinker,
                  std::vector<QRgb>* row) {
    // The shrinker and row belong to the caller, so that their destructors run in shrinkJpeg
    // whether this returns normally or by longjmp. Steps: header, colour check, fit check,
    // reduction, output order, start, a recheck of the real output, then one scanline at a time
    // into the shrinker.
    jpeg_decompress_struct* info = &reader->info;
    if (setjmp(reader->errors.back))
        return false;
    jpeg_read_header(info, TRUE);
    // Colours that libjpeg gives as plain RGB; CMYK and the like are left to the general reader.
    if (info->jpeg_color_space != JCS_GRAYSCALE && info->jpeg_color_space != JCS_YCbCr &&
        info->jpeg_color_space != JCS_RGB)
        return false;
    const QSize size(static_cast<int>(info->image_width), static_cast<int>(info->image_height));
    if (!fitsInside(target, size))
        return false;
    // libjpeg's own reduction by jpegEighths does the coarse shrinking cheaply during decoding, so
    // the shrinker starts from a size just above the target.
    info->scale_num = static_cast<unsigned>(jpegEighths(size, target));
    info->scale_denom = 8;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Chosen so that each output pixel's four bytes lie in memory as a QRgb does on this byte
    // order.
    info->out_color_space = JCS_EXT_BGRX;
#else
    info->out_color_space = JCS_EXT_XRGB;
#endif
    jpeg_start_decompress(info);
    // libjpeg's actual output size decides. Four components confirms the extended colour space
    // took effect, and the reduced picture must still cover the target.
    const QSize scaled(static_cast<int>(info->output_width), static_cast<int>(info->output_height));
    if (info->output_components != 4 || !fitsInside(target, scaled))
        return false;
    // Made only now, so that it is sized to libjpeg's reduced output rather than the file's size.
    shrinker->emplace(scaled, target, false);
    if ((*shrinker)->isNull())
        return false;
    row->resize(static_cast<size_t>(scaled.width()));
    // The QRgb row doubles as libjpeg's output scanline: width pixels of 4 bytes each.
    auto* line = reinterpret_cast<JSAMPROW>(row->data());
    // One scanline per call, in order; a short return counts as failure.
    while (info->output_scanline < info->output_height) {
        if (jpeg_read_scanlines(info, &line, 1) != 1)
            return false;
        (*shrinker)->addRow(row->data());
    }
    // Reads the rest of the data through to the end marker; errors found there still jump back and
    // fail.
    jpeg_finish_decompress(info);
    return true;
}

// ---- PNG -------------------------------------------------------------------------------------

void pngRead(png_structp png, png_bytep data, size_t length) {
    // libpng asks for exact lengths, so a short read is raised with png_error, which reaches
    // pngFail and jumps back.
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char*>(data), static_cast<qint64>(length)) !=
        static_cast<qint64>(length))
        png_error(png, "the file ends early");
}

// Returns to the setjmp in readPngLayout or readPngRows; the message is dropped.
[[noreturn]] void pngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngIgnoreWarning(png_structp, png_const_charp) {
}

// The picture as it comes out after readPngLayout's transformations, not as stored.
struct PngLayout {
    QSize size;
    bool interlaced = false;
    bool alpha = false;
    size_t rowBytes = 0;
};

// The calls that may fail come back here by longjmp: no C++ object lives in these frames.
bool readPngLayout(png_structp png, png_infop info, PngLayout* layout) {
    // Registers transformations so that every colour type comes out as 4 bytes per pixel in
    // ARGB32's memory order. Sixteen-bit grey with alpha, for example, is scaled to 8 bits,
    // widened to RGBA, and on little-endian swapped to B, G, R, A. png_read_update_info must come
    // after every png_set call to report the transformed layout.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const png_byte type = png_get_color_type(png, info);
    const png_byte depth = png_get_bit_depth(png, info);
    layout->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Everything becomes 8-bit RGB with alpha (or a filler byte) in the order of ARGB32.
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Colour-key or palette transparency becomes a real alpha channel, so it is counted in
    // layout->alpha.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha(png);
    png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
#endif
    png_read_update_info(png, info);
    layout->size = QSize(static_cast<int>(png_get_image_width(png, info)),
                         static_cast<int>(png_get_image_height(png, info)));
    // Alpha is judged from the colour type after the transformations, so tRNS transparency counts
    // too.
    layout->alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    layout->rowBytes = png_get_rowbytes(png, info);
    return true;
}

// Rows come in order, one per call, because interlaced files are refused earlier. PNG alpha is
// straight, so each pixel is premultiplied before the shrinker sees it, to match the premultiplied
// ARGB32 the readers give.
bool readPngRows(png_structp png, AreaShrinker* shrinker, QRgb* row, bool alpha) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int height = shrinker->sourceSize().height();
    const int width = shrinker->sourceSize().width();
    for (int y = 0; y < height; ++y) {
        png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
        if (alpha) {
            for (int x = 0; x < width; ++x)
                row[x] = qPremultiply(row[x]);
        }
        shrinker->addRow(row);
    }
    return true;
}

// Frees libpng's structures on every return from shrinkPng; info is passed only once it has been
// created.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// ---- TIFF ------------------------------------------------------------------------------------

QIODevice* tiffDevice(thandle_t handle) {
    // The client handle is the QIODevice given to TIFFClientOpenExt.
    return static_cast<QIODevice*>(handle);
}

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size) {
    return static_cast<tmsize_t>(tiffDevice(handle)->read(static_cast<char*>(buffer), size));
}

// The file is opened read-only, so nothing is written.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

// Turns whence and offset into an absolute position: SEEK_END with offset 0 on a 5000-byte device
// seeks to 5000. A failed seek returns -1 as a toff_t.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    QIODevice* device = tiffDevice(handle);
    qint64 to = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        to += device->pos();
    else if (whence == SEEK_END)
        to += device->size();
    return to >= 0 && device->seek(to) ? static_cast<toff_t>(to) : static_cast<toff_t>(-1);
}

// The device belongs to the caller and stays open.
int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSize(thandle_t handle) {
    return static_cast<toff_t>(tiffDevice(handle)->size());
}

// No mapping is offered ("m" in the open mode as well), so libtiff reads everything through
// tiffRead.
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {
}

int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // told by the calls' results; nothing for the terminal
}

using TiffFile = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

// Opens with quiet error and warning handlers, and caps any single allocation libtiff makes at
// twice the band limit. If the options cannot be allocated, the result is empty. The returned
// handle calls TIFFClose when it goes.
TiffFile openTiff(QIODevice& device) {
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(
        TIFFOpenOptionsAlloc(), &TIFFOpenOptionsFree);
    if (!options)
        return {nullptr, &TIFFClose};
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &tiffQuiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kBandBytes * 2);
    return {TIFFClientOpenExt("picture", "rm", &device, &tiffRead, &tiffWrite, &tiffSeek,
                              &tiffClose, &tiffSize, &tiffMap, &tiffUnmap, options.get()),
            &TIFFClose};
}

/// 8- or 16-bit grey or RGB, with or without alpha, in strips: read a row at a time.
std::optional<QImage> tiffByRows(TIFF* tiff, QSize size, QSize target) {
    // Only unsigned 8- or 16-bit grey or RGB in contiguous strips, with one optional extra sample.
    // RGBA at 16 bits, for example, has 3 colours and 4 samples.
    uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, format = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    // Photometric has no default, so a file without it is refused.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return std::nullopt;
    const int colours = photometric == PHOTOMETRIC_RGB          ? 3
                        : photometric == PHOTOMETRIC_MINISBLACK ? 1
                                                                : 0;
    if (TIFFIsTiled(tiff) || colours == 0 || planar != PLANARCONFIG_CONTIG ||
        (bits != 8 && bits != 16) || format != SAMPLEFORMAT_UINT ||
        (samples != colours && samples != colours + 1))
        return std::nullopt;
    // With alpha, exactly one extra sample of a stated kind is accepted; associated alpha means
    // the colours are already premultiplied.
    bool alpha = samples == colours + 1;
    bool premultiplied = false;
    if (alpha) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count != 1 || !kinds ||
            kinds[0] == EXTRASAMPLE_UNSPECIFIED)
            return std::nullopt; // left to the general reader, which knows what to make of it
        premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    // The line must hold width × samples × bytes per sample, since sample() indexes it up to
    // there.
    const tmsize_t lineBytes = TIFFScanlineSize(tiff);
    if (lineBytes < static_cast<tmsize_t>(size.width()) * samples * (bits / 8))
        return std::nullopt;
    AreaShrinker shrinker(size, target, alpha);
    if (shrinker.isNull())
        return std::nullopt;
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    std::vector<QRgb> row(static_cast<size_t>(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        // Rows are read in order from the first plane.
        if (TIFFReadScanline(tiff, line.data(), static_cast<uint32_t>(y), 0) < 0)
            return std::nullopt;
        // Sixteen-bit values are rounded to 8 bits: 65535 gives 255, and 32768 gives
        // (8355840+32767)/65535 = 128.
        const auto sample = [&](int x, int s) -> int {
            const size_t at = static_cast<size_t>(x) * samples + static_cast<size_t>(s);
            if (bits == 8)
                return line[at];
            const uint16_t wide = reinterpret_cast<const uint16_t*>(line.data())[at];
            return (wide * 255 + 32767) / 65535;
        };
        for (int x = 0; x < size.width(); ++x) {
            const int r = sample(x, 0);
            // Grey repeats its one sample into green and blue.
            const int g = colours == 3 ? sample(x, 1) : r;
            const int b = colours == 3 ? sample(x, 2) : r;
            const int a = alpha ? sample(x, colours) : 255;
            // Stored premultiplied colours are clamped to alpha, since a premultiplied channel may
            // not exceed it; straight alpha is premultiplied here.
            row[static_cast<size_t>(x)] =
                !alpha          ? qRgb(r, g, b)
                : premultiplied ? qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a)
                                : qPremultiply(qRgba(r, g, b, a));
        }
        shrinker.addRow(row.data());
    }
    return shrinker.result();
}

/// Any other kind that libtiff can turn into RGBA, stored upright: a strip of rows, or a row of
/// tiles, at a time.
std::optional<QImage> tiffByBands(TIFF* tiff, QSize size, QSize target) {
    // The 1024-byte buffer is where the RGBA calls write their error text.
    char message[1024] = {};
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    // Only pictures stored top-left are read here; any other orientation is refused.
    if (orientation != ORIENTATION_TOPLEFT || !TIFFRGBAImageOK(tiff, message))
        return std::nullopt;
    // A band is one tile row, or one strip. The clamp turns a missing tile length, or
    // rows-per-strip larger than the picture (as its default is), into a band of 1 or of the whole
    // height.
    uint32_t band = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    band = std::clamp<uint32_t>(band, 1, static_cast<uint32_t>(size.height()));
    // Caps a band at 32 MiB of RGBA: an 8000-pixel-wide picture may take bands of up to 1048 rows.
    if (static_cast<qint64>(band) * size.width() * 4 > kBandBytes)
        return std::nullopt;
    TIFFRGBAImage image{};
    // Stop-on-error is set, so damaged data fails the read rather than being filled in.
    if (!TIFFRGBAImageBegin(&image, tiff, 1, message))
        return std::nullopt;
    // TIFFRGBAImageEnd runs on every return from here on.
    const std::unique_ptr<TIFFRGBAImage, decltype(&TIFFRGBAImageEnd)> end(&image,
                                                                          &TIFFRGBAImageEnd);
    // Asks for top-down rows; otherwise the raster comes with its first row at the bottom.
    image.req_orientation = ORIENTATION_TOPLEFT;
    AreaShrinker shrinker(size, target, image.alpha != 0);
    if (shrinker.isNull())
        return std::nullopt;
    std::vector<uint32_t> raster(static_cast<size_t>(band) * static_cast<size_t>(size.width()));
    std::vector<QRgb> row(static_cast<size_t>(size.width()));
    // Each band starts at row_offset `top`, and the last is shorter: a height of 1000 in bands of
    // 300 reads from rows 0, 300, 600 and 900, the last band 100 rows.
    for (uint32_t top = 0; top < static_cast<uint32_t>(size.height()); top += band) {
        const uint32_t rows = std::min(band, static_cast<uint32_t>(size.height()) - top);
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), static_cast<uint32_t>(size.width()), rows))
            return std::nullopt;
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t* from = raster.data() + static_cast<size_t>(r) * size.width();
            // libtiff's pixels hold R in the lowest byte, premultiplied when there is alpha.
            std::transform(from, from + size.width(), row.begin(), [](uint32_t p) {
                return qRgba(static_cast<int>(TIFFGetR(p)), static_cast<int>(TIFFGetG(p)),
                             static_cast<int>(TIFFGetB(p)), static_cast<int>(TIFFGetA(p)));
            });
            shrinker.addRow(row.data());
        }
    }
    return shrinker.result();
}

} // namespace

// The reader is made on the heap, and the shrinker and row live here, so nothing readJpegRows
// leaves on a longjmp escapes cleanup. msg_code holds the last error libjpeg raised.
std::optional<QImage> shrinkJpeg(QIODevice& device, QSize target) {
    if (!device.seek(0))
        return std::nullopt;
    auto reader = std::make_unique<JpegReader>(device);
    std::optional<AreaShrinker> shrinker;
    std::vector<QRgb> row;
    const bool read = readJpegRows(reader.get(), target, &shrinker, &row);
    // A file that needs more than the budget for its coefficients (a progressive one, or one
    // with its colours in scans of their own) is refused by libjpeg itself.
    const int refusal = reader->errors.manager.msg_code;
    if (!read && (refusal == JERR_NO_BACKING_STORE || refusal == JERR_OUT_OF_MEMORY))
        throw std::bad_alloc();
    // Damaged data that libjpeg reads past is left to the general reader, which has always
    // decided what such a file shows.
    if (!read || reader->errors.manager.num_warnings > 0 || !shrinker || !shrinker->complete())
        return std::nullopt;
    // Reached only when every row was read without a warning and the shrinker saw them all.
    return shrinker->result();
}

// Reads the header where the device stands, without seeking, and gives an empty result for a
// failure or an allocation that throws.
std::optional<JpegLayout> jpegLayout(QIODevice& device) {
    try {
        auto reader = std::make_unique<JpegReader>(device);
        JpegLayout layout;
        if (!readJpegHeader(reader.get(), &layout))
            return std::nullopt;
        return layout;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Refuses interlaced files, whose rows do not come in order, a target that does not fit, and any
// layout whose transformed row is not 4 bytes per pixel, since rows are read straight into QRgb.
std::optional<QImage> shrinkPng(QIODevice& device, QSize target) {
    try {
        if (!device.seek(0))
            return std::nullopt;
        PngReader reader;
        reader.png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngFail, &pngIgnoreWarning);
        if (!reader.png)
            return std::nullopt;
        reader.info = png_create_info_struct(reader.png);
        if (!reader.info)
            return std::nullopt;
        png_set_read_fn(reader.png, &device, &pngRead);
        PngLayout layout;
        if (!readPngLayout(reader.png, reader.info, &layout) || layout.interlaced ||
            !fitsInside(target, layout.size) ||
            layout.rowBytes != static_cast<size_t>(layout.size.width()) * 4)
            return std::nullopt;
        AreaShrinker shrinker(layout.size, target, layout.alpha);
        if (shrinker.isNull())
            return std::nullopt;
        std::vector<QRgb> row(static_cast<size_t>(layout.size.width()));
        if (!readPngRows(reader.png, &shrinker, row.data(), layout.alpha))
            return std::nullopt;
        return shrinker.result();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Reads the first directory only. A side above INT_MAX is refused because QSize holds int. The row
// reader is tried first, and the band reader takes what it turns down.
std::optional<QImage> shrinkTiff(QIODevice& device, QSize target) {
    try {
        if (!device.seek(0))
            return std::nullopt;
        const TiffFile tiff = openTiff(device);
        if (!tiff)
            return std::nullopt;
        uint32_t width = 0, height = 0;
        if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
            !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width > INT_MAX ||
            height > INT_MAX)
            return std::nullopt;
        const QSize size(static_cast<int>(width), static_cast<int>(height));
        if (!fitsInside(target, size))
            return std::nullopt;
        if (std::optional<QImage> image = tiffByRows(tiff.get(), size, target))
            return image;
        return tiffByBands(tiff.get(), size, target);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Reads the whole file, up to 64 MiB, into memory. Animated files are refused. libwebp scales
// while decoding, straight into an image made at the target size, with premultiplied output order
// when there is alpha.
std::optional<QImage> shrinkWebp(QIODevice& device, QSize target) {
    try {
        if (!device.seek(0) || device.size() > kWebpFileBytes)
            return std::nullopt;
        const QByteArray bytes = device.readAll();
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
        const auto length = static_cast<size_t>(bytes.size());
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config) ||
            WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK ||
            config.input.has_animation ||
            !fitsInside(target, QSize(config.input.width, config.input.height)))
            return std::nullopt;
        const bool alpha = config.input.has_alpha != 0;
        QImage image(target, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (image.isNull())
            return std::nullopt;
        config.options.use_scaling = 1;
        config.options.scaled_width = target.width();
        config.options.scaled_height = target.height();
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        config.output.colorspace = alpha ? MODE_bgrA : MODE_BGRA;
#else
        config.output.colorspace = alpha ? MODE_Argb : MODE_ARGB;
#endif
        // libwebp writes into the QImage's own buffer. WebPFreeDecBuffer afterwards frees only
        // what libwebp allocated itself, not the image.
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = image.bits();
        config.output.u.RGBA.stride = static_cast<int>(image.bytesPerLine());
        config.output.u.RGBA.size = static_cast<size_t>(image.sizeInBytes());
        const VP8StatusCode status = WebPDecode(data, length, &config);
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK)
            return std::nullopt;
        return image;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace vantrel
