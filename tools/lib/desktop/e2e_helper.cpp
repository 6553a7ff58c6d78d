// The end-to-end scripts' eyes and hands inside the Wine desktop: what only the Windows API
// of the running session can tell (window rectangles, dialog controls, registry values) and
// the reference pictures of a program's own icons. Clicks are left to the X server's mouse,
// as a user makes them; this program only looks and, for the poll timer, posts a message.
//
// Output is one record a line, fields separated by tabs, so that shell scripts can read it.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "icon_finder.h"
#include "program_facts.h"
#include "simdriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Fail(const char* format, const char* detail = "") {
    std::fprintf(stderr, "e2e_helper: ");
    std::fprintf(stderr, format, detail);
    std::fprintf(stderr, "\n");
    return 2;
}

// Texts may hold line feeds and tabs; they are written as \n, \r and \t to keep one record a
// line. Backslashes stay as they are: paths are read far more often than such escapes.
std::string Escape(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '\r')
            out += "\\r";
        else if (*p == '\t')
            out += "\\t";
        else
            out += *p;
    }
    return out;
}

std::string WindowText(HWND window) {
    char text[2048] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

HWND ParseWindow(const char* text) {
    return (HWND)(UINT_PTR)std::strtoul(text, NULL, 0);
}

// ---------------------------------------------------------------------------------------
// Pictures: the screen as a binary PPM (what ImageMagick's import writes for "ppm:"), in
// which the program's icons are found the one way the Wine tests find them too.

bool ReadPpm(const char* path, desktop::Picture& picture) {
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    char magic[3] = "";
    int maxValue = 0;
    bool ok =
        std::fscanf(file, "%2s %d %d %d", magic, &picture.width, &picture.height, &maxValue) == 4 &&
        std::strcmp(magic, "P6") == 0 && maxValue == 255 && picture.width > 0 && picture.height > 0;
    if (ok) {
        std::fgetc(file); // the single white space after the header
        std::vector<unsigned char> rgb((size_t)picture.width * picture.height * 3);
        ok = std::fread(rgb.data(), 1, rgb.size(), file) == rgb.size();
        picture.pixels.resize(rgb.size() / 3);
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            picture.pixels[i] = (DWORD)rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    }
    std::fclose(file);
    return ok;
}

bool WritePpm(const char* path, const desktop::Picture& picture) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
    std::vector<unsigned char> rgb;
    for (DWORD pixel : picture.pixels) {
        rgb.push_back((unsigned char)(pixel >> 16));
        rgb.push_back((unsigned char)(pixel >> 8));
        rgb.push_back((unsigned char)pixel);
    }
    bool ok = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    return std::fclose(file) == 0 && ok;
}

