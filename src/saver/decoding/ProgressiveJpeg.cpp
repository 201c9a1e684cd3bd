#include "decoding/ProgressiveJpeg.h"

#include "decoding/AreaShrinker.h"
#include "decoding/PictureDecoder.h"
#include "decoding/ShrinkingReaders.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace vantrel {
namespace {

// No camera makes pictures near this size; anything declaring more is a broken or hostile file.
constexpr qint64 kMaxPixels = 400'000'000;

/// The file is read through a buffer of this size, never held whole.
constexpr size_t kReadBufferBytes = 256 * 1024;

/// More scans than any encoder writes: a file with more is taken for a hostile one (each scan
/// may visit every block of the picture).
constexpr int kMaxScans = 500;

/// Zero bytes the entropy decoder may be fed past the end of a scan's data (the reader looks
/// ahead, and a decoder may ask for a few bits more) before the scan is taken as cut short.
constexpr int kMaxStuffedBytes = 64;

/// The natural (row-major) place of each coefficient in the order the file sends them.
constexpr std::array<int, 64> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

/// Thrown when the data are broken or in a layout this decoder does not read.
struct Unreadable {};
/// Thrown when the file ends inside a marker segment.
struct EndOfData {};
/// Thrown when a scan's data ran out long before the scan did.
struct ScanCutShort {};

// ---- Bytes -----------------------------------------------------------------------------------

class ByteSource {
public:
    explicit ByteSource(QIODevice& device) : m_device(device), m_buffer(kReadBufferBytes) {}

    /// The next byte, or -1 at the end of the data.
    int get() {
        if (m_pos == m_end && !refill())
            return -1;
        return m_buffer[m_pos++];
    }

    /// The next byte of a marker segment, which must be there.
    int need() {
        const int byte = get();
        if (byte < 0)
            throw EndOfData{};
        return byte;
    }

    int need16() {
        const int high = need();
        return high << 8 | need();
    }

    void skip(qint64 count) {
        while (count > 0) {
            if (m_pos == m_end && !refill())
                throw EndOfData{};
            const qint64 take = std::min<qint64>(count, qint64(m_end - m_pos));
            m_pos += size_t(take);
            count -= take;
        }
    }

private:
    bool refill() {
        if (m_atEnd)
            return false;
        const qint64 got =
            m_device.read(reinterpret_cast<char*>(m_buffer.data()), qint64(m_buffer.size()));
        if (got <= 0) {
            m_atEnd = true;
            return false;
        }
        m_pos = 0;
        m_end = size_t(got);
        return true;
    }

