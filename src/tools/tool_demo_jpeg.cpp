/*
 * Writes RGB images as baseline JPEG byte strings and draws synthetic head-and-shoulders portraits
 * to feed them. encodeJpeg first writes the headers: quantisation tables scaled from quality, the
 * frame, one shared pair of Huffman tables and the scan. It then converts each 8x8 tile to YCbCr,
 * transforms and quantises it, and entropy-codes it through a BitWriter that appends to the same
 * string. Huffman codes come from buildCodes and are emitted by encodeValue, while a DC predictor
 * per component carries from block to block. portraitJpeg draws from two seeded generators, one
 * fixed per person and one per shot, paints an RgbImage and hands it to encodeJpeg.
 */
#include "tool_demo_jpeg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace pomini::tool {

namespace {

// Maps a position in zigzag scan order to its index in natural row-major 8x8 order; both the DQT
// writer and the coefficient coder read through it, so the two stay in the same order.
constexpr std::array<int, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example quantisation tables of the JPEG standard (natural order).
constexpr std::array<int, 64> kLumaQ = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChromaQ = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The standard's luminance Huffman tables; all three components use them (every
// symbol has a code, so this is valid for chroma too and keeps the writer short).
constexpr std::array<std::uint8_t, 16> kDcBits = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 12> kDcVals = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<std::uint8_t, 16> kAcBits = {0, 2, 1, 3, 3, 2, 4, 3,
                                                  5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr std::array<std::uint8_t, 162> kAcVals = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// One Huffman code with its bits right-aligned in code and the number of bits to write; a symbol
// absent from the table keeps length 0.
struct HuffCode {
    std::uint16_t code = 0;
    std::uint8_t length = 0;
};

// Canonical codes from the code-length counts, indexed by symbol.
template <std::size_t N>
std::array<HuffCode, 256> buildCodes(const std::array<std::uint8_t, 16>& bits,
                                     const std::array<std::uint8_t, N>& vals) {
    // Canonical assignment: within one length the codes count up by one, and moving to the next
    // length doubles the running code. With one code of length 1 and two of length 2 the codes are
    // 0, 10 and 11. k walks vals in order, so vals must list symbols by increasing code length and
    // hold at least as many entries as the counts add up to.
    std::array<HuffCode, 256> table{};
    std::uint16_t code = 0;
    std::size_t k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < bits[len - 1]; ++i) table[vals[k++]] = {code++, std::uint8_t(len)};
        code <<= 1;
    }
    return table;
}

class BitWriter {
public:
    explicit BitWriter(std::string& out) : m_out(out) {}
    // Writes the low length bits of value, most significant first, shifting them into m_acc from
    // the right; every eighth bit emits the byte.
    void put(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) {
            m_acc = std::uint8_t((m_acc << 1) | ((value >> i) & 1));
            if (++m_count == 8) flushByte();
        }
    }
    // Pads a partial last byte with one-bits up to the byte boundary; with no pending bits it
    // writes nothing.
    void finish() {
        while (m_count != 0) put(1, 1);  // pad with one-bits
    }

private:
    void flushByte() {
        m_out.push_back(char(m_acc));
        // A 0xFF in entropy-coded data is followed by a zero byte so a decoder does not take it
        // for the start of a marker.
        if (m_acc == 0xFF) m_out.push_back(char(0));  // byte stuffing
        m_acc = 0;
        m_count = 0;
    }
    std::string& m_out;
    std::uint8_t m_acc = 0;
    int m_count = 0;
};