HMODULE LoadPictures(const char* path) {
    return LoadLibraryExA(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
}

std::vector<int> Ids(int argc, char** argv) {
    std::vector<int> ids;
    for (int i = 0; i < argc; ++i)
        ids.push_back(std::atoi(argv[i]));
    return ids;
}

// Which pixels of the screen other windows hide: every visible top-level window but the task
// bar itself covers what lies below it in the notification area (a dialog opened above the
// cursor, a tooltip). Windows screen coordinates plus the origin are screenshot coordinates.
struct Cover {
    const desktop::Picture* screen;
    int originX, originY;
    std::vector<bool> hidden;
};

BOOL CALLBACK AddCover(HWND window, LPARAM parameter) {
    Cover& cover = *(Cover*)parameter;
    if (!IsWindowVisible(window) || ClassOf(window) == "Shell_TrayWnd")
        return TRUE;
    RECT rect;
    GetWindowRect(window, &rect);
    int width = cover.screen->width, height = cover.screen->height;
    int left = std::max(0, (int)rect.left + cover.originX);
    int top = std::max(0, (int)rect.top + cover.originY);
    int right = std::min(width, (int)rect.right + cover.originX);
    int bottom = std::min(height, (int)rect.bottom + cover.originY);
    // A window over the whole screen is the desktop's own, behind everything.
    if (left == 0 && top == 0 && right == width && bottom == height)
        return TRUE;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            cover.hidden[(size_t)y * width + x] = true;
    return TRUE;
}

// The task bar as the picture shows it: its rectangle in screenshot coordinates. Exit code 5
// (and a reason) when there is no task bar now, the picture does not hold it, or it is all of
// one colour there (a screen that was not read): no icon found would then mean nothing.
int TaskBarInPicture(const desktop::Picture& screen, int originX, int originY, RECT* area) {
    HWND bar = FindWindowA("Shell_TrayWnd", NULL);
    RECT rect;
    if (!bar || !IsWindowVisible(bar) || !GetWindowRect(bar, &rect) || rect.right <= rect.left ||
        rect.bottom <= rect.top) {
        std::fprintf(stderr, "e2e_helper: there is no task bar on the screen\n");
        return 5;
    }
    OffsetRect(&rect, originX, originY);
    if (rect.left < 0 || rect.top < 0 || rect.right > screen.width || rect.bottom > screen.height) {
        std::fprintf(stderr, "e2e_helper: the picture does not hold the task bar\n");
        return 5;
    }
    DWORD first = screen.pixels[(size_t)rect.top * screen.width + rect.left];
    bool oneColour = true;
    for (int y = rect.top; y < rect.bottom && oneColour; ++y)
        for (int x = rect.left; x < rect.right && oneColour; ++x)
            oneColour = screen.pixels[(size_t)y * screen.width + x] == first;
    if (oneColour) {
        std::fprintf(stderr, "e2e_helper: the task bar is blank in the picture\n");
        return 5;
    }
    *area = rect;
    return 0;
}

// find-icons SCREEN.ppm MODULE [--origin X,Y] ID...: every place in the task bar where one of
// the icon groups shows: "icon ID X Y SIZE HOW" records in screenshot coordinates. A place
// where the part in view would fit two of them is reported as "ambiguous X Y ID,ID" and gives
// exit code 4; a task bar that cannot be seen gives 5.
int FindIcons(int argc, char** argv) {
    if (argc < 3)
        return Fail("find-icons SCREEN.ppm MODULE [--origin X,Y] ID...");
    desktop::Picture screen;
    if (!ReadPpm(argv[0], screen))
        return Fail("cannot read the picture %s", argv[0]);
    HMODULE module = LoadPictures(argv[1]);
    if (!module)
        return Fail("cannot load %s", argv[1]);
    Cover cover = {&screen, 0, 0, std::vector<bool>((size_t)screen.width * screen.height)};
    int first = 2;
    if (argc > 4 && std::strcmp(argv[2], "--origin") == 0) {
        if (std::sscanf(argv[3], "%d,%d", &cover.originX, &cover.originY) != 2)
            return Fail("--origin takes X,Y");
        first = 4;
    }
    int size = GetSystemMetrics(SM_CXSMICON);
    std::vector<int> missing;
    std::vector<desktop::IconPicture> pictures =
        desktop::IconPictures(module, Ids(argc - first, argv + first), size, &missing);
    FreeLibrary(module);
    // An icon that the program lacks could never be found; say so rather than search.
    for (int id : missing)
        std::fprintf(stderr, "e2e_helper: no icon group %d\n", id);
    if (!missing.empty())
        return 3;
    // Two icon groups that draw alike at this size could not be told apart on the screen.
    std::string alike;
    if (desktop::LookAlike(pictures, &alike)) {
        std::fprintf(stderr, "e2e_helper: %s\n", alike.c_str());
        return 3;
    }
    RECT bar;
    int status = TaskBarInPicture(screen, cover.originX, cover.originY, &bar);
    if (status != 0)
        return status;
    EnumWindows(AddCover, (LPARAM)&cover);
    bool ambiguous = false;
    for (const desktop::FoundIcon& icon :
         desktop::FindIcons(screen, pictures, bar, &cover.hidden)) {
        if (icon.others.empty()) {
            std::printf("icon\t%d\t%d\t%d\t%d\t%s\n", icon.id, icon.x, icon.y, size, icon.how);
            continue;
        }
        std::printf("ambiguous\t%d\t%d\t%d", icon.x, icon.y, icon.id);
        for (int other : icon.others)
            std::printf(",%d", other);
        std::printf("\n");
        ambiguous = true;
    }
    return ambiguous ? 4 : 0;
}

// render-icon MODULE ID small|scaled OUT.ppm: the reference picture, for a look at it.
int RenderIcon(int argc, char** argv) {
    if (argc != 4)
        return Fail("render-icon MODULE ID small|scaled OUT.ppm");
    HMODULE module = LoadPictures(argv[0]);
    if (!module)
        return Fail("cannot load %s", argv[0]);
    int size = GetSystemMetrics(SM_CXSMICON);
    std::vector<desktop::IconPicture> pictures =
        desktop::IconPictures(module, Ids(1, argv + 1), size, nullptr);
    FreeLibrary(module);
    for (const desktop::IconPicture& picture : pictures)
        if (std::strcmp(picture.how, argv[2]) == 0)
            return WritePpm(argv[3], picture.picture) ? 0 : Fail("cannot write %s", argv[3]);
    return Fail("no such rendering of icon %s", argv[1]);
}

// ---------------------------------------------------------------------------------------
// Windows and dialogs.

void PrintWindow(const char* kind, HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    std::printf("%s\t0x%lx\t%lu\t%s\t%s\t%ld\t%ld\t%ld\t%ld\t0x%08lx\t0x%08lx\t%d\n", kind,
                (unsigned long)(UINT_PTR)window, (unsigned long)process, ClassOf(window).c_str(),
                Escape(WindowText(window).c_str()).c_str(), rect.left, rect.top, rect.right,
                rect.bottom, (unsigned long)GetWindowLongA(window, GWL_STYLE),
                (unsigned long)GetWindowLongA(window, GWL_EXSTYLE),
                IsWindowVisible(window) ? 1 : 0);
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM all) {
    if (all || IsWindowVisible(window))
        PrintWindow("window", window);
    return TRUE;
}

// windows [all]: the visible top-level windows (with "all", every one there is, hidden or
// not: a window that ends is destroyed, not only hidden), topmost first:
// window HWND PID CLASS TITLE LEFT TOP RIGHT BOTTOM STYLE EXSTYLE VISIBLE
int Windows(int argc, char** argv) {
    bool all = argc == 1 && std::strcmp(argv[0], "all") == 0;
    if (argc != 0 && !all)
        return Fail("windows [all]");
    EnumWindows(PrintTopLevel, all);
    return 0;
}

// hold-window FILE: a top-level window of class STATIC titled "held", shown, its record
// printed ("window ..."), then hidden and kept until FILE exists (a minute at most), then
// destroyed: a window there but hidden, as the kit's checks that a window is gone must see.
int HoldWindow(int argc, char** argv) {
    if (argc != 1)
        return Fail("hold-window FILE");
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "held", WS_POPUP | WS_VISIBLE, 0, 0,
                                  16, 16, NULL, NULL, NULL, NULL);
    if (!window)
        return Fail("cannot make a window");
    PrintWindow("window", window);
    std::fflush(stdout);
    ShowWindow(window, SW_HIDE);
    for (DWORD start = GetTickCount();
         GetFileAttributesA(argv[0]) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000;
         Sleep(50)) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    }
    DestroyWindow(window);
    return 0;
}

