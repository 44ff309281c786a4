#pragma once
// Small baseline JPEG writer and the made-up portraits of the demo data and the
// terminal simulator (no image library needed for pomini-tool).
#include <cstdint>
#include <string>
#include <vector>

namespace pomini::tool {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGB, row by row

    RgbImage(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h * 3, 0) {}
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        auto* p = &pixels[(std::size_t(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// Baseline (sequential, Huffman) JPEG, YCbCr without subsampling. quality 1..100.
std::string encodeJpeg(const RgbImage& image, int quality = 75);

// A head-and-shoulders picture: the same person (face, hair, helmet and shirt
// colours) for the same personSeed; shotSeed varies light and position a little
// as a terminal camera would.
std::string portraitJpeg(std::uint32_t personSeed, std::uint32_t shotSeed, int width = 96,
                         int height = 128);

}  // namespace pomini::tool