// Two-byte big-endian value, as every segment length and the image size use; only the low 16 bits
// of v are written.
void putWord(std::string& out, int v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

std::array<int, 64> scaledTable(const std::array<int, 64>& base, int quality) {
    quality = std::clamp(quality, 1, 100);
    // Quality 50 keeps the base tables (scale 100); below 50 the scale grows as 5000/quality,
    // above it falls linearly to 0 at 100. Example, quality 75: scale 50, so a base of 16 becomes
    // (16*50+50)/100 = 8.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::array<int, 64> q{};
    // Rounded to nearest and held in 1..255 so each entry fits the 8-bit DQT format and no
    // quantiser is zero; at quality 100 every entry becomes 1.
    for (int i = 0; i < 64; ++i) q[i] = std::clamp((base[i] * scale + 50) / 100, 1, 255);
    return q;
}

// Magnitude category and the bits that follow the Huffman code.
void encodeValue(BitWriter& bw, const std::array<HuffCode, 256>& table, int symbolHigh, int value) {
    // size is the bit count of |value|, the JPEG magnitude category. Example: -3 gives size 2 and
    // extra bits -3+4-1 = 0, written as 00, while +3 writes 11. The Huffman symbol puts symbolHigh
    // (the zero run for AC, 0 for DC) in the high nibble and size in the low one.
    const int magnitude = value < 0 ? -value : value;
    int size = 0;
    while ((magnitude >> size) != 0) ++size;
    const auto& hc = table[(symbolHigh << 4) | size];
    bw.put(hc.code, hc.length);
    if (size > 0) bw.put(std::uint32_t(value < 0 ? value + (1 << size) - 1 : value), size);
}

}  // namespace