// find-window CLASS [TITLE]: the top-level window of that class (visible or not), or nothing.
int FindWindowCommand(int argc, char** argv) {
    if (argc < 1)
        return Fail("find-window CLASS [TITLE]");
    HWND window = FindWindowA(argv[0], argc > 1 ? argv[1] : NULL);
    if (window)
        PrintWindow("window", window);
    return 0;
}

// controls HWND: the child windows in Z order (which is the dialog's tab order):
// control ID CLASS TEXT LEFT TOP RIGHT BOTTOM STYLE EXSTYLE CHECK ENABLED
int Controls(int argc, char** argv) {
    if (argc != 1)
        return Fail("controls HWND");
    HWND dialog = ParseWindow(argv[0]);
    if (!IsWindow(dialog))
        return Fail("no window %s", argv[0]);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect = {};
        GetWindowRect(child, &rect);
        std::string className = ClassOf(child);
        long check = -1;
        if (lstrcmpiA(className.c_str(), "Button") == 0)
            check = (long)SendMessageA(child, BM_GETCHECK, 0, 0);
        std::printf("control\t%d\t%s\t%s\t%ld\t%ld\t%ld\t%ld\t0x%08lx\t0x%08lx\t%ld\t%d\n",
                    GetDlgCtrlID(child), className.c_str(),
                    Escape(WindowText(child).c_str()).c_str(), rect.left, rect.top, rect.right,
                    rect.bottom, (unsigned long)GetWindowLongA(child, GWL_STYLE),
                    (unsigned long)GetWindowLongA(child, GWL_EXSTYLE), check,
                    IsWindowEnabled(child) ? 1 : 0);
    }
    return 0;
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