    QIODevice& m_device;
    std::vector<uchar> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_atEnd = false;
};

// ---- Huffman tables --------------------------------------------------------------------------

/// Codes up to this many bits are found by one lookup; longer ones (rare) code by code.
constexpr int kLookBits = 9;

struct HuffmanTable {
    bool defined = false;
    int symbolCount = 0;
    /// For every kLookBits-bit prefix: (code length << 8) | symbol; 0 when the code is longer.
    std::array<uint16_t, 1 << kLookBits> lookup{};
    std::array<int, 18> maxCode{};   // the largest code of each length, -1 when none
    std::array<int, 17> valOffset{}; // index of a code's symbol = code + valOffset[length]
    std::array<uint8_t, 256> symbols{};
};

/// Builds the decoding table from the code counts per length and the symbols, checked as
/// libjpeg checks them (no code may be all ones, none may overflow its length).
bool buildHuffman(HuffmanTable& table, const std::array<int, 17>& counts,
                  const std::array<uint8_t, 256>& symbols, int total) {
    table = HuffmanTable{};
    table.symbolCount = total;
    table.symbols = symbols;
    int code = 0;
    int index = 0;
    std::array<int, 256> codes{};
    std::array<int, 256> lengths{};
    for (int length = 1; length <= 16; ++length) {
        table.maxCode[size_t(length)] = -1;
        if (counts[size_t(length)] > 0) {
            table.valOffset[size_t(length)] = index - code;
            for (int i = 0; i < counts[size_t(length)]; ++i) {
                codes[size_t(index)] = code++;
                lengths[size_t(index)] = length;
                ++index;
            }
            table.maxCode[size_t(length)] = code - 1;
        }
        if (code >= (1 << length))
            return false;
        code <<= 1;
    }
    table.maxCode[17] = INT32_MAX;
    for (int i = 0; i < total; ++i) {
        const int length = lengths[size_t(i)];
        if (length > kLookBits)
            continue;
        const int spread = kLookBits - length;
        const int first = codes[size_t(i)] << spread;
        for (int j = 0; j < (1 << spread); ++j)
            table.lookup[size_t(first + j)] = uint16_t(length << 8 | symbols[size_t(i)]);
    }
    table.defined = true;
    return true;
}

// ---- Colour ----------------------------------------------------------------------------------

/// The JFIF YCbCr to RGB conversion in libjpeg's fixed point, a table per term.
struct ColourTables {
    std::array<int, 256> crToR{}, cbToB{}, crToG{}, cbToG{};
    ColourTables() {
        constexpr int kBits = 16;
        constexpr qint64 kHalf = qint64(1) << (kBits - 1);
        auto fix = [](double x) {
            return qint64(x * (1 << kBits) + 0.5);
        };
        for (int i = 0; i < 256; ++i) {
            const qint64 x = i - 128;
            crToR[size_t(i)] = int((fix(1.40200) * x + kHalf) >> kBits);
            cbToB[size_t(i)] = int((fix(1.77200) * x + kHalf) >> kBits);
            crToG[size_t(i)] = int(-fix(0.71414) * x);
            cbToG[size_t(i)] = int(-fix(0.34414) * x + kHalf);
        }
    }
};

inline uchar clampByte(qint64 value) {
    return uchar(std::clamp<qint64>(value, 0, 255));
}

// ---- Reduced inverse DCT ---------------------------------------------------------------------

/// The k x k pixels of a block from its k x k lowest coefficients (row-major, `coefs`) and
/// quantisers (natural order, 8 wide), as libjpeg's scaled inverse DCTs make them.
void idctBlock(int k, const int16_t* coefs, const std::array<uint16_t, 64>& quant, uchar* out,
               qsizetype stride) {
    auto dq = [&](int row, int col) {
        return qint64(coefs[row * k + col]) * quant[size_t(row * 8 + col)];
    };
    if (k == 1) {
        out[0] = clampByte(((dq(0, 0) + 4) >> 3) + 128);
        return;
    }
    if (k == 2) {
        // Pass 1 over the columns, with the level shift and rounding folded in.
        const qint64 t4 = dq(0, 0) + (128 << 3) + (1 << 2);
        const qint64 t5 = dq(1, 0);
        const qint64 t0 = t4 + t5, t2 = t4 - t5;
        const qint64 t1 = dq(0, 1) + dq(1, 1), t3 = dq(0, 1) - dq(1, 1);
        out[0] = clampByte((t0 + t1) >> 3);
        out[1] = clampByte((t0 - t1) >> 3);
        out[stride] = clampByte((t2 + t3) >> 3);
        out[stride + 1] = clampByte((t2 - t3) >> 3);
        return;
    }
    // k == 4: the 4-point transform of libjpeg's jidctint, in two passes.
    constexpr int kConstBits = 13, kPass1Bits = 2;
    constexpr qint64 kFix0541 = 4433, kFix0765 = 6270, kFix1847 = 15137;
    std::array<qint64, 16> work{};
    for (int col = 0; col < 4; ++col) {
        const qint64 c0 = dq(0, col), c2 = dq(2, col);
        const qint64 t10 = (c0 + c2) * (1 << kPass1Bits);
        const qint64 t12 = (c0 - c2) * (1 << kPass1Bits);
        const qint64 z2 = dq(1, col), z3 = dq(3, col);
        const qint64 z1 = (z2 + z3) * kFix0541 + (qint64(1) << (kConstBits - kPass1Bits - 1));
        const qint64 t0 = (z1 + z2 * kFix0765) >> (kConstBits - kPass1Bits);
        const qint64 t2 = (z1 - z3 * kFix1847) >> (kConstBits - kPass1Bits);
        work[size_t(0 * 4 + col)] = t10 + t0;
        work[size_t(3 * 4 + col)] = t10 - t0;
        work[size_t(1 * 4 + col)] = t12 + t2;
        work[size_t(2 * 4 + col)] = t12 - t2;
    }
    constexpr int kShift = kConstBits + kPass1Bits + 3;
    for (int row = 0; row < 4; ++row) {
        const qint64* w = work.data() + row * 4;
        const qint64 t0 = w[0] + (qint64(128) << (kPass1Bits + 3)) + (1 << (kPass1Bits + 2));
        const qint64 t10 = (t0 + w[2]) * (qint64(1) << kConstBits);
        const qint64 t12 = (t0 - w[2]) * (qint64(1) << kConstBits);
        const qint64 z1 = (w[1] + w[3]) * kFix0541;
        const qint64 o0 = z1 + w[1] * kFix0765;
        const qint64 o2 = z1 - w[3] * kFix1847;
        uchar* line = out + row * stride;
        line[0] = clampByte((t10 + o0) >> kShift);
        line[3] = clampByte((t10 - o0) >> kShift);
        line[1] = clampByte((t12 + o2) >> kShift);
        line[2] = clampByte((t12 - o2) >> kShift);
    }
}

// ---- The decoder -----------------------------------------------------------------------------

int ceilDiv(qint64 a, qint64 b) {
    return int((a + b - 1) / b);
}

struct Component {
    int id = 0;
    int h = 1, v = 1;
    int quantIndex = 0;
    bool quantLatched = false;
    std::array<uint16_t, 64> quant{};   // natural order
    int blocksWide = 0, blocksHigh = 0; // its own grid, as single-component scans cover it
    int storedWide = 0, storedHigh = 0; // padded to whole MCUs
    int scaledWide = 0, scaledHigh = 0; // its samples at the reduced scale
    std::vector<int16_t> coefs;         // k x k per block
    std::vector<uint64_t> nonzero;      // per block, one bit per coefficient in file order
    int lastDc = 0;
};

enum class ScanKind { DcFirst, DcRefine, AcFirst, AcRefine };

class Decoder {
public:
    explicit Decoder(QIODevice& device) : m_source(device) {}