std::string encodeJpeg(const RgbImage& image, int quality) {
    // Function statics: the code tables and the cosine table are built once, on the first call,
    // and reused by every later encoding.
    static const auto dcCodes = buildCodes(kDcBits, kDcVals);
    static const auto acCodes = buildCodes(kAcBits, kAcVals);
    // t[x*8+u] = cos((2x+1)u*pi/16), the DCT basis used for both rows and columns.
    static const auto cosTable = [] {
        std::array<double, 64> t{};
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u) t[x * 8 + u] = std::cos((2 * x + 1) * u * M_PI / 16.0);
        return t;
    }();
    const auto lq = scaledTable(kLumaQ, quality);
    const auto cq = scaledTable(kChromaQ, quality);

    std::string out;
    out += "\xFF\xD8";                                                                       // SOI
    // The JFIF application segment is written as a fixed 18-byte literal; the explicit length
    // keeps its embedded zero bytes.
    out += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);  // APP0
    for (int t = 0; t < 2; ++t) {                                                            // DQT
        out += "\xFF\xDB";
        // Length 67 = 2 length bytes + 1 precision/id byte + 64 entries; t is table id 0 for luma
        // and 1 for chroma, with 8-bit precision.
        putWord(out, 67);
        out.push_back(char(t));
        const auto& q = t == 0 ? lq : cq;
        // The file stores quantisers in zigzag order, while lq and cq are kept in natural order.
        for (int i = 0; i < 64; ++i) out.push_back(char(q[kZigzag[i]]));
    }
    out += "\xFF\xC0";  // SOF0
    // Length 17 = 2 + precision byte + height + width + component count + 3 bytes for each of 3
    // components.
    putWord(out, 17);
    out.push_back(8);
    putWord(out, image.height);
    putWord(out, image.width);
    out.push_back(3);
    for (int c = 1; c <= 3; ++c) {
        out.push_back(char(c));
        // 0x11 means one horizontal and one vertical sample per MCU, so every component is full
        // resolution; component 1 uses quantiser 0 and the two chroma components quantiser 1.
        out.push_back(0x11);
        out.push_back(char(c == 1 ? 0 : 1));
    }
    auto putTable = [&out](int cls, const auto& bits, const auto& vals) {  // DHT
        out += "\xFF\xC4";
        // The length counts its own 2 bytes, the class/id byte and the 16 counts, plus the values.
        putWord(out, int(3 + 16 + vals.size()));
        out.push_back(char(cls));
        for (auto b : bits) out.push_back(char(b));
        for (auto v : vals) out.push_back(char(v));
    };
    // Class 0 (DC) and class 1 (AC), both with id 0; the scan header points every component at
    // these same two tables.
    putTable(0x00, kDcBits, kDcVals);
    putTable(0x10, kAcBits, kAcVals);
    out += "\xFF\xDA";  // SOS
    // Length 12 = 2 + component count + 2 bytes for each of 3 components + 3 spectral bytes; each
    // 0x00 selects DC table 0 and AC table 0.
    putWord(out, 12);
    out.push_back(3);
    for (int c = 1; c <= 3; ++c) {
        out.push_back(char(c));
        out.push_back(0x00);
    }
    // Spectral selection 0..63 with no successive approximation: one sequential scan carries all
    // coefficients.
    out.push_back(0);
    out.push_back(63);
    out.push_back(0);

    BitWriter bw(out);
    // The DC predictors start at zero and carry across blocks in scan order, one per component.
    int previousDc[3] = {0, 0, 0};
    // Blocks run left to right, then top to bottom, each emitting its three components in turn,
    // the order an interleaved scan without subsampling expects.
    for (int by = 0; by < image.height; by += 8) {
        for (int bx = 0; bx < image.width; bx += 8) {
            double block[3][64];
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // Pixels past the right or bottom edge repeat the last column or row; for a
                    // 10-pixel-wide image the second block's columns 1..7 all copy image column 9.
                    const int sx = std::min(bx + x, image.width - 1);
                    const int sy = std::min(by + y, image.height - 1);
                    const auto* p = &image.pixels[(std::size_t(sy) * image.width + sx) * 3];
                    const double r = p[0], g = p[1], b = p[2];
                    // JFIF YCbCr conversion; Y has 128 subtracted as the level shift, while Cb and
                    // Cr already centre on zero because their +128 offset and the level shift
                    // cancel.
                    block[0][y * 8 + x] = 0.299 * r + 0.587 * g + 0.114 * b - 128;
                    block[1][y * 8 + x] = -0.168736 * r - 0.331264 * g + 0.5 * b;
                    block[2][y * 8 + x] = 0.5 * r - 0.418688 * g - 0.081312 * b;
                }
            }
            for (int c = 0; c < 3; ++c) {
                const auto& q = c == 0 ? lq : cq;
                int coef[64];
                for (int v = 0; v < 8; ++v) {
                    for (int u = 0; u < 8; ++u) {
                        double sum = 0;
                        for (int y = 0; y < 8; ++y)
                            for (int x = 0; x < 8; ++x)
                                sum +=
                                    block[c][y * 8 + x] * cosTable[x * 8 + u] * cosTable[y * 8 + v];
                        const double cu = u == 0 ? M_SQRT1_2 : 1.0, cv = v == 0 ? M_SQRT1_2 : 1.0;
                        // Forward DCT F(u,v) = 1/4 C(u) C(v) times the cosine-weighted sum, with
                        // C(0) = 1/sqrt2, divided by the natural-order quantiser and rounded to
                        // nearest; coef is stored in natural order v*8+u.
                        coef[v * 8 + u] = int(std::lround(0.25 * cu * cv * sum / q[v * 8 + u]));
                    }
                }
                // DC is coded as the difference from the previous block's DC of the same
                // component, with symbolHigh 0 so the symbol is the category alone.
                encodeValue(bw, dcCodes, 0, coef[0] - previousDc[c]);
                previousDc[c] = coef[0];
                int run = 0;
                // AC coefficients in zigzag order: zeros only lengthen run, and each nonzero value
                // is coded together with the zero run before it.
                for (int i = 1; i < 64; ++i) {
                    const int v = coef[kZigzag[i]];
                    if (v == 0) {
                        ++run;
                        continue;
                    }
                    // A symbol's run nibble holds at most 15, so each full 16 zeros before a
                    // nonzero value goes out as a ZRL first. Example: 20 zeros then 5 gives one
                    // ZRL, then run 4 with size 3.
                    while (run > 15) {
                        bw.put(acCodes[0xF0].code, acCodes[0xF0].length);  // ZRL
                        run -= 16;
                    }
                    encodeValue(bw, acCodes, run, v);
                    run = 0;
                }
                // Trailing zeros collapse into one EOB with no ZRLs; when the last zigzag
                // coefficient is nonzero the block ends without EOB.
                if (run > 0) bw.put(acCodes[0x00].code, acCodes[0x00].length);  // EOB
            }
        }
    }
    // The padding must come before the end marker, which is appended to out directly and not
    // through the bit writer.
    bw.finish();
    out += "\xFF\xD9";  // EOI
    return out;
}

