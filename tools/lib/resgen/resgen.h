// The generator of Velkari's icon and banner files. Everything is drawn from tables in this
// directory (a small pixel font, disc patterns, outlines of the banner's letters) with integer
// arithmetic only, so that every build writes the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

using Bytes = std::vector<uint8_t>;

// The file formats' numbers, least significant byte first.
inline void Put16(Bytes& out, unsigned value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
inline void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

struct OutputFile {
    std::string name;
    Bytes bytes;
};

// A picture as palette indices, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Picture(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint8_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint8_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Icons (icons.cpp).
enum Disc { DiscOff, DiscOn };
struct IconSpec {
    const char* file;
    const char* label; // as the 32 by 32 image shows it
    Disc disc;
};
extern const IconSpec Icons[9];
Picture DrawIcon(const IconSpec& icon, int size);
Bytes EncodeIcon(const Picture& large, const Picture& small);

// Banner (banner.cpp): palette index i is the grey (i, i, i).
Picture DrawBanner();
Bytes EncodeBanner(const Picture& banner);

// Every file, in a fixed order.
std::vector<OutputFile> GenerateAll();

} // namespace resgen