    std::optional<QImage> run(QSize target);

private:
    int nextMarker();
    void readFrame(QSize target);
    void readQuantTables();
    void readHuffmanTables();
    void readRestartInterval();
    void readScan();
    template <ScanKind kind> void decodeScan();
    void restart();
    QImage render(QSize target);

    // Entropy-coded data.
    void fill();
    void resetBits() {
        m_bits = 0;
        m_bitCount = 0;
    }
    int getBits(int count) {
        if (m_bitCount < count)
            fill();
        m_bitCount -= count;
        return int((m_bits >> m_bitCount) & ((uint64_t(1) << count) - 1));
    }
    int getBit() { return getBits(1); }
    /// `count` bits as a signed value, as JPEG codes magnitudes.
    int receiveExtend(int count) {
        if (count == 0)
            return 0;
        const int value = getBits(count);
        return value < (1 << (count - 1)) ? value - (1 << count) + 1 : value;
    }
    int decode(const HuffmanTable& table);

    void dcFirst(Component& component, size_t block, const HuffmanTable& table);
    void dcRefine(Component& component, size_t block);
    void acFirst(Component& component, size_t block, const HuffmanTable& table);
    void acRefine(Component& component, size_t block, const HuffmanTable& table);
    /// Adds a correction bit to a coefficient already nonzero, when it is kept.
    void refine(int16_t* coefs, int keep, int bit);

    ByteSource m_source;
    uint64_t m_bits = 0;
    int m_bitCount = 0;
    int m_pendingMarker = -1; // a marker the entropy decoder ran into; kEnd for the data's end
    int m_stuffedBytes = 0;
    static constexpr int kEnd = 0x100;

    bool m_frame = false;
    bool m_adobe = false;
    int m_adobeTransform = -1;
    bool m_jfif = false;
    int m_width = 0, m_height = 0;
    int m_k = 0;
    int m_maxH = 1, m_maxV = 1;
    int m_mcusWide = 0, m_mcusHigh = 0;
    std::vector<Component> m_components;
    std::array<std::array<uint16_t, 64>, 4> m_quant{};
    std::array<bool, 4> m_quantDefined{};
    std::array<HuffmanTable, 4> m_dcTables;
    std::array<HuffmanTable, 4> m_acTables;
    int m_restartInterval = 0;
    int m_scans = 0;
    std::array<int, 64> m_keep{}; // where each coefficient (file order) is kept, -1 if dropped

