// The banner down the left edge of the settings dialog: a vertical grey gradient with the
// program's name in bold white, turned to read from the bottom upwards.
//
// The letters are outlines (rectangles, ellipse rings, slanted strokes) in a coordinate space
// of sixteenths of a pixel, sampled four by four per pixel; all of it is integer arithmetic,
// so the output is the same on every machine.
#include "resgen.h"

#include <cstdint>
#include <vector>

namespace resgen {

namespace {

const int Width = 28;
const int Height = 186;

// The text box: rows 8 to 175 and columns 8 to 21 of the banner.
const int TextFirstRow = 8;
const int TextLastRow = 175;
const int TextFirstColumn = 8;
const int TextLastColumn = 21;

const int Unit = 16;                                            // sub-pixel units per pixel
const int TextLength = (TextLastRow - TextFirstRow + 1) * Unit; // along the reading line
const int TextHeight = (TextLastColumn - TextFirstColumn + 1) * Unit;

// Lettering in text space: x along the line, y downwards from the top of the tallest letter.
const int XHeightTop = 4 * Unit; // lower-case letters stand 10 pixels high
const int Baseline = TextHeight;
const int Stem = 11 * Unit / 2;  // width of upright strokes
const int Bar = 3 * Unit;        // thickness of horizontal strokes
const int Slant = 13 * Unit / 2; // horizontal width of slanted strokes

struct Point {
    int64_t x, y;
};

enum ShapeKind { Box, Ring, Polygon };

// A part of a letter; `cut` parts are taken away from what the parts before them drew.
struct Shape {
    ShapeKind kind;
    bool cut;
    // Box: [x0, x1) by [y0, y1). Ring: centre (x0, y0), outer radii x1, y1, inner radii rx, ry.
    int64_t x0, y0, x1, y1, rx, ry;
    std::vector<Point> points; // Polygon
};

bool InsideEllipse(int64_t dx, int64_t dy, int64_t rx, int64_t ry) {
    if (rx <= 0 || ry <= 0)
        return false;
    return dx * dx * ry * ry + dy * dy * rx * rx < rx * rx * ry * ry;
}

bool InsidePolygon(const std::vector<Point>& points, int64_t x, int64_t y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Point& a = points[i];
        const Point& b = points[j];
        if ((a.y > y) == (b.y > y))
            continue;
        // x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), without the division.
        int64_t lhs = (x - a.x) * (b.y - a.y);
        int64_t rhs = (y - a.y) * (b.x - a.x);
        if (b.y > a.y ? lhs < rhs : lhs > rhs)
            inside = !inside;
    }
    return inside;
}

bool InsideShape(const Shape& s, int64_t x, int64_t y) {
    switch (s.kind) {
    case Box:
        return x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1;
    case Ring:
        return InsideEllipse(x - s.x0, y - s.y0, s.x1, s.y1) &&
               !InsideEllipse(x - s.x0, y - s.y0, s.rx, s.ry);
    case Polygon:
        return InsidePolygon(s.points, x, y);
    }
    return false;
}

struct Letter {
    int width;
    std::vector<Shape> shapes; // relative to the letter's left edge
};

Shape MakeBox(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool cut = false) {
    return {Box, cut, x0, y0, x1, y1, 0, 0, {}};
}

// A ring filling the box [x0, x1) by [y0, y1), strokes Stem wide at the sides and Bar at
// top and bottom.
Shape MakeRing(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int64_t rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    return {Ring, false, x0 + rx, y0 + ry, rx, ry, rx - Stem, ry - Bar, {}};
}

// A slanted stroke from (xTop, yTop) to (xBottom, yBottom), cut flat at both ends, `width`
// wide measured horizontally.
Shape MakeSlant(int64_t xTop, int64_t yTop, int64_t xBottom, int64_t yBottom, int64_t width) {
    Shape s = {Polygon, false, 0, 0, 0, 0, 0, 0, {}};
    s.points = {{xTop - width / 2, yTop},
                {xTop + width / 2, yTop},
                {xBottom + width / 2, yBottom},
                {xBottom - width / 2, yBottom}};
    return s;
}

Shape MakeCut(std::vector<Point> points) {
    Shape s = {Polygon, true, 0, 0, 0, 0, 0, 0, {}};
    s.points = std::move(points);
    return s;
}

const int64_t Mid = (XHeightTop + Baseline) / 2; // middle of the lower-case letters

Letter LetterV() {
    const int64_t w = 30 * Unit;
    return {int(w),
            {MakeSlant(Slant / 2, 0, w / 2, Baseline, Slant),
             MakeSlant(w - Slant / 2, 0, w / 2, Baseline, Slant)}};
}

Letter LetterE() {
    const int64_t w = 25 * Unit;
    return {int(w),
            {MakeRing(0, XHeightTop, w, Baseline),
             MakeBox(Stem / 2, Mid - Bar / 2, w - Stem / 2, Mid + Bar / 2),
             // the opening at the lower right, below the bar
             MakeCut({{w / 2, Mid + Bar / 2},
                      {w + Unit, Mid + Bar / 2},
                      {w + Unit, Baseline - Bar + Unit / 2},
                      {w / 2, Baseline - Bar + Unit / 2}})}};
}

Letter LetterL() {
    return {Stem, {MakeBox(0, 0, Stem, Baseline)}};
}

Letter LetterK() {
    const int64_t w = 22 * Unit;
    const int64_t joinY = Mid + Unit;
    return {int(w),
            {MakeBox(0, 0, Stem, Baseline),
             MakeSlant(w - Slant / 2, XHeightTop, Stem, joinY + Unit, Slant),
             MakeSlant(Stem + 3 * Unit, Mid - Unit / 2, w - Slant / 2, Baseline, Slant)}};
}

Letter LetterA() {
    const int64_t w = 25 * Unit;
    return {int(w),
            {MakeRing(0, XHeightTop, w - Stem / 2, Baseline),
             MakeBox(w - Stem, XHeightTop, w, Baseline)}};
}

Letter LetterR() {
    const int64_t w = 16 * Unit;
    Shape shoulder = MakeRing(0, XHeightTop, 2 * w - 2 * Stem, Baseline + 4 * Unit);
    return {int(w),
            {shoulder,
             // keep the arch's upper left quarter only
             MakeCut({{-Unit, Mid - Unit},
                      {w + Unit, Mid - Unit},
                      {w + Unit, Baseline + Unit},
                      {-Unit, Baseline + Unit}}),
             MakeBox(w, 0, 3 * w, Baseline, true), MakeBox(0, XHeightTop, Stem, Baseline)}};
}

Letter LetterI() {
    return {Stem, {MakeBox(0, XHeightTop, Stem, Baseline), MakeBox(0, 0, Stem, 5 * Unit / 2)}};
}

struct PlacedLetter {
    int left;
    Letter letter;
};

// "Velkari" spread evenly along the whole text box.
std::vector<PlacedLetter> LayOutName() {
    std::vector<Letter> letters = {LetterV(), LetterE(), LetterL(), LetterK(),
                                   LetterA(), LetterR(), LetterI()};
    int inked = 0;
    for (const Letter& l : letters)
        inked += l.width;
    int gaps = int(letters.size()) - 1;
    int space = TextLength - inked;
    std::vector<PlacedLetter> placed;
    int x = 0;
    for (size_t i = 0; i < letters.size(); ++i) {
        placed.push_back({x, letters[i]});
        x += letters[i].width + (space / gaps) + (int(i) < space % gaps ? 1 : 0);
    }
    return placed;
}

bool InsideName(const std::vector<PlacedLetter>& name, int64_t x, int64_t y) {
    if (x < 0 || x >= TextLength || y < 0 || y >= TextHeight)
        return false;
    for (const PlacedLetter& p : name) {
        int64_t lx = x - p.left;
        if (lx < -Unit || lx >= p.letter.width + Unit)
            continue;
        bool inside = false;
        for (const Shape& s : p.letter.shapes) {
            if (InsideShape(s, lx, y))
                inside = !s.cut;
        }
        // nothing of a letter reaches outside its own width
        if (inside && lx >= 0 && lx < p.letter.width)
            return true;
    }
    return false;
}

// The grey of each row: a little above half at the top, falling to near-black by row 176,
// with a dark grey last row.
int BackgroundGrey(int row) {
    const int top = 136, bottom = 10, last = 64, blackFrom = 176;
    if (row == Height - 1)
        return last;
    if (row >= blackFrom)
        return bottom;
    return bottom + (top - bottom) * (blackFrom - row) / blackFrom;
}

} // namespace