// Each pixel takes the first region that matches: shirt, helmet, face with eyes and mouth, hair
// ring, otherwise the wall. The draws come in a fixed order from each generator, so reordering or
// adding picks changes every picture for existing seeds.
std::string portraitJpeg(std::uint32_t personSeed, std::uint32_t shotSeed, int width, int height) {
    std::mt19937 person(personSeed);
    std::mt19937 shot(shotSeed);
    auto pick = [](std::mt19937& rng, int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const int skin[3] = {pick(person, 200, 240), pick(person, 160, 195), pick(person, 120, 160)};
    const int hair = pick(person, 15, 70);
    const int shirt[3] = {pick(person, 30, 220), pick(person, 30, 220), pick(person, 30, 220)};
    const bool helmetWhite = pick(person, 0, 1) == 0;
    // Face half-axes are 22..28 % of the width and 20..25 % of the height; at the default 96x128
    // that is about 21..27 px across and 26..32 px down.
    const double faceW = width * (0.22 + pick(person, 0, 6) / 100.0);
    const double faceH = height * (0.2 + pick(person, 0, 5) / 100.0);
    // Per-shot values: a brightness factor of 0.80..1.20, a face centre moved up to 6 px sideways
    // and 5 px vertically, and a wall colour.
    const double light = 0.8 + pick(shot, 0, 40) / 100.0;
    const double cx = width / 2.0 + pick(shot, -6, 6);
    const double cy = height * 0.42 + pick(shot, -5, 5);
    const int wall[3] = {pick(shot, 150, 200), pick(shot, 160, 205), pick(shot, 170, 215)};

    RgbImage img(width, height);
    // Scales a channel by the shot's light and clamps it to 0..255, so brighter shots saturate
    // instead of wrapping.
    auto shade = [light](int v) { return std::uint8_t(std::clamp(int(v * light), 0, 255)); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // face < 1 means inside the face ellipse; dx and dy are in face half-axis units and
            // also place the eyes, mouth and hair.
            const double dx = (x - cx) / faceW, dy = (y - cy) / faceH;
            const double face = dx * dx + dy * dy;
            // The helmet ellipse sits 0.55 face heights above the face centre, is 0.75 face
            // heights tall and sqrt(1.35) times the face width; it only applies above cy - 0.35
            // faceH, leaving the lower face visible.
            const double helmetDy = (y - (cy - faceH * 0.55)) / (faceH * 0.75);
            const double helmet = dx * dx / 1.35 + helmetDy * helmetDy;
            const double body = (x - cx) / (width * 0.45);
            // The wall darkens downward: at y = 96 red and green lose 32 and blue loses 24.
            int c[3] = {wall[0] - y / 3, wall[1] - y / 3, wall[2] - y / 4};
            // The shirt starts 0.9 face heights below the centre and widens downward: on the
            // bottom row it reaches 0.45 widths either side of cx, at half height 0.27 widths.
            if (y > cy + faceH * 0.9 &&
                std::abs(body) < 1.0 - (height - y) / double(height) * 0.8) {
                for (int i = 0; i < 3; ++i) c[i] = shirt[i];
            } else if (helmet < 1.0 && y < cy - faceH * 0.35) {
                c[0] = helmetWhite ? 235 : 240;
                c[1] = helmetWhite ? 235 : 200;
                c[2] = helmetWhite ? 230 : 30;
            } else if (face < 1.0) {
                // Eyes are two bands just above the centre at dx near ±0.38; the mouth is a band
                // at dy 0.5, 70 darker per channel than the skin.
                const bool eye = std::abs(dy + 0.1) < 0.08 && std::abs(std::abs(dx) - 0.38) < 0.1;
                const bool mouth = std::abs(dy - 0.5) < 0.05 && std::abs(dx) < 0.3;
                for (int i = 0; i < 3; ++i) c[i] = eye ? 40 : mouth ? skin[i] - 70 : skin[i];
            } else if (face < 1.25 && dy < 0.2) {
                c[0] = c[1] = c[2] = hair;
            }
            img.set(x, y, shade(c[0]), shade(c[1]), shade(c[2]));
        }
    }
    return encodeJpeg(img, 70);
}

}  // namespace pomini::tool