    // The scan being decoded.
    std::array<int, 4> m_scanComponents{};
    std::array<int, 4> m_scanDc{}, m_scanAc{};
    int m_scanCount = 0;
    int m_ss = 0, m_se = 0, m_ah = 0, m_al = 0;
    int m_eobRun = 0;
    int m_nextRestart = 0;
};

int Decoder::nextMarker() {
    if (m_pendingMarker >= 0) {
        const int marker = m_pendingMarker;
        m_pendingMarker = -1;
        return marker == kEnd ? -1 : marker;
    }
    // Bytes between segments are skipped, as libjpeg does (with a warning).
    for (;;) {
        int byte = m_source.get();
        if (byte < 0)
            return -1;
        if (byte != 0xFF)
            continue;
        do
            byte = m_source.get();
        while (byte == 0xFF);
        if (byte < 0)
            return -1;
        if (byte != 0)
            return byte;
    }
}

void Decoder::fill() {
    while (m_bitCount <= 56) {
        int byte = 0;
        if (m_pendingMarker < 0) {
            byte = m_source.get();
            if (byte < 0) {
                m_pendingMarker = kEnd;
                byte = 0;
            } else if (byte == 0xFF) {
                int next = 0;
                do
                    next = m_source.get();
                while (next == 0xFF);
                if (next != 0) {
                    m_pendingMarker = next < 0 ? kEnd : next;
                    byte = 0;
                }
            }
        }
        if (m_pendingMarker >= 0 && ++m_stuffedBytes > kMaxStuffedBytes)
            throw ScanCutShort{};
        m_bits = m_bits << 8 | uint64_t(byte);
        m_bitCount += 8;
    }
}

int Decoder::decode(const HuffmanTable& table) {
    if (m_bitCount < 16)
        fill();
    const auto look = size_t((m_bits >> (m_bitCount - kLookBits)) & ((1 << kLookBits) - 1));
    const int entry = table.lookup[look];
    if (entry != 0) {
        m_bitCount -= entry >> 8;
        return entry & 0xFF;
    }
    for (int length = kLookBits + 1; length <= 16; ++length) {
        const int code = int((m_bits >> (m_bitCount - length)) & ((uint64_t(1) << length) - 1));
        if (code <= table.maxCode[size_t(length)]) {
            const int index = code + table.valOffset[size_t(length)];
            if (index < 0 || index >= table.symbolCount)
                throw Unreadable{};
            m_bitCount -= length;
            return table.symbols[size_t(index)];
        }
    }
    throw Unreadable{};
}

void Decoder::readFrame(QSize target) {
    if (m_frame)
        throw Unreadable{};
    m_frame = true;
    const int length = m_source.need16();
    const int precision = m_source.need();
    m_height = m_source.need16();
    m_width = m_source.need16();
    const int count = m_source.need();
    if (precision != 8 || m_width == 0 || m_height == 0 || (count != 1 && count != 3) ||
        length != 8 + 3 * count)
        throw Unreadable{};
    if (qint64(m_width) * m_height > kMaxPixels)
        throw Unreadable{};
    m_components.resize(size_t(count));
    for (auto& component : m_components) {
        component.id = m_source.need();
        const int sampling = m_source.need();
        component.h = sampling >> 4;
        component.v = sampling & 15;
        component.quantIndex = m_source.need();
        if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4 ||
            component.quantIndex > 3)
            throw Unreadable{};
    }
    if (count == 1) {
        // A single component is read a block at a time whatever its sampling says.
        m_components[0].h = m_components[0].v = 1;
    } else {
        // Luma sampled 1 or 2 each way, both chroma components once per MCU.
        const Component& luma = m_components[0];
        if (luma.h > 2 || luma.v > 2)
            throw Unreadable{};
        for (size_t i = 1; i < 3; ++i)
            if (m_components[i].h != 1 || m_components[i].v != 1)
                throw Unreadable{};
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = i + 1; j < 3; ++j)
                if (m_components[i].id == m_components[j].id)
                    throw Unreadable{};
    }
    for (const auto& component : m_components) {
        m_maxH = std::max(m_maxH, component.h);
        m_maxV = std::max(m_maxV, component.v);
    }
    if (target.isEmpty() || target.width() > m_width || target.height() > m_height)
        throw Unreadable{};
    // The smallest of the scales k/8 kept here (1, 2 or 4) that still covers the target: a
    // reduction covers whenever a smaller one does.
    const int eighths = jpegEighths(QSize(m_width, m_height), target);
    m_k = eighths == 1 ? 1 : eighths == 2 ? 2 : eighths <= 4 ? 4 : 0;
    if (m_k == 0)
        throw Unreadable{};
    m_mcusWide = ceilDiv(m_width, 8 * m_maxH);
    m_mcusHigh = ceilDiv(m_height, 8 * m_maxV);
    qint64 bytes = 0;
    const qint64 perBlock = qint64(m_k) * m_k * qint64(sizeof(int16_t)) + qint64(sizeof(uint64_t));
    for (auto& component : m_components) {
        const int wide = ceilDiv(qint64(m_width) * component.h, m_maxH);
        const int high = ceilDiv(qint64(m_height) * component.v, m_maxV);
        component.blocksWide = ceilDiv(wide, 8);
        component.blocksHigh = ceilDiv(high, 8);
        component.storedWide = count == 1 ? component.blocksWide : m_mcusWide * component.h;
        component.storedHigh = count == 1 ? component.blocksHigh : m_mcusHigh * component.v;
        component.scaledWide = ceilDiv(qint64(m_width) * component.h * m_k, qint64(m_maxH) * 8);
        component.scaledHigh = ceilDiv(qint64(m_height) * component.v * m_k, qint64(m_maxV) * 8);
        bytes += qint64(component.storedWide) * component.storedHigh * perBlock;
    }
    if (bytes > kDecodeBudgetBytes)
        throw Unreadable{};
    for (auto& component : m_components) {
        const size_t blocks = size_t(component.storedWide) * size_t(component.storedHigh);
        component.coefs.assign(blocks * size_t(m_k * m_k), 0);
        component.nonzero.assign(blocks, 0);
    }
    for (size_t z = 0; z < 64; ++z) {
        const int row = kNaturalOrder[z] / 8, col = kNaturalOrder[z] % 8;
        m_keep[z] = row < m_k && col < m_k ? row * m_k + col : -1;
    }
}