Picture DrawBanner() {
    Picture banner(Width, Height, 0);
    std::vector<PlacedLetter> name = LayOutName();
    const int samples = 4;
    for (int row = 0; row < Height; ++row) {
        int grey = BackgroundGrey(row);
        for (int col = 0; col < Width; ++col) {
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    int64_t imageX = int64_t(col) * Unit + sx * (Unit / samples) + 2;
                    int64_t imageY = int64_t(row) * Unit + sy * (Unit / samples) + 2;
                    // A quarter turn anticlockwise: the line runs up the banner and the tops
                    // of the letters face left.
                    int64_t textX = int64_t(TextLastRow + 1) * Unit - imageY;
                    int64_t textY = imageX - int64_t(TextFirstColumn) * Unit;
                    if (InsideName(name, textX, textY))
                        ++covered;
                }
            int total = samples * samples;
            banner.At(col, row) = uint8_t(grey + ((255 - grey) * covered + total / 2) / total);
        }
    }
    return banner;
}

Bytes EncodeBanner(const Picture& banner) {
    const uint32_t rowBytes = uint32_t((banner.width + 3) / 4 * 4);
    const uint32_t bitsSize = rowBytes * uint32_t(banner.height);
    const uint32_t bitsOffset = 14 + 40 + 256 * 4;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, bitsOffset + bitsSize);
    Put32(out, 0);
    Put32(out, bitsOffset);
    Put32(out, 40);
    Put32(out, uint32_t(banner.width));
    Put32(out, uint32_t(banner.height)); // bottom-up
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0); // BI_RGB
    Put32(out, bitsSize);
    Put32(out, 2835); // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        out.insert(out.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    }
    for (int y = banner.height - 1; y >= 0; --y) {
        for (int x = 0; x < banner.width; ++x)
            out.push_back(banner.At(x, y));
        out.insert(out.end(), rowBytes - uint32_t(banner.width), 0);
    }
    return out;
}

} // namespace resgen
