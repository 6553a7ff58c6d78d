// The nine tray and application icons: a label across the upper half, "AA" in the lower left
// and a red or green disc in the lower right, black on white, at 32 by 32 and 16 by 16.
#include "resgen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace resgen {

// The order here is the order in which GenerateAll emits the icons. A label may have up to three
// characters, and each needs a glyph in LargeFont and, with 'x' turned into 'X', in SmallFont;
// otherwise the program aborts.
const IconSpec Icons[9] = {
    {"app.ico", "FS", DiscOn},           {"d3d_off.ico", "D3D", DiscOff},
    {"d3d_on.ico", "D3D", DiscOn},       {"ogl_off.ico", "OGL", DiscOff},
    {"ogl_on.ico", "OGL", DiscOn},       {"mode_none.ico", "NO", DiscOff},
    {"mode_2x.ico", "2x", DiscOn},       {"mode_4x.ico", "4x", DiscOn},
    {"mode_quincunx.ico", "Qx", DiscOn},
};

namespace {

// Indices into the standard 16-colour palette.
const uint8_t Black = 0;
// These numbers are row positions in StandardPalette and must move with it: row 9 is FF 00 00, row
// 10 is 00 FF 00 and row 15 is FF FF FF.
const uint8_t Red = 9;
const uint8_t Lime = 10;
const uint8_t White = 15;

// '#' is ink; every row of a glyph has the same length.
struct Glyph {
    char c;
    // SmallFont fills only six of the ten entries and leaves the rest null, so a loop must stop at
    // the layout's glyphRows instead of running over the whole array.
    const char* rows[10];
};

// Ten rows, strokes two pixels wide, for the 32 by 32 images.
const Glyph LargeFont[] = {
    {'A',
     {"..###..", ".#####.", "##...##", "##...##", "##...##", "#######", "#######", "##...##",
      "##...##", "##...##"}},
    {'D',
     {"######..", "#######.", "##...###", "##....##", "##....##", "##....##", "##....##",
      "##...###", "#######.", "######.."}},
    {'3',
     {".######.", "########", "##....##", "......##", "...####.", "...####.", "......##",
      "##....##", "########", ".######."}},
    {'O',
     {"..####..", ".######.", "###..###", "##....##", "##....##", "##....##", "##....##",
      "###..###", ".######.", "..####.."}},
    {'G',
     {"..#####.", ".#######", "###....#", "##......", "##......", "##..####", "##..####",
      "###...##", ".#######", "..#####."}},
    {'L',
     {"##......", "##......", "##......", "##......", "##......", "##......", "##......",
      "##......", "########", "########"}},
    {'F',
     {"########", "########", "##......", "##......", "######..", "######..", "##......",
      "##......", "##......", "##......"}},
    {'S',
     {".######.", "########", "##....##", "##......", ".######.", "..######", "......##",
      "##....##", "########", ".######."}},
    {'N',
     {"##....##", "###...##", "####..##", "####..##", "##.##.##", "##.##.##", "##..####",
      "##..####", "##...###", "##....##"}},
    {'2',
     {".######.", "########", "##....##", "......##", "....###.", "..####..", ".###....",
      "###.....", "########", "########"}},
    {'4',
     {"....##..", "...###..", "..####..", ".##.##..", "##..##..", "########", "########",
      "....##..", "....##..", "....##.."}},
    {'Q',
     {"..####...", ".######..", "###..###.", "##....##.", "##....##.", "##....##.", "##.##.##.",
      "###.####.", ".#######.", "..####.##"}},
    {'x',
     {"........", "........", "........", "........", "##....##", ".##..##.", "..####..",
      "..####..", ".##..##.", "##....##"}},
};

// Six rows, strokes one pixel wide, for the 16 by 16 images.
const Glyph SmallFont[] = {
    {'A', {".##.", "#..#", "#..#", "####", "#..#", "#..#"}},
    {'D', {"###.", "#..#", "#..#", "#..#", "#..#", "###."}},
    {'3', {"###.", "...#", ".##.", "...#", "...#", "###."}},
    {'O', {".##.", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'G', {".###", "#...", "#...", "#.##", "#..#", ".###"}},
    {'L', {"#...", "#...", "#...", "#...", "#...", "####"}},
    {'F', {"####", "#...", "###.", "#...", "#...", "#..."}},
    {'S', {".###", "#...", ".##.", "...#", "...#", "###."}},
    {'N', {"#..#", "##.#", "##.#", "#.##", "#.##", "#..#"}},
    {'2', {".##.", "#..#", "...#", "..#.", ".#..", "####"}},
    {'4', {"..#.", ".##.", "#.#.", "####", "..#.", "..#."}},
    {'Q', {".###.", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'X', {"#..#", "#..#", ".##.", ".##.", "#..#", "#..#"}},
};

// 'o' outline, '#' fill.
const char* const LargeDisc[] = {
    "...oooo...", ".oo####oo.", ".o######o.", "o########o", "o########o",
    "o########o", "o########o", ".o######o.", ".oo####oo.", "...oooo...",
};
const char* const SmallDisc[] = {".ooo.", "o###o", "o###o", "o###o", ".ooo."};

// What differs between the two image sizes, with positions in pixels from the top left corner, so
// that DrawIcon needs one drawing path. glyphRows must match the number of rows the font fills in.
struct Layout {
    const Glyph* font;
    size_t fontSize;
    int glyphRows;
    int labelTop;
    int aaTop, aaLeft, aaGap;
    const char* const* disc;
    int discSize, discTop, discLeft;
};

// The label takes rows 3 to 12; the letters and the disc below it share rows 16 to 25. Each A is 7
// wide, so the pair covers columns 2 to 8 and 11 to 17, and the disc covers columns 20 to 29.
const Layout Large = {
    LargeFont, sizeof LargeFont / sizeof LargeFont[0], 10, 3, 16, 2, 2, LargeDisc, 10, 16, 20};
// The label takes rows 1 to 6, the letters below it rows 8 to 13 and the disc rows 9 to 13. With
// an A 4 wide the pair ends at column 8, and the disc fills columns 11 to 15, right up to the
// edge.
const Layout Small = {
    SmallFont, sizeof SmallFont / sizeof SmallFont[0], 6, 1, 8, 0, 1, SmallDisc, 5, 9, 11};

// A missing glyph ends the program, so a new label whose letters are not in the font shows up as a
// failed run and not as a gap in the icon.
const Glyph& FindGlyph(const Layout& layout, char c) {
    for (size_t i = 0; i < layout.fontSize; ++i)
        if (layout.font[i].c == c)
            return layout.font[i];
    std::fprintf(stderr, "resgen: no glyph for '%c'\n", c);
    std::abort();
}

// The first row can stand for the whole glyph because its rows are equally long.
int GlyphWidth(const Glyph& glyph) {
    return int(std::strlen(glyph.rows[0]));
}

// Only '#' pixels are written, so dots keep what is already there. Picture::At does not check its
// bounds, so the caller must place the whole glyph inside the picture.
void DrawGlyph(Picture& picture, const Layout& layout, const Glyph& glyph, int left, int top) {
    for (int row = 0; row < layout.glyphRows; ++row)
        for (int col = 0; glyph.rows[row][col]; ++col)
            if (glyph.rows[row][col] == '#')
                picture.At(left + col, top + row) = Black;
}

} // namespace

// Any size but 32 takes the Small layout, whose disc reaches column 15, so the picture must be at
// least 16 pixels wide.
Picture DrawIcon(const IconSpec& icon, int size) {
    const Layout& layout = size == 32 ? Large : Small;
    Picture picture(size, size, White);

    // The small images have no room for a lower-case x, so it is drawn as a capital.
    char label[4] = {};
    // At most three characters are copied. The fourth byte stays zero from the initialiser and
    // ends the string even when strncpy adds no terminator.
    std::strncpy(label, icon.label, 3);
    if (size != 32)
        for (char& c : label)
            if (c == 'x')
                c = 'X';

    // The label, centred; two-letter labels get a wider gap.
    size_t count = std::strlen(label);
    int gap = size == 32 ? (count == 3 ? 2 : 3) : (count == 3 ? 1 : 2);
    // Gaps stand only between letters, so there is one fewer than there are letters. At size 32
    // "Qx" gives 3 + 9 + 8 = 20 and starts at column 6, while "D3D" gives 4 + 24 = 28 and starts
    // at column 2.
    int width = gap * int(count - 1);
    for (size_t i = 0; i < count; ++i)
        width += GlyphWidth(FindGlyph(layout, label[i]));
    int x = (size - width) / 2;
    for (size_t i = 0; i < count; ++i) {
        const Glyph& glyph = FindGlyph(layout, label[i]);
        DrawGlyph(picture, layout, glyph, x, layout.labelTop);
        x += GlyphWidth(glyph) + gap;
    }

    const Glyph& a = FindGlyph(layout, 'A');
    DrawGlyph(picture, layout, a, layout.aaLeft, layout.aaTop);
    DrawGlyph(picture, layout, a, layout.aaLeft + GlyphWidth(a) + layout.aaGap, layout.aaTop);

    uint8_t fill = icon.disc == DiscOn ? Lime : Red;
    for (int row = 0; row < layout.discSize; ++row)
        for (int col = 0; col < layout.discSize; ++col) {
            // A dot is skipped, so the white background shows around the disc's rounded corners.
            char c = layout.disc[row][col];
            if (c != '.')
                picture.At(layout.discLeft + col, layout.discTop + row) = c == 'o' ? Black : fill;
        }
    return picture;
}

namespace {

const uint8_t StandardPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

// Rows are padded to whole 32-bit words: 16 pixels at 1 bit give (16 + 31) / 32 * 4 = 4 bytes, two
// of them padding.
int RowBytes(int width, int bits) {
    return (width * bits + 31) / 32 * 4;
}

// One icon image: header (height doubled for the mask), palette, colour bits, then the mask,
// rows bottom-up.
Bytes EncodeIconImage(const Picture& picture) {
    int colourRow = RowBytes(picture.width, 4);
    int maskRow = RowBytes(picture.width, 1);
    // Header and palette are not counted. A 32 by 32 image gives (16 + 4) * 32 = 640 bytes, a 16
    // by 16 one (8 + 4) * 16 = 192.
    uint32_t bitsSize = uint32_t((colourRow + maskRow) * picture.height);
    Bytes out;
    Put32(out, 40);
    Put32(out, uint32_t(picture.width));
    Put32(out, uint32_t(picture.height * 2));
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0); // BI_RGB
    Put32(out, bitsSize);
    // Resolution and colour counts may stay zero; at 4 bits per pixel a zero count means the full
    // palette of 16.
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (const auto& rgb : StandardPalette) {
        // Palette entries are stored blue first, while the table holds red first.
        out.push_back(rgb[2]);
        out.push_back(rgb[1]);
        out.push_back(rgb[0]);
        out.push_back(0);
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        Bytes row(size_t(colourRow), 0);
        // Two pixels share a byte, the left one in the upper four bits: indices 9 and 15 give
        // 0x9F. Indices must stay below 16, or a right-hand pixel would spill into its left
        // neighbour.
        for (int x = 0; x < picture.width; ++x)
            row[size_t(x / 2)] |= uint8_t(picture.At(x, y) << (x % 2 ? 0 : 4));
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), size_t(maskRow * picture.height), 0); // fully opaque
    return out;
}

} // namespace