void Decoder::readQuantTables() {
    int left = m_source.need16() - 2;
    while (left > 0) {
        const int spec = m_source.need();
        const int precision = spec >> 4, index = spec & 15;
        const int size = 1 + 64 * (precision + 1);
        if (precision > 1 || index > 3 || left < size)
            throw Unreadable{};
        for (size_t z = 0; z < 64; ++z)
            m_quant[size_t(index)][size_t(kNaturalOrder[z])] =
                uint16_t(precision ? m_source.need16() : m_source.need());
        m_quantDefined[size_t(index)] = true;
        left -= size;
    }
    if (left != 0)
        throw Unreadable{};
}

void Decoder::readHuffmanTables() {
    int left = m_source.need16() - 2;
    while (left > 0) {
        if (left < 17)
            throw Unreadable{};
        const int spec = m_source.need();
        const int tableClass = spec >> 4, index = spec & 15;
        if (tableClass > 1 || index > 3)
            throw Unreadable{};
        std::array<int, 17> counts{};
        int total = 0;
        for (int length = 1; length <= 16; ++length) {
            counts[size_t(length)] = m_source.need();
            total += counts[size_t(length)];
        }
        if (total > 256 || left < 17 + total)
            throw Unreadable{};
        std::array<uint8_t, 256> symbols{};
        for (int i = 0; i < total; ++i)
            symbols[size_t(i)] = uint8_t(m_source.need());
        auto& table = tableClass == 0 ? m_dcTables[size_t(index)] : m_acTables[size_t(index)];
        if (!buildHuffman(table, counts, symbols, total))
            throw Unreadable{};
        left -= 17 + total;
    }
    if (left != 0)
        throw Unreadable{};
}

void Decoder::readRestartInterval() {
    if (m_source.need16() != 4)
        throw Unreadable{};
    m_restartInterval = m_source.need16();
}

void Decoder::readScan() {
    if (!m_frame || ++m_scans > kMaxScans)
        throw Unreadable{};
    if (m_scans == 1 && m_components.size() == 3) {
        // Colours in RGB (as an Adobe marker or the components' names say, the way libjpeg
        // tells them from YCbCr) are not read here.
        const bool rgbIds =
            m_components[0].id == 'R' && m_components[1].id == 'G' && m_components[2].id == 'B';
        if (!m_jfif && ((m_adobe && m_adobeTransform == 0) || (!m_adobe && rgbIds)))
            throw Unreadable{};
    }
    const int length = m_source.need16();
    m_scanCount = m_source.need();
    if (m_scanCount < 1 || m_scanCount > int(m_components.size()) || length != 6 + 2 * m_scanCount)
        throw Unreadable{};
    for (int i = 0; i < m_scanCount; ++i) {
        const int id = m_source.need();
        const int tables = m_source.need();
        int found = -1;
        for (size_t c = 0; c < m_components.size(); ++c)
            if (m_components[c].id == id)
                found = int(c);
        for (int j = 0; j < i; ++j)
            if (m_scanComponents[size_t(j)] == found)
                found = -1;
        if (found < 0 || (tables >> 4) > 3 || (tables & 15) > 3)
            throw Unreadable{};
        m_scanComponents[size_t(i)] = found;
        m_scanDc[size_t(i)] = tables >> 4;
        m_scanAc[size_t(i)] = tables & 15;
    }
    m_ss = m_source.need();
    m_se = m_source.need();
    const int approximation = m_source.need();
    m_ah = approximation >> 4;
    m_al = approximation & 15;
    // The checks of libjpeg's progressive decoder.
    if (m_ss == 0 ? m_se != 0 : (m_se < m_ss || m_se > 63 || m_scanCount != 1))
        throw Unreadable{};
    if ((m_ah != 0 && m_al != m_ah - 1) || m_al > 13)
        throw Unreadable{};
    for (int i = 0; i < m_scanCount; ++i) {
        Component& component = m_components[size_t(m_scanComponents[size_t(i)])];
        if (!component.quantLatched) {
            if (!m_quantDefined[size_t(component.quantIndex)])
                throw Unreadable{};
            component.quant = m_quant[size_t(component.quantIndex)];
            component.quantLatched = true;
        }
        if (m_ss == 0 && m_ah == 0 && !m_dcTables[size_t(m_scanDc[size_t(i)])].defined)
            throw Unreadable{};
        if (m_ss > 0 && !m_acTables[size_t(m_scanAc[size_t(i)])].defined)
            throw Unreadable{};
        component.lastDc = 0;
    }
    resetBits();
    m_stuffedBytes = 0;
    m_eobRun = 0;
    m_nextRestart = 0;
    try {
        if (m_ss == 0)
            m_ah == 0 ? decodeScan<ScanKind::DcFirst>() : decodeScan<ScanKind::DcRefine>();
        else
            m_ah == 0 ? decodeScan<ScanKind::AcFirst>() : decodeScan<ScanKind::AcRefine>();
    } catch (const ScanCutShort&) {
        // The data ran out: the blocks not reached keep what earlier scans gave them.
    } catch (const Unreadable&) {
        // Codes that make no sense once the data ran out are the zeros read past its end.
        if (m_pendingMarker < 0)
            throw;
    }
    resetBits();
}