struct Layout {
    SIZE client = {};
    DWORD style = 0;
    DWORD exStyle = 0;
    struct Control {
        int id;
        std::string className;
        std::string text;
        RECT rect; // in the dialog's client coordinates
        DWORD style;
        DWORD exStyle;
    };
    std::vector<Control> controls;
};

Layout LayoutOf(HWND dialog) {
    Layout layout;
    RECT client = {};
    GetClientRect(dialog, &client);
    layout.client.cx = client.right;
    layout.client.cy = client.bottom;
    layout.style = GetWindowLongA(dialog, GWL_STYLE);
    layout.exStyle = GetWindowLongA(dialog, GWL_EXSTYLE);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Layout::Control control;
        control.id = GetDlgCtrlID(child);
        control.className = ClassOf(child);
        control.text = WindowText(child);
        GetWindowRect(child, &control.rect);
        MapWindowPoints(NULL, dialog, (POINT*)&control.rect, 2);
        control.style = GetWindowLongA(child, GWL_STYLE);
        control.exStyle = GetWindowLongA(child, GWL_EXSTYLE);
        layout.controls.push_back(control);
    }
    return layout;
}

// match-dialog HWND MODULE TEMPLATE_ID: whether the live dialog is template TEMPLATE_ID of
// MODULE, by building that template here, with the same fonts, and comparing the two:
// size, frame styles, and each control's id, class, text, place, size and styles in Z
// order. Check states and enabled states are the dialog procedure's doing and are left out,
// and so are WS_VISIBLE and WS_TABSTOP, which the dialog manager moves about.
// Prints "match" or every difference; exit code 0 only for a match.
int MatchDialog(int argc, char** argv) {
    if (argc != 3)
        return Fail("match-dialog HWND MODULE TEMPLATE_ID");
    HWND live = ParseWindow(argv[0]);
    if (!IsWindow(live))
        return Fail("no window %s", argv[0]);
    HMODULE module = LoadPictures(argv[1]);
    if (!module)
        return Fail("cannot load %s", argv[1]);
    int templateId = std::atoi(argv[2]);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId), (LPCSTR)RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    const DLGTEMPLATE* dialogTemplate = loaded ? (const DLGTEMPLATE*)LockResource(loaded) : NULL;
    if (!dialogTemplate)
        return Fail("no dialog template %s", argv[2]);
    HWND copy = CreateDialogIndirectParamA(module, dialogTemplate, NULL, QuietDialogProc, 0);
    if (!copy)
        return Fail("cannot build dialog template %s", argv[2]);
    Layout want = LayoutOf(copy);
    Layout have = LayoutOf(live);
    DestroyWindow(copy);
    FreeLibrary(module);

    int differences = 0;
    auto differ = [&](const std::string& what) {
        std::printf("differs\t%s\n", what.c_str());
        ++differences;
    };
    char line[512];
    if (want.client.cx != have.client.cx || want.client.cy != have.client.cy) {
        std::snprintf(line, sizeof line, "client size %ldx%ld, template %ldx%ld", have.client.cx,
                      have.client.cy, want.client.cx, want.client.cy);
        differ(line);
    }
    const DWORD ignoredStyle = WS_VISIBLE | WS_TABSTOP | WS_DISABLED;
    if ((want.style & ~ignoredStyle) != (have.style & ~ignoredStyle)) {
        std::snprintf(line, sizeof line, "dialog style 0x%08lx, template 0x%08lx",
                      (unsigned long)have.style, (unsigned long)want.style);
        differ(line);
    }
    // Being made topmost is the dialog procedure's doing, not the template's.
    if ((want.exStyle & ~WS_EX_TOPMOST) != (have.exStyle & ~WS_EX_TOPMOST)) {
        std::snprintf(line, sizeof line, "dialog extended style 0x%08lx, template 0x%08lx",
                      (unsigned long)have.exStyle, (unsigned long)want.exStyle);
        differ(line);
    }
    if (want.controls.size() != have.controls.size()) {
        std::snprintf(line, sizeof line, "%u controls, template %u", (unsigned)have.controls.size(),
                      (unsigned)want.controls.size());
        differ(line);
    }
    for (size_t i = 0; i < want.controls.size() && i < have.controls.size(); ++i) {
        const Layout::Control& w = want.controls[i];
        const Layout::Control& h = have.controls[i];
        std::snprintf(line, sizeof line,
                      "control #%u: id %d class %s text \"%s\" at %ld,%ld-%ld,%ld style 0x%08lx "
                      "ex 0x%08lx; template id %d class %s text \"%s\" at %ld,%ld-%ld,%ld style "
                      "0x%08lx ex 0x%08lx",
                      (unsigned)i + 1, h.id, h.className.c_str(), Escape(h.text.c_str()).c_str(),
                      h.rect.left, h.rect.top, h.rect.right, h.rect.bottom, (unsigned long)h.style,
                      (unsigned long)h.exStyle, w.id, w.className.c_str(),
                      Escape(w.text.c_str()).c_str(), w.rect.left, w.rect.top, w.rect.right,
                      w.rect.bottom, (unsigned long)w.style, (unsigned long)w.exStyle);
        if (w.id != h.id || lstrcmpiA(w.className.c_str(), h.className.c_str()) != 0 ||
            w.text != h.text || !EqualRect(&w.rect, &h.rect) ||
            (w.style & ~ignoredStyle) != (h.style & ~ignoredStyle) || w.exStyle != h.exStyle)
            differ(line);
    }
    if (differences == 0)
        std::printf("match\n");
    return differences == 0 ? 0 : 1;
}