Bytes EncodeIcon(const Picture& large, const Picture& small) {
    const Picture* images[2] = {&large, &small};
    Bytes bodies[2] = {EncodeIconImage(large), EncodeIconImage(small)};
    Bytes out;
    Put16(out, 0);
    Put16(out, 1); // icon
    Put16(out, 2);
    // The images begin after the 6-byte header and two 16-byte entries, at 38. The large image is
    // 40 + 64 + 640 = 744 bytes long, so the small one starts at 782.
    uint32_t offset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        out.push_back(uint8_t(images[i]->width));
        out.push_back(uint8_t(images[i]->height));
        out.push_back(16); // colours
        out.push_back(0);
        Put16(out, 1); // planes
        Put16(out, 4); // bits per pixel
        Put32(out, uint32_t(bodies[i].size()));
        Put32(out, offset);
        offset += uint32_t(bodies[i].size());
    }
    // The bodies must follow in the order of their entries, because the offsets were summed in
    // that order.
    for (const Bytes& body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<OutputFile> GenerateAll() {
    std::vector<OutputFile> files;
    for (const IconSpec& icon : Icons)
        files.push_back({icon.file, EncodeIcon(DrawIcon(icon, 32), DrawIcon(icon, 16))});
    files.push_back({"banner.bmp", EncodeBanner(DrawBanner())});
    return files;
}

} // namespace resgen
