// JPEG XL through libjxl, its rows handed out as they are decoded.
#include "decodehelper/Codec.h"
#include "decodehelper/DecodedRows.h"
#include "decoding/LoadResult.h"

#include <algorithm>
#include <cmath>
#include <jxl/decode.h>
#include <jxl/encode.h> // JxlColorEncodingSetToSRGB
#include <jxl/thread_parallel_runner.h>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace vantrel {
namespace {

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
        return failedPicture(loadresult::OutOfMemory);
    // The library turns the picture by the orientation in its header (keep_orientation off).
    if (JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                     JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                           static_cast<size_t>(bytes.size())) != JXL_DEC_SUCCESS)
        return failedPicture(loadresult::InvalidFormat);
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
                return failedPicture(loadresult::InvalidFormat);
            lossyColours = !info.uses_original_profile;
            if (!declaredSizeFits(info.xsize, info.ysize))
                return failedPicture(loadresult::OutOfMemory);
            // The sizes are told before turning; the rows come turned.
            const bool quarter = info.orientation > JXL_ORIENT_ROTATE_180;
            const QSize turned(int(quarter ? info.ysize : info.xsize),
                               int(quarter ? info.xsize : info.ysize));
            sink.emplace(turned, bound, info.alpha_bits > 0);
            if (sink->isNull())
                return failedPicture(loadresult::OutOfMemory);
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
                return failedPicture(loadresult::InvalidFormat);
            break;
        case JXL_DEC_FULL_IMAGE: // the first frame is the picture
        case JXL_DEC_SUCCESS:
            if (!sink || !reorder || reorder->broken())
                return failedPicture(loadresult::InvalidFormat);
            return sink->finish(colours);
        case JXL_DEC_NEED_MORE_INPUT: // the whole file was given: it is cut short
        case JXL_DEC_ERROR:
        default:
            return failedPicture(loadresult::InvalidFormat);
        }
    }
}

bool isJpegXl(const QByteArray& head) {
    const JxlSignature signature =
        JxlSignatureCheck(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

DecodedPicture decodeJpegXlFile(QIODevice& file, const QString&, QSize bound) {
    return decodeWholeFile(file, bound, &decodeJpegXl);
}

} // namespace

extern const Codec kJpegXlCodec{"jxl", &isJpegXl, &decodeJpegXlFile};

} // namespace vantrel