void Decoder::restart() {
    resetBits();
    const int marker = nextMarker();
    if (marker < 0) {
        // The file ends here: the rest of the scan is decoded from nothing and cut short.
        m_pendingMarker = kEnd;
        return;
    }
    if (marker != 0xD0 + m_nextRestart)
        throw Unreadable{};
    m_nextRestart = (m_nextRestart + 1) & 7;
    m_stuffedBytes = 0;
    m_eobRun = 0;
    for (int i = 0; i < m_scanCount; ++i)
        m_components[size_t(m_scanComponents[size_t(i)])].lastDc = 0;
}

template <ScanKind kind> void Decoder::decodeScan() {
    int restartsLeft = m_restartInterval;
    auto beforeUnit = [&] {
        if (m_restartInterval == 0)
            return;
        if (restartsLeft == 0) {
            restart();
            restartsLeft = m_restartInterval;
        }
        --restartsLeft;
    };
    auto block = [&](int slot, size_t index) {
        Component& component = m_components[size_t(m_scanComponents[size_t(slot)])];
        if constexpr (kind == ScanKind::DcFirst)
            dcFirst(component, index, m_dcTables[size_t(m_scanDc[size_t(slot)])]);
        else if constexpr (kind == ScanKind::DcRefine)
            dcRefine(component, index);
        else if constexpr (kind == ScanKind::AcFirst)
            acFirst(component, index, m_acTables[size_t(m_scanAc[size_t(slot)])]);
        else
            acRefine(component, index, m_acTables[size_t(m_scanAc[size_t(slot)])]);
    };
    if (m_scanCount == 1) {
        // One component: its own block grid, a block per unit, not padded to whole MCUs.
        const Component& component = m_components[size_t(m_scanComponents[0])];
        for (int y = 0; y < component.blocksHigh; ++y) {
            const size_t rowStart = size_t(y) * size_t(component.storedWide);
            for (int x = 0; x < component.blocksWide; ++x) {
                beforeUnit();
                block(0, rowStart + size_t(x));
            }
        }
        return;
    }
    for (int my = 0; my < m_mcusHigh; ++my) {
        for (int mx = 0; mx < m_mcusWide; ++mx) {
            beforeUnit();
            for (int slot = 0; slot < m_scanCount; ++slot) {
                const Component& component = m_components[size_t(m_scanComponents[size_t(slot)])];
                for (int v = 0; v < component.v; ++v) {
                    const size_t rowStart =
                        size_t(my * component.v + v) * size_t(component.storedWide);
                    for (int h = 0; h < component.h; ++h)
                        block(slot, rowStart + size_t(mx * component.h + h));
                }
            }
        }
    }
}

void Decoder::dcFirst(Component& component, size_t block, const HuffmanTable& table) {
    const int size = decode(table);
    if (size > 15)
        throw Unreadable{};
    const int dc = component.lastDc + receiveExtend(size);
    // No 8-bit picture has a DC this large: the data are broken (and would overflow).
    if (dc < -32768 || dc > 32767)
        throw Unreadable{};
    component.lastDc = dc;
    component.coefs[block * size_t(m_k * m_k)] = int16_t(dc * (1 << m_al));
}

void Decoder::dcRefine(Component& component, size_t block) {
    if (getBit()) {
        int16_t& dc = component.coefs[block * size_t(m_k * m_k)];
        dc = int16_t(dc | (1 << m_al));
    }
}

void Decoder::acFirst(Component& component, size_t block, const HuffmanTable& table) {
    if (m_eobRun > 0) {
        --m_eobRun;
        return;
    }
    int16_t* coefs = component.coefs.data() + block * size_t(m_k * m_k);
    uint64_t& nonzero = component.nonzero[block];
    for (int z = m_ss; z <= m_se; ++z) {
        const int symbol = decode(table);
        const int run = symbol >> 4, size = symbol & 15;
        if (size != 0) {
            z += run;
            if (z > m_se)
                throw Unreadable{};
            const int value = receiveExtend(size) * (1 << m_al);
            nonzero |= uint64_t(1) << z;
            if (const int keep = m_keep[size_t(z)]; keep >= 0)
                coefs[keep] = int16_t(value);
        } else if (run == 15) {
            z += 15;
        } else {
            m_eobRun = (1 << run) - 1;
            if (run > 0)
                m_eobRun += getBits(run);
            break;
        }
    }
}