// post CLASS MESSAGE WPARAM LPARAM: posts a message to the top-level window of that class,
// as a timer or the shell would.
int Post(int argc, char** argv) {
    if (argc != 4)
        return Fail("post CLASS MESSAGE WPARAM LPARAM");
    HWND window = FindWindowA(argv[0], NULL);
    if (!window)
        return Fail("no window of class %s", argv[0]);
    UINT message = (UINT)std::strtoul(argv[1], NULL, 0);
    WPARAM wParam = (WPARAM)std::strtoul(argv[2], NULL, 0);
    LPARAM lParam = (LPARAM)std::strtol(argv[3], NULL, 0);
    return PostMessageA(window, message, wParam, lParam) ? 0 : Fail("cannot post to %s", argv[0]);
}

// show CLASS HOW: ShowWindow(HOW) on the top-level window of that class: the task bar
// hidden and shown again, as the kit must wait through.
int Show(int argc, char** argv) {
    if (argc != 2)
        return Fail("show CLASS HOW");
    HWND window = FindWindowA(argv[0], NULL);
    if (!window)
        return Fail("no window of class %s", argv[0]);
    ShowWindow(window, std::atoi(argv[1]));
    return 0;
}

// broadcast NAME: posts the registered message NAME to every top-level window, as the shell
// announces "TaskbarCreated" when its task bar is made.
int Broadcast(int argc, char** argv) {
    if (argc != 1)
        return Fail("broadcast NAME");
    UINT message = RegisterWindowMessageA(argv[0]);
    if (message == 0)
        return Fail("cannot register %s", argv[0]);
    return PostMessageA(HWND_BROADCAST, message, 0, 0) ? 0 : Fail("cannot broadcast %s", argv[0]);
}

