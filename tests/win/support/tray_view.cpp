#include "support/tray_view.h"
#include "support/support.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace support {
namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels; // 0x00RRGGBB, top row first
};

// A top-down 32-bit DIB section selected into a memory DC; `fill` runs on the DC.
template <typename Fill> bool Draw(int width, int height, Fill fill, Picture* picture) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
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
        GdiFlush();
        picture->width = width;
        picture->height = height;
        picture->pixels.resize((size_t)width * height);
        const DWORD* source = (const DWORD*)bits;
        for (size_t i = 0; i < picture->pixels.size(); i++)
            picture->pixels[i] = source[i] & 0x00FFFFFF;
        SelectObject(dc, old);
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (dc != nullptr)
        DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return drawn;
}

// One way an icon group may be drawn: its pixels and which of them are its own (those that
// come out alike over black and over white).
struct Reference {
    int id;
    Picture picture;
    std::vector<bool> own;
};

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

void AddReference(HICON icon, int id, int size, std::vector<Reference>* references) {
    if (icon == nullptr)
        return;
    Picture onBlack, onWhite;
    if (!RenderIcon(icon, size, RGB(0, 0, 0), &onBlack) ||
        !RenderIcon(icon, size, RGB(255, 255, 255), &onWhite))
        return;
    Reference reference = {id, onBlack, std::vector<bool>(onBlack.pixels.size())};
    for (size_t i = 0; i < onBlack.pixels.size(); i++)
        reference.own[i] = onBlack.pixels[i] == onWhite.pixels[i];
    references->push_back(std::move(reference));
}

// Each group at the tray's icon size: its own small image, and its default image scaled.
std::vector<Reference> References(const std::string& modulePath, const std::vector<int>& ids,
                                  int size) {
    std::vector<Reference> references;
    HMODULE module = LoadLibraryExA(modulePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr)
        return references;
    for (int id : ids) {
        HICON small = (HICON)LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0);
        AddReference(small, id, size, &references);
        if (small != nullptr)
            DestroyIcon(small);
        AddReference(LoadIconA(module, MAKEINTRESOURCEA(id)), id, size, &references);
    }
    FreeLibrary(module);
    return references;
}

bool MatchesAt(const Picture& screen, const Reference& reference, int x, int y) {
    const Picture& icon = reference.picture;
    for (int row = 0; row < icon.height; row++)
        for (int column = 0; column < icon.width; column++) {
            size_t i = (size_t)row * icon.width + column;
            if (reference.own[i] &&
                screen.pixels[(size_t)(y + row) * screen.width + x + column] != icon.pixels[i])
                return false;
        }
    return true;
}

const char StandaloneTrayClass[] = "__winex11_standalone_tray";
const char TaskBarClass[] = "Shell_TrayWnd";

struct TraySearch {
    HWND shown = nullptr;      // a tray window on the screen
    HWND standalone = nullptr; // Wine's stand-alone tray, shown or not
};

BOOL CALLBACK FindTray(HWND window, LPARAM parameter) {
    TraySearch& search = *(TraySearch*)parameter;
    std::string name = WindowClass(window);
    if (name != StandaloneTrayClass && name != TaskBarClass)
        return TRUE;
    if (name == StandaloneTrayClass && search.standalone == nullptr)
        search.standalone = window;
    // Wine keeps a task bar of its own off the screen when there is no desktop.
    RECT frame, screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, both;
    if (IsWindowVisible(window) && GetWindowRect(window, &frame) &&
        IntersectRect(&both, &frame, &screen) && search.shown == nullptr)
        search.shown = window;
    return TRUE;
}

bool AllOneColour(const Picture& picture) {
    return std::all_of(picture.pixels.begin(), picture.pixels.end(),
                       [&](DWORD pixel) { return pixel == picture.pixels[0]; });
}
} // namespace

HWND FindTrayWindow() {
    TraySearch search;
    EnumWindows(FindTray, (LPARAM)&search);
    return search.shown != nullptr ? search.shown : search.standalone;
}

TrayReading ReadTrayIcons(const std::string& modulePath, const std::vector<int>& iconIds) {
    TrayReading reading;
    HWND tray = FindTrayWindow();
    if (tray == nullptr) {
        reading.failure = "there is no notification area";
        return reading;
    }
    // Wine hides its stand-alone tray while it holds no icon at all.
    if (!IsWindowVisible(tray)) {
        reading.read = true;
        return reading;
    }
    RECT frame;
    if (!GetWindowRect(tray, &frame)) {
        reading.failure = "the notification area has no place on the screen";
        return reading;
    }
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    int size = GetSystemMetrics(SM_CXSMICON);
    if (width < size || height < size) {
        reading.failure = "the notification area is smaller than an icon";
        return reading;
    }
    Picture screen;
    if (!Draw(
            width, height,
            [&](HDC dc, HDC screenDc) {
                return BitBlt(dc, 0, 0, width, height, screenDc, frame.left, frame.top, SRCCOPY) !=
                       FALSE;
            },
            &screen)) {
        reading.failure = "the screen could not be read";
        return reading;
    }
    // A notification area on the screen shows at least one icon or a button: a capture of one
    // colour is a screen that was not read.
    if (AllOneColour(screen)) {
        reading.failure = "the capture of the notification area is blank";
        return reading;
    }
    std::vector<Reference> references = References(modulePath, iconIds, size);
    if (references.empty()) {
        reading.failure = "no icon of " + modulePath + " could be drawn";
        return reading;
    }
    std::vector<std::pair<int, int>> found; // (x, id)
    for (int y = 0; y + size <= height; y++)
        for (int x = 0; x + size <= width; x++)
            for (const Reference& reference : references)
                if (MatchesAt(screen, reference, x, y)) {
                    found.push_back({x, reference.id});
                    break;
                }
    std::sort(found.begin(), found.end());
    for (const auto& [x, id] : found)
        reading.icons.push_back(id);
    reading.read = true;
    return reading;
}

bool WaitForTrayIcons(const std::string& modulePath, const std::vector<int>& iconIds,
                      const std::vector<int>& wanted, DWORD timeoutMs, std::string* failure) {
    TrayReading reading;
    bool shown = WaitUntil(
        [&] {
            reading = ReadTrayIcons(modulePath, iconIds);
            return reading.read && reading.icons == wanted;
        },
        timeoutMs);
    if (failure != nullptr)
        *failure = reading.read ? "" : reading.failure;
    return shown;
}

} // namespace support