void Decoder::refine(int16_t* coefs, int keep, int bit) {
    if (bit == 0 || keep < 0)
        return;
    const int p1 = 1 << m_al;
    int16_t& coef = coefs[keep];
    if ((coef & p1) == 0)
        coef = int16_t(coef >= 0 ? coef + p1 : coef - p1);
}

void Decoder::acRefine(Component& component, size_t block, const HuffmanTable& table) {
    int16_t* coefs = component.coefs.data() + block * size_t(m_k * m_k);
    uint64_t& nonzero = component.nonzero[block];
    const int p1 = 1 << m_al;
    int z = m_ss;
    if (m_eobRun == 0) {
        for (; z <= m_se; ++z) {
            const int symbol = decode(table);
            int run = symbol >> 4;
            int value = 0;
            if ((symbol & 15) != 0) {
                // Only magnitude 1 is possible here (libjpeg takes anything else as 1 too).
                value = getBit() ? p1 : -p1;
            } else if (run != 15) {
                m_eobRun = 1 << run;
                if (run > 0)
                    m_eobRun += getBits(run);
                break;
            }
            // Skip `run` coefficients still zero, correcting the nonzero ones passed on the way.
            do {
                if (nonzero >> z & 1) {
                    refine(coefs, m_keep[size_t(z)], getBit());
                } else if (--run < 0) {
                    break;
                }
                ++z;
            } while (z <= m_se);
            if (value != 0) {
                if (z > m_se)
                    throw Unreadable{};
                nonzero |= uint64_t(1) << z;
                if (const int keep = m_keep[size_t(z)]; keep >= 0)
                    coefs[keep] = int16_t(value);
            }
        }
    }
    if (m_eobRun > 0) {
        // The rest of the band is in an end-of-band run: only corrections for the nonzero.
        for (; z <= m_se; ++z)
            if (nonzero >> z & 1)
                refine(coefs, m_keep[size_t(z)], getBit());
        --m_eobRun;
    }
}

QImage Decoder::render(QSize target) {
    const int k = m_k;
    const QSize scaled(ceilDiv(qint64(m_width) * k, 8), ceilDiv(qint64(m_height) * k, 8));
    AreaShrinker shrinker(scaled, target, false);
    if (shrinker.isNull())
        return {};
    // Each component's pixels at the reduced scale, a row of blocks at a time: three rows of
    // blocks kept, so that the rows above and below the one being upsampled are at hand.
    struct Rows {
        qsizetype stride = 0;
        std::vector<uchar> pixels;
        std::array<int, 3> blockRow{-1, -1, -1};
    };
    std::vector<Rows> rows(m_components.size());
    for (size_t c = 0; c < m_components.size(); ++c) {
        rows[c].stride = qsizetype(ceilDiv(m_components[c].scaledWide, k)) * k;
        rows[c].pixels.assign(size_t(rows[c].stride) * size_t(k) * 3, 0);
    }
    auto componentRow = [&](size_t c, int y) -> const uchar* {
        const Component& component = m_components[c];
        Rows& cache = rows[c];
        y = std::clamp(y, 0, component.scaledHigh - 1);
        const int blockRow = y / k;
        const auto slot = size_t(blockRow % 3);
        uchar* base = cache.pixels.data() + qsizetype(slot) * cache.stride * k;
        if (cache.blockRow[slot] != blockRow) {
            const int blocks = int(cache.stride / k);
            const int16_t* coefs = component.coefs.data() +
                                   size_t(blockRow) * size_t(component.storedWide) * size_t(k * k);
            for (int x = 0; x < blocks; ++x)
                idctBlock(k, coefs + size_t(x) * size_t(k * k), component.quant, base + x * k,
                          cache.stride);
            cache.blockRow[slot] = blockRow;
        }
        return base + qsizetype(y % k) * cache.stride;
    };

    static const ColourTables colour;
    const int wide = scaled.width();
    std::vector<QRgb> line(static_cast<size_t>(wide));
    std::array<std::vector<uchar>, 2> chroma;
    std::vector<int> sums;
    if (m_components.size() == 3) {
        for (auto& plane : chroma)
            plane.resize(size_t(wide) + 2);
        sums.resize(size_t(m_components[1].scaledWide));
    }
    const int factorH = m_maxH, factorV = m_maxV;
    for (int y = 0; y < scaled.height(); ++y) {
        const uchar* luma = componentRow(0, y);
        if (m_components.size() == 1) {
            for (int x = 0; x < wide; ++x)
                line[size_t(x)] = qRgb(luma[x], luma[x], luma[x]);
            shrinker.addRow(line.data());
            continue;
        }
        for (size_t c = 1; c < 3; ++c) {
            // libjpeg's fancy upsampling: a triangle filter, 3/4 of the nearer sample.
            const int n = m_components[c].scaledWide;
            uchar* out = chroma[c - 1].data();
            if (factorV == 2) {
                const int near = y / 2;
                const uchar* a = componentRow(c, near);
                const uchar* b = componentRow(c, y % 2 ? near + 1 : near - 1);
                for (int x = 0; x < n; ++x)
                    sums[size_t(x)] = 3 * a[x] + b[x];
                if (factorH == 2) {
                    for (int x = 0; x < n; ++x) {
                        const int here = 3 * sums[size_t(x)];
                        out[2 * x] = uchar((here + sums[size_t(std::max(x - 1, 0))] + 8) >> 4);
                        out[2 * x + 1] =
                            uchar((here + sums[size_t(std::min(x + 1, n - 1))] + 7) >> 4);
                    }
                } else {
                    const int bias = y % 2 ? 2 : 1;
                    for (int x = 0; x < n; ++x)
                        out[x] = uchar((sums[size_t(x)] + bias) >> 2);
                }
            } else {
                const uchar* a = componentRow(c, y);
                if (factorH == 2) {
                    for (int x = 0; x < n; ++x) {
                        const int here = 3 * a[x];
                        out[2 * x] = uchar((here + a[std::max(x - 1, 0)] + 1) >> 2);
                        out[2 * x + 1] = uchar((here + a[std::min(x + 1, n - 1)] + 2) >> 2);
                    }
                } else {
                    std::copy(a, a + n, out);
                }
            }
        }
        const uchar* cb = chroma[0].data();
        const uchar* cr = chroma[1].data();
        for (int x = 0; x < wide; ++x) {
            const int l = luma[x];
            const auto b = size_t(cb[x]), r = size_t(cr[x]);
            line[size_t(x)] = qRgb(clampByte(l + colour.crToR[r]),
                                   clampByte(l + ((colour.cbToG[b] + colour.crToG[r]) >> 16)),
                                   clampByte(l + colour.cbToB[b]));
        }
        shrinker.addRow(line.data());
    }
    return shrinker.result();
}