// tray-forget CLASS ID...: deletes the tray icons of the top-level window of that class, as a
// notification area made anew knows none of them: "forgot ID" or "absent ID" for each.
int TrayForget(int argc, char** argv) {
    if (argc < 2)
        return Fail("tray-forget CLASS ID...");
    HWND window = FindWindowA(argv[0], NULL);
    if (!window)
        return Fail("no window of class %s", argv[0]);
    for (int i = 1; i < argc; ++i) {
        NOTIFYICONDATAA record = {};
        record.cbSize = NOTIFYICONDATAA_V1_SIZE;
        record.hWnd = window;
        record.uID = (UINT)std::strtoul(argv[i], NULL, 0);
        std::printf("%s\t%s\n", Shell_NotifyIconA(NIM_DELETE, &record) ? "forgot" : "absent",
                    argv[i]);
    }
    return 0;
}

// churn SECONDS: for that long, small top-level windows are made, shown and destroyed over
// and over, as tooltips and menus come and go: what the kit's own look at the X server's
// windows must outlast. "churned COUNT" at the end.
int Churn(int argc, char** argv) {
    if (argc != 1)
        return Fail("churn SECONDS");
    DWORD start = GetTickCount(), length = (DWORD)std::atoi(argv[0]) * 1000;
    unsigned long made = 0;
    while (GetTickCount() - start < length) {
        HWND windows[64];
        for (HWND& window : windows)
            window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "churn", WS_POPUP | WS_VISIBLE,
                                     (int)(made % 128) * 8, 0, 8, 8, NULL, NULL, NULL, NULL);
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        for (HWND window : windows)
            if (window && DestroyWindow(window))
                ++made;
    }
    std::printf("churned\t%lu\n", made);
    return 0;
}

// metrics: what the placement of the dialog and the size of tray icons depend on.
int Metrics() {
    POINT cursor = {};
    GetCursorPos(&cursor);
    std::printf("metrics\t%d\t%d\t%d\t%d\t%ld\t%ld\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CXSMICON),
                GetSystemMetrics(SM_CYSMICON), cursor.x, cursor.y);
    return 0;
}

// ---------------------------------------------------------------------------------------
// The registry, as the program sees it (same bitness, same view).

bool SplitKey(const char* path, HKEY& root, std::string& subkey) {
    const char* slash = std::strchr(path, '\\');
    std::string rootName = slash ? std::string(path, slash - path) : std::string(path);
    subkey = slash ? slash + 1 : "";
    if (lstrcmpiA(rootName.c_str(), "HKLM") == 0 ||
        lstrcmpiA(rootName.c_str(), "HKEY_LOCAL_MACHINE") == 0)
        root = HKEY_LOCAL_MACHINE;
    else if (lstrcmpiA(rootName.c_str(), "HKCU") == 0 ||
             lstrcmpiA(rootName.c_str(), "HKEY_CURRENT_USER") == 0)
        root = HKEY_CURRENT_USER;
    else
        return false;
    return true;
}

const char* TypeName(DWORD type) {
    switch (type) {
    case REG_SZ:
        return "sz";
    case REG_EXPAND_SZ:
        return "expand_sz";
    case REG_BINARY:
        return "binary";
    case REG_DWORD:
        return "dword";
    case REG_MULTI_SZ:
        return "multi_sz";
    default:
        return "other";
    }
}

