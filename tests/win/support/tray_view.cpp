#include "support/tray_view.h"
#include "support/support.h"

#include "icon_finder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace support {
namespace {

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

bool AllOneColour(const desktop::Picture& picture) {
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
    desktop::Picture screen;
    if (!desktop::CaptureScreen(frame, &screen)) {
        reading.failure = "the screen could not be read";
        return reading;
    }
    // A notification area on the screen shows at least one icon or a button: a capture of one
    // colour is a screen that was not read.
    if (AllOneColour(screen)) {
        reading.failure = "the capture of the notification area is blank";
        return reading;
    }
    HMODULE module = LoadLibraryExA(modulePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    std::vector<desktop::IconPicture> pictures;
    if (module != nullptr) {
        pictures = desktop::IconPictures(module, iconIds, size, nullptr);
        FreeLibrary(module);
    }
    if (pictures.empty()) {
        reading.failure = "no icon of " + modulePath + " could be drawn";
        return reading;
    }
    RECT all = {0, 0, width, height};
    std::vector<std::pair<int, int>> found; // (x, id)
    for (const desktop::FoundIcon& icon : desktop::FindIcons(screen, pictures, all))
        found.push_back({icon.x, icon.id});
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