std::optional<QImage> Decoder::run(QSize target) {
    if (m_source.get() != 0xFF || m_source.get() != 0xD8)
        return std::nullopt;
    bool ended = false;
    try {
        while (!ended) {
            const int marker = nextMarker();
            if (marker < 0)
                break;
            switch (marker) {
            case 0xC2:
                readFrame(target);
                break;
            case 0xC4:
                readHuffmanTables();
                break;
            case 0xDB:
                readQuantTables();
                break;
            case 0xDD:
                readRestartInterval();
                break;
            case 0xDA:
                readScan();
                break;
            case 0xD9:
                ended = true;
                break;
            case 0xE0:
            case 0xEE: {
                // JFIF says YCbCr; Adobe's marker says which transform the colours had.
                const int length = m_source.need16();
                if (length < 2)
                    throw Unreadable{};
                std::array<int, 12> head{};
                const int readable = std::min(length - 2, int(head.size()));
                for (int i = 0; i < readable; ++i)
                    head[size_t(i)] = m_source.need();
                m_source.skip(length - 2 - readable);
                if (marker == 0xE0 && readable >= 5 && head[0] == 'J' && head[1] == 'F' &&
                    head[2] == 'I' && head[3] == 'F' && head[4] == 0)
                    m_jfif = true;
                if (marker == 0xEE && readable >= 12 && head[0] == 'A' && head[1] == 'd' &&
                    head[2] == 'o' && head[3] == 'b' && head[4] == 'e') {
                    m_adobe = true;
                    m_adobeTransform = head[11];
                }
                break;
            }
            case 0x01:
            case 0xD0:
            case 0xD1:
            case 0xD2:
            case 0xD3:
            case 0xD4:
            case 0xD5:
            case 0xD6:
            case 0xD7:
                break; // no segment follows
            default:
                // Any other frame type (baseline, lossless, hierarchical, arithmetic coding),
                // arithmetic conditioning, a height given later (DNL): not read here.
                if ((marker >= 0xC0 && marker <= 0xCF) || marker == 0xDC || marker == 0xD8)
                    return std::nullopt;
                const int length = m_source.need16();
                if (length < 2)
                    throw Unreadable{};
                m_source.skip(length - 2);
                break;
            }
        }
    } catch (const EndOfData&) {
        // Cut short inside a segment: what the scans so far give, as after the end of data.
    } catch (const Unreadable&) {
        return std::nullopt;
    }
    if (!m_frame || m_scans == 0)
        return std::nullopt;
    for (const auto& component : m_components)
        if (!component.quantLatched)
            return std::nullopt; // a component no scan gave anything for
    QImage image = render(target);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> shrinkProgressiveJpeg(QIODevice& device, QSize target) {
    try {
        if (!device.seek(0))
            return std::nullopt;
        Decoder decoder(device);
        return decoder.run(target);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace vantrel