// One pair's record of reg-get.
int RegGetOne(const char* name, const char* value) {
    HKEY root;
    std::string subkey;
    if (!SplitKey(name, root, subkey))
        return Fail("unknown root in %s", name);
    // Only "not found" is missing: any other failure is no answer about the value.
    HKEY key;
    LONG status = RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_FILE_NOT_FOUND) {
        std::printf("missing-key\n");
        return 0;
    }
    if (status != ERROR_SUCCESS)
        return Fail("cannot open %s",
                    (std::string(name) + ": error " + std::to_string(status)).c_str());
    DWORD type = 0, size = 0;
    status = RegQueryValueExA(key, value, NULL, &type, NULL, &size);
    std::vector<unsigned char> data(size + 1, 0);
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExA(key, value, NULL, &type, data.data(), &size);
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) {
        std::printf("missing-value\n");
        return 0;
    }
    if (status != ERROR_SUCCESS)
        return Fail("cannot read %s",
                    (std::string(value) + ": error " + std::to_string(status)).c_str());
    std::printf("value\t%s\t%lu\t", TypeName(type), (unsigned long)size);
    for (DWORD i = 0; i < size; ++i)
        std::printf("%02x", data[i]);
    if (type == REG_SZ || type == REG_EXPAND_SZ)
        std::printf("\t%s", Escape((const char*)data.data()).c_str());
    std::printf("\n");
    return 0;
}

// reg-get KEY VALUE [KEY VALUE...]: for each pair, one record: "value TYPE SIZE HEX [TEXT]"
// (TEXT for strings), "missing-key" or "missing-value". Several in one question, as a check of
// the driver's values reads them together.
int RegGet(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0)
        return Fail("reg-get KEY VALUE [KEY VALUE...]");
    for (int pair = 0; pair < argc; pair += 2) {
        int status = RegGetOne(argv[pair], argv[pair + 1]);
        if (status != 0)
            return status;
    }
    return 0;
}

// reg-set KEY VALUE dword|binary|sz DATA: DATA is a number for dword, hex bytes for binary,
// text for sz. The key must exist: the settings keys below the video key are volatile, and a
// test changes values in them, never creates them.
int RegSet(int argc, char** argv) {
    if (argc != 4)
        return Fail("reg-set KEY VALUE dword|binary|sz DATA");
    HKEY root;
    std::string subkey;
    if (!SplitKey(argv[0], root, subkey))
        return Fail("unknown root in %s", argv[0]);
    std::vector<unsigned char> data;
    DWORD type;
    if (std::strcmp(argv[2], "dword") == 0) {
        type = REG_DWORD;
        DWORD number = (DWORD)std::strtoul(argv[3], NULL, 0);
        data.assign((unsigned char*)&number, (unsigned char*)&number + 4);
    } else if (std::strcmp(argv[2], "binary") == 0) {
        type = REG_BINARY;
        if (std::strlen(argv[3]) % 2 != 0)
            return Fail("binary data takes pairs of hex digits, not %s", argv[3]);
        for (const char* p = argv[3]; p[0] && p[1]; p += 2) {
            char pair[3] = {p[0], p[1], 0};
            data.push_back((unsigned char)std::strtoul(pair, NULL, 16));
        }
    } else if (std::strcmp(argv[2], "sz") == 0) {
        type = REG_SZ;
        data.assign(argv[3], argv[3] + std::strlen(argv[3]) + 1);
    } else {
        return Fail("unknown type %s", argv[2]);
    }
    if (!simdriver::KeyExists(root, subkey))
        return Fail("cannot open %s", argv[0]);
    if (!simdriver::SetValue(root, subkey, argv[1], type, data.data(), (DWORD)data.size()))
        return Fail("cannot set %s", argv[1]);
    return 0;
}

// reg-delete KEY VALUE: deletes the value if it is there.
int RegDelete(int argc, char** argv) {
    if (argc != 2)
        return Fail("reg-delete KEY VALUE");
    HKEY root;
    std::string subkey;
    if (!SplitKey(argv[0], root, subkey))
        return Fail("unknown root in %s", argv[0]);
    return simdriver::DeleteValue(root, subkey, argv[1]) ? 0 : Fail("cannot delete %s", argv[1]);
}

