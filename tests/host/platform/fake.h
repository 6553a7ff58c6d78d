// Control and inspection of the host stand-in: an in-memory registry with fault injection
// and open-key counting, the system directory and driver file versions, and recorders of
// the windowing, tray, dialog and message-box calls.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fake {

// Forget everything: registry, faults, recorders, settings. Call at the start of each test.
void Reset();

// ---- Registry (HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER; paths relative to the root) ----
struct Value {
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
    bool operator==(const Value& other) const { return type == other.type && data == other.data; }
};

void AddKey(const std::string& path, HKEY root = HKEY_LOCAL_MACHINE);    // with missing parents
void RemoveKey(const std::string& path, HKEY root = HKEY_LOCAL_MACHINE); // and its subkeys
bool KeyExists(const std::string& path, HKEY root = HKEY_LOCAL_MACHINE);
// Stores exactly these bytes (no terminator added); creates the key if needed.
void SetValue(const std::string& path, const std::string& name, DWORD type,
              const std::vector<uint8_t>& data, HKEY root = HKEY_LOCAL_MACHINE);
void SetDword(const std::string& path, const std::string& name, DWORD number,
              DWORD type = REG_DWORD);
void SetString(const std::string& path, const std::string& name, const std::string& text,
               bool withTerminator = true);
void RemoveValue(const std::string& path, const std::string& name, HKEY root = HKEY_LOCAL_MACHINE);
std::optional<Value> GetValue(const std::string& path, const std::string& name,
                              HKEY root = HKEY_LOCAL_MACHINE);
// The 4-byte number of a value, or nullopt when absent or not 4 bytes long.
std::optional<DWORD> GetDword(const std::string& path, const std::string& name);

// Whole-registry snapshot: "ROOT\path" (lower case) -> value name (lower case) -> value.
using Snapshot = std::map<std::string, std::map<std::string, Value>>;
Snapshot TakeSnapshot();

// Keys that refuse to open with write rights (ERROR_ACCESS_DENIED), as for a limited account.
void DenyWriteAccess(const std::string& path, HKEY root = HKEY_LOCAL_MACHINE);

// ---- Fault injection ----
// Make the nth (1-based) call of the named function fail with the given error; nth 0 makes
// every call fail. Registry functions return the error; others fail as the platform would.
void FailCall(const std::string& function, LONG error, int nth = 0);
// Make the nth platform call of any of the stand-in's functions fail (see PlatformCallCount).
void FailNthPlatformCall(int nth, LONG error = ERROR_ACCESS_DENIED);
int PlatformCallCount();
// Runs at the start of every platform call of the stand-in, before it does anything.
void OnPlatformCall(std::function<void(const std::string& function)> hook);
// The function name of every platform call counted so far, in order.
const std::vector<std::string>& PlatformCallNames();

// ---- Registry journal ----
struct RegCall {
    std::string function; // "RegOpenKeyExA", "RegSetValueExA", ...
    std::string path;     // key path the handle names (for open: the path asked for)
    std::string name;     // value name, or subkey index for enumeration
    DWORD type = 0;
    std::vector<uint8_t> data;
    REGSAM access = 0;
    LONG result = 0;
};
const std::vector<RegCall>& RegJournal();
std::vector<RegCall> RegCalls(const std::string& function);
int OpenKeyCount();    // handles opened and not yet closed
int CreatedKeyCount(); // keys created through the API (the product must create none)

// ---- System ----
// The system directory after Reset.
const char StartSystemDirectory[] = "C:\\WINDOWS\\system32";
void SetVersion(DWORD platformId, DWORD major, DWORD minor = 0, DWORD build = 0);
void SetSystemDirectory(const std::string& directory);
void SetModuleFileName(const std::string& path);
// A file with a version resource whose dwFileVersionLS is the given number; nullopt makes
// a file without version resource. Files not set do not exist.
void SetFileVersion(const std::string& path, std::optional<DWORD> fileVersionLS);
// A successful query of the root block that reports this length (nullopt: the true size of
// VS_FIXEDFILEINFO), or hands back a null pointer.
void SetRootBlockAnswer(std::optional<UINT> length, bool nullPointer = false);
int OpenHeapBlocks();
// LoadLibraryA loads only the version library of the system directory, by its full path; it
// hands out the stand-in's version functions. Loads not yet freed:
int LoadedLibraryCount();
// Which message filter functions user32 hands out to GetProcAddress: the process-wide
// ChangeWindowMessageFilter came with Windows Vista, the per-window ChangeWindowMessageFilterEx
// with Windows 7; earlier releases have neither, as a fresh stand-in. A call of either is
// recorded as a UserCall of its name (message, the flag or action in wParam, the window in
// hwnd, the status record in lParam).
void SetMessageFilters(bool processWide, bool perWindow);
// The process's start: the command line GetCommandLineA hands out (the program's name first,
// as the platform gives it) and the show command in the start-up information (with
// STARTF_USESHOWWINDOW; nullopt for a start that gives none). A fresh stand-in gives a quoted
// name alone and no show command.
void SetCommandLine(const std::string& line);
void SetStartupShowCommand(std::optional<WORD> showCommand);
// The module GetModuleHandleA(NULL) names: the program's own.
HMODULE ProcessModule();
// Every ExitProcess call's code, in order.
const std::vector<UINT>& ExitProcessCalls();

