/*
 * Draws icons and the screen into plain pixel arrays and looks for the one in the other by exact
 * colour. IconPictures renders each icon group twice through RenderIcon and keeps a mask of its
 * solid pixels, and CaptureScreen fills the same kind of Picture from the desktop. Both go through
 * Draw, so their pixels share one format and can be compared directly. FindIcons then slides each
 * drawing over the capture, with ShowsAt deciding at each position.
 */
#include "icon_finder.h"

#include <algorithm>

namespace desktop {
namespace {

// A top-down 32-bit DIB section selected into a memory DC; `fill` draws on it.
template <typename Fill> bool Draw(int width, int height, Fill fill, Picture* picture) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first, so pixel (column, row) is at row * width +
    // column, the indexing ShowsAt relies on.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool drawn = false;
    if (dc != nullptr && bitmap != nullptr && bits != nullptr) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        drawn = fill(dc, screen);
        // GDI may batch drawing calls; they must be finished before the bitmap's memory is read
        // directly.
        GdiFlush();
        picture->width = width;
        picture->height = height;
        picture->pixels.resize((size_t)width * height);
        const DWORD* source = (const DWORD*)bits;
        // The top byte is not part of the colour and can differ between an icon drawing and a
        // screen copy, so it is cleared to keep equal colours equal.
        for (size_t i = 0; i < picture->pixels.size(); i++)
            picture->pixels[i] = source[i] & 0x00FFFFFF;
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(dc, old);
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (dc != nullptr)
        DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return drawn;
}

bool RenderIcon(HICON icon, int size, COLORREF background, Picture* picture) {
    return Draw(
        size, size,
        [&](HDC dc, HDC) {
            RECT all = {0, 0, size, size};
            HBRUSH brush = CreateSolidBrush(background);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            return DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL) != FALSE;
        },
        picture);
}

void AddPicture(HICON icon, int id, const char* how, int size, std::vector<IconPicture>* pictures) {
    Picture onBlack, onWhite;
    if (icon == nullptr || !RenderIcon(icon, size, RGB(0, 0, 0), &onBlack) ||
        !RenderIcon(icon, size, RGB(255, 255, 255), &onWhite))
        return;
    IconPicture picture;
    picture.id = id;
    picture.how = how;
    picture.picture = onBlack;
    picture.own.resize(onBlack.pixels.size());
    for (size_t i = 0; i < onBlack.pixels.size(); i++) {
        // A solid red pixel is 0x00FF0000 in both drawings and counts; a fully see-through one is
        // 0x00000000 on black and 0x00FFFFFF on white and does not.
        picture.own[i] = onBlack.pixels[i] == onWhite.pixels[i];
        picture.ownCount += picture.own[i];
    }
    if (picture.ownCount > 0)
        pictures->push_back(std::move(picture));
}

// The whole icon must lie inside the screen picture at (x, y), as nothing is checked here;
// FindIcons ensures it by clamping its area.
bool ShowsAt(const Picture& screen, const IconPicture& icon, int x, int y,
             const std::vector<bool>* hidden) {
    const Picture& picture = icon.picture;
    int compared = 0;
    for (int row = 0; row < picture.height; row++) {
        size_t first = (size_t)(y + row) * screen.width + x;
        for (int column = 0; column < picture.width; column++) {
            size_t i = (size_t)row * picture.width + column;
            if (!icon.own[i] || (hidden != nullptr && (*hidden)[first + column]))
                continue;
            if (screen.pixels[first + column] != picture.pixels[i])
                return false;
            compared++;
        }
    }
    // With 101 own pixels, 51 must have been compared (102 >= 101) and 50 are too few. A wholly
    // hidden icon never matches, because AddPicture keeps only drawings whose ownCount is above 0.
    return compared * 2 >= icon.ownCount;
}
} // namespace

// An empty or inverted rectangle returns false and leaves *picture alone. Pixel (0, 0) of the
// result is the rectangle's top-left corner, so positions found in it are relative to that corner.
bool CaptureScreen(const RECT& rect, Picture* picture) {
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    return width > 0 && height > 0 &&
           Draw(
               width, height,
               [&](HDC dc, HDC screen) {
                   return BitBlt(dc, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) !=
                          FALSE;
               },
               picture);
}

std::vector<IconPicture> IconPictures(HMODULE module, const std::vector<int>& ids, int size,
                                      std::vector<int>* missing) {
    std::vector<IconPicture> pictures;
    for (int id : ids) {
        HICON small = (HICON)LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0);
        AddPicture(small, id, "small", size, &pictures);
        // LoadImageA without LR_SHARED gives an icon the caller must destroy, while the one from
        // LoadIconA is shared and must not be.
        if (small != nullptr)
            DestroyIcon(small);
        HICON scaled = LoadIconA(module, MAKEINTRESOURCEA(id));
        AddPicture(scaled, id, "scaled", size, &pictures);
        // An id is missing only if both loads fail; a group that loads but yields no usable
        // drawing is not reported.
        if (small == nullptr && scaled == nullptr && missing != nullptr)
            missing->push_back(id);
    }
    return pictures;
}

bool LookAlike(const std::vector<IconPicture>& pictures, std::string* which) {
    for (size_t a = 0; a < pictures.size(); a++)
        for (size_t b = a + 1; b < pictures.size(); b++)
            if (pictures[a].id != pictures[b].id &&
                pictures[a].picture.pixels == pictures[b].picture.pixels &&
                pictures[a].own == pictures[b].own) {
                *which = "icons " + std::to_string(pictures[a].id) + " and " +
                         std::to_string(pictures[b].id) + " look the same (" + pictures[a].how +
                         ", " + pictures[b].how + ")";
                return true;
            }
    return false;
}

std::vector<FoundIcon> FindIcons(const Picture& screen, const std::vector<IconPicture>& pictures,
                                 const RECT& area, const std::vector<bool>* hidden) {
    std::vector<FoundIcon> found;
    if (pictures.empty())
        return found;
    // One size serves for all drawings, so they must come from IconPictures calls with the same
    // size.
    int size = pictures[0].picture.width;
    int top = area.top < 0 ? 0 : (int)area.top, left = area.left < 0 ? 0 : (int)area.left;
    int bottom = area.bottom > screen.height ? screen.height : (int)area.bottom;
    int right = area.right > screen.width ? screen.width : (int)area.right;
    // The last position still holds the whole icon: with size 16 and bottom 40, y stops at 24.
    for (int y = top; y + size <= bottom; y++)
        for (int x = left; x + size <= right; x++) {
            FoundIcon* here = nullptr;
            for (const IconPicture& picture : pictures) {
                if (!ShowsAt(screen, picture, x, y, hidden))
                    continue;
                // The first drawing that fits names the find, so the order of `pictures` decides
                // its id and how; later ids are added once each to others. At most one element is
                // pushed per position, so `here` stays valid while it is used.
                if (here == nullptr) {
                    found.push_back({picture.id, x, y, picture.how, {}});
                    here = &found.back();
                } else if (picture.id != here->id &&
                           std::find(here->others.begin(), here->others.end(), picture.id) ==
                               here->others.end()) {
                    here->others.push_back(picture.id);
                }
            }
        }
    return found;
}

} // namespace desktop