// ---------------------------------------------------------------------------------------
// program-facts: Velkari's tray ids, callback messages, texts, start-with-Windows entry and
// hidden window class as the tests know them, as
// NAME=value lines (texts escaped as above), so that the scripts keep no copy of their own.
int ProgramFacts() {
    using namespace program_facts;
    const struct {
        const char* name;
        const TrayState& state;
    } states[] = {{"D3D_OFF", D3DOff},          {"D3D_ON", D3DOn},
                  {"OGL_OFF", OglOff},          {"OGL_ON", OglOn},
                  {"MODE_NONE", ModeStates[0]}, {"MODE_2X", ModeStates[1]},
                  {"MODE_4X", ModeStates[2]},   {"MODE_QUINCUNX", ModeStates[3]},
                  {"MODE_UNKNOWN", UnknownMode}};
    std::printf("TRAYID_D3D=%u\nTRAYID_OGL=%u\nTRAYID_MODE=%u\n", D3DIconId, OglIconId, ModeIconId);
    for (const auto& s : states)
        std::printf("TRAYMSG_%s=0x%X\nTRAYTIP_%s=%s\n", s.name, s.state.message, s.name,
                    Escape(s.state.tooltip).c_str());
    const struct {
        const char* name;
        const char* text;
    } texts[] = {{"NO_SETTINGS_TEXT", NoSettingsText},
                 {"WRONG_DRIVER_TEXT", WrongDriverText},
                 {"QUIT_QUESTION", QuitQuestion},
                 {"KEEP_QUESTION", KeepQuestion},
                 {"ABOUT_TEXT", AboutText},
                 {"RUN_VALUE", RunValueName},
                 {"HIDDEN_CLASS", HiddenWindowClass}};
    for (const auto& t : texts)
        std::printf("%s=%s\n", t.name, Escape(t.text).c_str());
    std::printf("RUN_KEY=HKLM\\%s\n", RunKeyPath);
    return 0;
}

// The commands in the order the usage lists them.
struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
};
const Command commands[] = {
    {"find-icons", FindIcons},
    {"render-icon", RenderIcon},
    {"windows", Windows},
    {"hold-window", HoldWindow},
    {"find-window", FindWindowCommand},
    {"controls", Controls},
    {"match-dialog", MatchDialog},
    {"post", Post},
    {"show", Show},
    {"broadcast", Broadcast},
    {"tray-forget", TrayForget},
    {"churn", Churn},
    {"metrics", [](int, char**) { return Metrics(); }},
    {"reg-get", RegGet},
    {"reg-set", RegSet},
    {"reg-delete", RegDelete},
    {"program-facts", [](int, char**) { return ProgramFacts(); }},
};

// argv[0] is the command's name.
int Run(int argc, char** argv) {
    for (const Command& command : commands)
        if (std::strcmp(argv[0], command.name) == 0)
            return command.run(argc - 1, argv + 1);
    return Fail("unknown command %s", argv[0]);
}

// One line of standard input without its line feed; false at the end of the input. Every
// other byte is the word's own, a carriage return too (standard input is read as binary).
bool ReadLine(std::string& line) {
    line.clear();
    char chunk[1024];
    while (std::fgets(chunk, sizeof chunk, stdin)) {
        line += chunk;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return true;
        }
    }
    return !line.empty();
}

// serve: the questions one after another from standard input, each as a line with the number
// of its words and then a line for each word (a command and its arguments); after each
// answer, "served STATUS" with the status the command would have ended with. It ends with its
// input. A Wine process costs a fifth of a second to start, and a case asks a hundred
// questions: one process answers them all.
int Serve() {
    _setmode(_fileno(stdin), _O_BINARY);
    std::string line;
    while (ReadLine(line)) {
        int count = std::atoi(line.c_str());
        std::vector<std::string> words;
        while ((int)words.size() < count && ReadLine(line))
            words.push_back(line);
        if (count <= 0 || (int)words.size() != count)
            return Fail("serve: a question must give its words, one a line, after their number");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        int status = Run(count, argv.data());
        std::fflush(stderr);
        std::printf("served\t%d\n", status);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "serve") == 0)
        return Serve();
    if (argc < 2) {
        std::string names;
        for (const Command& command : commands)
            names += (names.empty() ? "" : "|") + std::string(command.name);
        return Fail("usage: e2e_helper %s ... | serve", names.c_str());
    }
    int status = Run(argc - 1, argv + 1);
    std::fflush(stdout);
    return status;
}
