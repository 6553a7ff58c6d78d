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
const char TrayIconClass[] = "__winex11_tray_icon";
const char TooltipClass[] = "tooltips_class32";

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

BOOL CALLBACK CollectIconWindow(HWND window, LPARAM parameter) {
    if (WindowClass(window) == TrayIconClass)
        ((std::vector<HWND>*)parameter)->push_back(window);
    return TRUE;
}

// The text of a tooltip of the process that is showing now, or "" when none shows.
struct TooltipSearch {
    DWORD processId;
    std::string text;
};
BOOL CALLBACK FindShownTooltip(HWND window, LPARAM parameter) {
    TooltipSearch& search = *(TooltipSearch*)parameter;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId || !IsWindowVisible(window) ||
        WindowClass(window) != TooltipClass)
        return TRUE;
    // A tooltip answers WM_GETTEXT with the text it shows; the platform carries it across.
    char text[256] = "";
    DWORD_PTR length = 0;
    if (SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), (LPARAM)text, SMTO_NORMAL, 2000,
                            &length) &&
        length > 0) {
        search.text = text;
        return FALSE;
    }
    return TRUE;
}
std::string ShownTooltip(DWORD processId) {
    TooltipSearch search = {processId, ""};
    EnumWindows(FindShownTooltip, (LPARAM)&search);
    return search.text;
}

POINT CentreOf(HWND window) {
    RECT frame = {};
    GetWindowRect(window, &frame);
    return {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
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

std::vector<HWND> TrayIconWindows() {
    std::vector<HWND> windows;
    HWND tray = FindTrayWindow();
    if (tray == nullptr || WindowClass(tray) != StandaloneTrayClass)
        return windows;
    EnumChildWindows(tray, CollectIconWindow, (LPARAM)&windows);
    std::sort(windows.begin(), windows.end(),
              [](HWND a, HWND b) { return CentreOf(a).x < CentreOf(b).x; });
    return windows;
}

bool ReadTrayTooltip(HWND iconWindow, std::string* text) {
    DWORD shell = 0;
    GetWindowThreadProcessId(iconWindow, &shell);
    POINT away = {GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1};
    // Another icon's tooltip goes first, so that the one read is this icon's.
    SetCursorPos(away.x, away.y);
    if (!WaitUntil([&] { return ShownTooltip(shell).empty(); }, 10000))
        return false;
    POINT centre = CentreOf(iconWindow);
    SetCursorPos(centre.x, centre.y);
    // The tooltip learns of the cursor from a mouse move its icon's window receives, and shows
    // once the cursor has rested a while (each move starts the wait again).
    POINT client = centre;
    ScreenToClient(iconWindow, &client);
    PostMessageA(iconWindow, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    bool shown = WaitUntil(
        [&] {
            *text = ShownTooltip(shell);
            return !text->empty();
        },
        10000);
    SetCursorPos(away.x, away.y);
    return shown;
}

bool PressOnTrayIcon(HWND iconWindow) {
    RECT client = {};
    GetClientRect(iconWindow, &client);
    LPARAM point = MAKELPARAM(client.right / 2, client.bottom / 2);
    return PostMessageA(iconWindow, WM_LBUTTONDOWN, MK_LBUTTON, point) &&
           PostMessageA(iconWindow, WM_LBUTTONUP, 0, point);
}

} // namespace support