// ---- Windowing and tray recorders ----
struct TrayCall {
    DWORD action;
    NOTIFYICONDATAA data;
    LONG iconResource; // the resource number the icon handle was loaded from, -1 for none
};
const std::vector<TrayCall>& TrayCalls();
void ClearTrayCalls();
// Icons the fake notification area holds now, as (window, id); an add of a present icon,
// and a modify or delete of an absent one, fail as they do on the platform.
std::vector<std::pair<HWND, UINT>> TrayIconsPresent();
// What each icon there shows, as the adds and modifies left it (each sets only the
// fields its flags name): the resource its picture was loaded from (-1 for none), its
// callback message and its tooltip.
struct ShownIcon {
    LONG iconResource = -1;
    UINT callbackMessage = 0;
    std::string tooltip;
    bool operator==(const ShownIcon& other) const {
        return iconResource == other.iconResource && callbackMessage == other.callbackMessage &&
               tooltip == other.tooltip;
    }
};
std::map<std::pair<HWND, UINT>, ShownIcon> TrayIconsShown();
// Icon handles LoadImageA gave out without LR_SHARED that DestroyIcon has not destroyed yet.
// LoadIconA's icons, and LoadImageA's with LR_SHARED, are the system's, never destroyed: a
// DestroyIcon of one of them, or of a handle never given out, fails.
int OwnedIconCount();

// Every object the program has made through the stand-in and not yet destroyed, by kind, with
// the kinds of which it holds none left out: "window class" and "window" (until the process
// ends: the program destroys neither), "timer" (one per window and id: setting a running one
// again replaces it), "dialog" (from MakeDialog until EndDialog), "icon" (LoadImageA's own
// copies, as OwnedIconCount), "tray icon", "registry key", "library" and "heap block". Each
// function of the stand-in that makes or destroys an object keeps this count (a new one too:
// a menu, a brush, a modeless dialog), so that a test can see a leak where the platform
// counts nothing, as Wine counts no GDI or USER objects.
std::map<std::string, int> LiveObjects();

struct UserCall {
    std::string function;
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string text;
    std::string caption;
    UINT style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    HINSTANCE instance = nullptr; // the module a dialog's template, an icon or a window is from
};
const std::vector<UserCall>& UserCalls();
std::vector<UserCall> UserCalls(const std::string& function);
void ClearUserCalls();

const LRESULT DefWindowProcResult = 0x5EED; // what the fake DefWindowProcA returns
HWND HiddenWindowHandle();                  // the handle CreateWindowExA gives out
WNDPROC RegisteredWindowProc();
// Each RegisterClassA call's fields as given, the names copied (lpszClassName and
// lpszMenuName then point into this record; a null or integer menu name is kept as it was).
struct RegisteredClass {
    WNDCLASSA fields;
    std::string className, menuName;
};
std::vector<RegisteredClass> RegisteredClasses();

// Message boxes answer from this queue (IDOK when empty); a hook runs while the box is up.
void QueueMessageBoxAnswer(int answer);
void OnMessageBox(std::function<void()> hook);

// Messages GetMessageA hands out, in order, each only to a call whose filters take it, as the
// platform does: a window filter of null takes every message, (HWND)-1 only those for no
// window, another only that window's; a range of 0 to 0 takes every number, another only the
// numbers from its first to its last. When no queued message passes the filters (the
// platform would wait for ever), or once PostQuitMessage was called, it returns WM_QUIT with
// the quit code (0 unless posted), whatever the filters; what it skipped stays queued.
// PostMessageA queues its message behind them, and is recorded as a UserCall.
void QueueMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
size_t QueuedMessageCount();

// ---- Dialogs ----
struct Control {
    bool enabled = true;
    int check = BST_UNCHECKED;
};
// A dialog window with the given control ids, as a template would create them.
HWND MakeDialog(const std::vector<int>& controlIds, RECT windowRect);
std::map<int, Control>& DialogControls(HWND dialog);
void SetCursorPos(int x, int y);
void SetScreenSize(int width, int height);
// What DialogBoxParamA does when called: records the call, then runs this (if set) with
// the procedure and returns its result.
void OnDialogBox(std::function<INT_PTR(LPCSTR templateName, DLGPROC proc)> run);

} // namespace fake
