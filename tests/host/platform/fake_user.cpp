// Recorders of the windowing, tray, message-box and dialog calls.
#include "fake_internal.h"

#include <cstring>
#include <deque>
#include <set>

namespace fake {
namespace {
// Records the user32 and shell calls and keeps just enough state to answer them. Most functions
// add a UserCall through Log, then ask Fails, so calls that were made to fail are recorded too;
// Shell_NotifyIconA keeps its own list. A window's path runs from RegisterClassA, which stores the
// window procedure, through CreateWindowExA and the message queue to GetMessageA and
// DispatchMessageA, which calls that procedure. Tests steer the answers with queues, hooks and
// setters, and detail::ResetUser puts all of this back to its start state.
std::vector<TrayCall> trayCalls;
// A tray icon is known by its window and number together, as in the shell.
std::map<std::pair<HWND, UINT>, ShownIcon> trayIcons;
// Every icon handle given out: the resource it was loaded from, and whether it is the
// program's own copy (LoadImageA without LR_SHARED), until DestroyIcon destroys it.
struct IconHandle {
    LONG resource;
    bool owned;
};
std::map<uintptr_t, IconHandle> iconHandles;
uintptr_t nextOwnedIcon;
// Includes registrations that were made to fail.
std::vector<RegisteredClass> registeredClasses;
std::vector<UserCall> userCalls;
WNDPROC windowProc;
std::string windowClassName;
// Answers are used up in the order they were queued.
std::deque<int> messageBoxAnswers;
std::function<void()> messageBoxHook;
std::deque<MSG> messageQueue;
bool quitPosted;
int quitCode;
// By lower-case name, so that spellings differing in case share one number.
std::map<std::string, UINT> windowMessages;
struct Dialog {
    std::map<int, Control> controls;
    RECT rect;
};
// Entries stay after EndDialog, so a test can still read the controls; openDialogs tells which are
// not yet ended.
std::map<HWND, Dialog> dialogs;
// The objects LiveObjects counts from the calls here: classes and windows by the number
// made, timers by window and id, dialogs made and not yet ended.
int windowClasses, windows;
std::set<std::pair<HWND, UINT_PTR>> timers;
std::set<HWND> openDialogs;
// Filled by GetDlgItem; without an entry EnableWindow cannot tell which control a handle means.
std::map<HWND, std::pair<HWND, int>> controlHandles;
uintptr_t nextDialog;
POINT cursor;
int screenWidth, screenHeight;
std::function<INT_PTR(LPCSTR, DLGPROC)> dialogRunner;
bool processWideFilter, perWindowFilter;

// LoadIconA's handles: the base plus the resource number, the same handle for each load.
const uintptr_t IconHandleBase = 0x20000;
// Each owned copy a handle of its own, from here on.
const uintptr_t OwnedIconBase = 0x800000;

// The numbers RegisterWindowMessageA hands out, from the platform's range 0xC000 to 0xFFFF.
// Each fresh stand-in is a new session, whose numbers are not those of an earlier one (they go
// on from where it stopped), so a number a program kept from an earlier case names nothing now.
// They start above 0xC1FF, which tests send as numbers nobody registered.
UINT NextWindowMessage() {
    static UINT next = 0xC200;
    UINT id = next;
    next = next == 0xFFFF ? 0xC200 : next + 1;
    return id;
}

// The reference points into the vector and dies with the next Log. Callers therefore fill in the
// fields first, before anything that may log another call, such as a window procedure or a hook.
UserCall& Log(const char* function, HWND hwnd = nullptr) {
    UserCall call;
    call.function = function;
    call.hwnd = hwnd;
    userCalls.push_back(call);
    return userCalls.back();
}

// Each call to it counts as one platform call, so a function asks once and keeps the answer. The
// last error is changed only on failure.
bool Fails(const char* function) {
    LONG error;
    if (!detail::ShouldFail(function, &error))
        return false;
    SetLastError(error);
    return true;
}
} // namespace

void detail::ResetUser() {
    trayCalls.clear();
    trayIcons.clear();
    iconHandles.clear();
    nextOwnedIcon = OwnedIconBase;
    registeredClasses.clear();
    userCalls.clear();
    windowProc = nullptr;
    windowClassName.clear();
    messageBoxAnswers.clear();
    messageBoxHook = nullptr;
    messageQueue.clear();
    quitPosted = false;
    quitCode = 0;
    windowMessages.clear();
    dialogs.clear();
    windowClasses = windows = 0;
    timers.clear();
    openDialogs.clear();
    controlHandles.clear();
    nextDialog = 0x30000;
    cursor = {0, 0};
    screenWidth = 1024;
    screenHeight = 768;
    dialogRunner = nullptr;
    processWideFilter = perWindowFilter = false;
}

void SetMessageFilters(bool processWide, bool perWindow) {
    processWideFilter = processWide;
    perWindowFilter = perWindow;
}

const std::vector<TrayCall>& TrayCalls() {
    return trayCalls;
}

void ClearTrayCalls() {
    trayCalls.clear();
}

// Sorted by window, then by icon number, not by the time they were added.
std::vector<std::pair<HWND, UINT>> TrayIconsPresent() {
    std::vector<std::pair<HWND, UINT>> present;
    for (const auto& [id, shown] : trayIcons)
        present.push_back(id);
    return present;
}

std::map<std::pair<HWND, UINT>, ShownIcon> TrayIconsShown() {
    return trayIcons;
}

int OwnedIconCount() {
    int count = 0;
    // owned is a bool and adds 1 or 0; shared handles from LoadIconA need no DestroyIcon and are
    // left out.
    for (const auto& [handle, icon] : iconHandles)
        count += icon.owned;
    return count;
}

// Kinds with a count of 0 are dropped, so an empty map means that nothing is left over, and one
// live timer alone gives just {"timer": 1}.
std::map<std::string, int> LiveObjects() {
    std::map<std::string, int> live = {
        {"window class", windowClasses},  {"window", windows},
        {"timer", (int)timers.size()},    {"dialog", (int)openDialogs.size()},
        {"icon", OwnedIconCount()},       {"tray icon", (int)trayIcons.size()},
        {"registry key", OpenKeyCount()}, {"library", LoadedLibraryCount()},
        {"heap block", OpenHeapBlocks()},
    };
    // erase returns the next element; going on from an erased iterator would be invalid.
    for (auto it = live.begin(); it != live.end();)
        it = it->second == 0 ? live.erase(it) : std::next(it);
    return live;
}

// Refers to the live list, which the next logged call may move. The overload below returns copies.
const std::vector<UserCall>& UserCalls() {
    return userCalls;
}

std::vector<UserCall> UserCalls(const std::string& function) {
    std::vector<UserCall> calls;
    for (const UserCall& call : userCalls)
        if (call.function == function)
            calls.push_back(call);
    return calls;
}

void ClearUserCalls() {
    userCalls.clear();
}

// The one window handle there is: CreateWindowExA returns it each time, and DispatchMessageA
// delivers to no other.
HWND HiddenWindowHandle() {
    return (HWND)0x1000A;
}

WNDPROC RegisteredWindowProc() {
    return windowProc;
}

// The recorded fields hold the caller's pointers, which may be gone by now, so they are aimed at
// the recorded strings. This is done in the copy that is returned, because copying a string gives
// it a new address. The pointers live as long as the returned vector.
std::vector<RegisteredClass> RegisteredClasses() {
    std::vector<RegisteredClass> classes = registeredClasses;
    for (RegisteredClass& registered : classes) {
        registered.fields.lpszClassName = registered.className.c_str();
        // Below 0x10000 the menu name is a resource number, not a pointer, and stays as it is.
        if ((uintptr_t)registered.fields.lpszMenuName >= 0x10000)
            registered.fields.lpszMenuName = registered.menuName.c_str();
    }
    return classes;
}

size_t QueuedMessageCount() {
    return messageQueue.size();
}

void QueueMessageBoxAnswer(int answer) {
    messageBoxAnswers.push_back(answer);
}

void OnMessageBox(std::function<void()> hook) {
    messageBoxHook = std::move(hook);
}

// Puts a message in the queue without logging it; PostMessageA does both.
void QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg = {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    messageQueue.push_back(msg);
}

// An id given twice makes one control. The dialog counts as live until EndDialog.
HWND MakeDialog(const std::vector<int>& controlIds, RECT windowRect) {
    HWND dialog = (HWND)nextDialog;
    nextDialog += 0x100;
    Dialog& made = dialogs[dialog];
    made.rect = windowRect;
    for (int id : controlIds)
        made.controls[id] = Control();
    openDialogs.insert(dialog);
    return dialog;
}

// Throws std::out_of_range for a handle MakeDialog did not make. The reference lets a test change
// the controls as well as read them, and holds until the reset.
std::map<int, Control>& DialogControls(HWND dialog) {
    return dialogs.at(dialog).controls;
}

void SetCursorPos(int x, int y) {
    cursor = {x, y};
}

void SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

// The function plays the part of the dialog's message loop: it gets the template and the dialog
// procedure, and its result becomes that of DialogBoxParamA.
void OnDialogBox(std::function<INT_PTR(LPCSTR, DLGPROC)> run) {
    dialogRunner = std::move(run);
}
namespace {
// What user32's two message filter functions do here: record the call.
BOOL WINAPI ChangeWindowMessageFilter(UINT message, DWORD flag) {
    UserCall& call = Log("ChangeWindowMessageFilter");
    call.message = message;
    call.wParam = flag;
    return !Fails("ChangeWindowMessageFilter");
}

BOOL WINAPI ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, void* status) {
    UserCall& call = Log("ChangeWindowMessageFilterEx", hwnd);
    call.message = message;
    call.wParam = action;
    // The pointer is recorded only; nothing is written through it.
    call.lParam = (LPARAM)status;
    return !Fails("ChangeWindowMessageFilterEx");
}
} // namespace

FARPROC detail::User32Function(const char* name) {
    // The two switches are separate, so a test can play a system with neither function, with one
    // of them or with both.
    if (processWideFilter && std::strcmp(name, "ChangeWindowMessageFilter") == 0)
        return (FARPROC)(void (*)(void))ChangeWindowMessageFilter;
    if (perWindowFilter && std::strcmp(name, "ChangeWindowMessageFilterEx") == 0)
        return (FARPROC)(void (*)(void))ChangeWindowMessageFilterEx;
    return nullptr;
}
} // namespace fake

using namespace fake;

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    UserCall& call = Log("RegisterClassA");
    call.text = windowClass->lpszClassName ? windowClass->lpszClassName : "";
    call.style = windowClass->style;
    RegisteredClass registered;
    // Copies the pointers, not the texts; the strings stored next to it keep those.
    registered.fields = *windowClass;
    registered.className = call.text;
    // A resource number must not be read as text.
    if ((uintptr_t)windowClass->lpszMenuName >= 0x10000)
        registered.menuName = windowClass->lpszMenuName;
    registeredClasses.push_back(registered);
    // Failing leaves the earlier window procedure and class name in force.
    if (Fails("RegisterClassA"))
        return 0;
    // Only the latest class is kept, so windows of an earlier one can no longer be created.
    windowProc = windowClass->lpfnWndProc;
    windowClassName = call.text;
    windowClasses++;
    return 0xC001;
}

// The log entry's hwnd is the parent, its caption the class name and its text the window name. The
// window procedure is not called, so creation messages such as WM_CREATE do not arrive.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU, HINSTANCE instance,
                            LPVOID) {
    UserCall& call = Log("CreateWindowExA", parent);
    call.instance = instance;
    call.caption = className ? className : "";
    call.text = windowName ? windowName : "";
    call.style = style;
    call.wParam = exStyle;
    call.x = x;
    call.y = y;
    call.cx = width;
    call.cy = height;
    // The class must be registered first, and its name is compared with case.
    if (Fails("CreateWindowExA") || windowProc == nullptr || call.caption != windowClassName)
        return nullptr;
    windows++;
    return HiddenWindowHandle();
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UserCall& call = Log("DefWindowProcA", hwnd);
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    return DefWindowProcResult;
}

void WINAPI PostQuitMessage(int exitCode) {
    UserCall& call = Log("PostQuitMessage");
    call.wParam = (WPARAM)exitCode;
    // From now until the reset GetMessageA returns WM_QUIT, and messages still queued stay there.
    quitPosted = true;
    quitCode = exitCode;
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UserCall& call = Log("PostMessageA", hwnd);
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    if (Fails("PostMessageA"))
        return FALSE;
    QueueMessage(hwnd, message, wParam, lParam);
    return TRUE;
}

// Has three results, as on the platform: -1 for failure, 0 for WM_QUIT and 1 for a message. A loop
// that only tests for non-zero would go on after a failure.
BOOL WINAPI GetMessageA(LPMSG message, HWND hwnd, UINT first, UINT last) {
    Log("GetMessageA", hwnd);
    if (Fails("GetMessageA"))
        return -1;
    // 0 to 0 is no range at all.
    if (first == 0 && last == 0)
        last = ~0u;
    for (auto queued = messageQueue.begin(); !quitPosted && queued != messageQueue.end();
         ++queued) {
        // A null window takes all messages, and -1 only those that were posted to no window.
        bool forWindow = hwnd == nullptr || (hwnd == (HWND)(intptr_t)-1 ? queued->hwnd == nullptr
                                                                        : queued->hwnd == hwnd);
        if (!forWindow || queued->message < first || queued->message > last)
            continue;
        *message = *queued;
        // The message was copied out just before, as erasing destroys the queued one.
        messageQueue.erase(queued);
        return TRUE;
    }
    // Also reached without PostQuitMessage when no queued message fits: the platform would wait,
    // but here that would hang the test, so the loop is ended with code 0.
    std::memset(message, 0, sizeof(*message));
    message->message = WM_QUIT;
    message->wParam = (WPARAM)quitCode;
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
    UserCall& call = Log("DispatchMessageA", message->hwnd);
    call.message = message->message;
    // Messages for other windows, or for none, are logged and dropped with 0.
    if (message->hwnd == HiddenWindowHandle() && windowProc)
        return windowProc(message->hwnd, message->message, message->wParam, message->lParam);
    return 0;
}

// The timer never fires by itself: no WM_TIMER is queued and proc is not called. The log's style
// field only says whether a proc was given.
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    UserCall& call = Log("SetTimer", hwnd);
    call.wParam = id;
    call.lParam = (LPARAM)elapse;
    call.style = proc != nullptr;
    if (Fails("SetTimer"))
        return 0;
    // Setting a timer again with the same window and id replaces it, so the set still counts one.
    timers.insert({hwnd, id});
    return id;
}

UINT WINAPI RegisterWindowMessageA(LPCSTR name) {
    UserCall& call = Log("RegisterWindowMessageA");
    call.text = name;
    if (Fails("RegisterWindowMessageA"))
        return 0;
    // A new entry starts at 0, which is no registered message, so 0 marks a name that still needs
    // its number.
    UINT& id = windowMessages[detail::Lower(name)];
    if (id == 0)
        id = NextWindowMessage();
    return id;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    UserCall& call = Log("LoadIconA");
    call.wParam = (WPARAM)name;
    call.instance = instance;
    if (Fails("LoadIconA"))
        return nullptr;
    uintptr_t id = (uintptr_t)name;
    if (id >= 0x10000)
        return nullptr; // only integer resources exist here
    // Icon 101 always gets 0x20000 + 101 = 0x20065. Numbers stay below 0x10000, so these handles
    // end at 0x2FFFF, well before the owned ones.
    iconHandles[IconHandleBase + id] = {(LONG)id, false};
    return (HICON)(IconHandleBase + id);
}

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
    UserCall& call = Log("LoadImageA");
    call.wParam = (WPARAM)name;
    call.instance = instance;
    uintptr_t id = (uintptr_t)name;
    if (Fails("LoadImageA") || type != IMAGE_ICON || id >= 0x10000)
        return nullptr;
    // Goes through LoadIconA, so a shared load leaves two log entries and can be made to fail
    // under either name.
    if (flags & LR_SHARED)
        return LoadIconA(instance, name);
    // Two loads of one icon give two handles, each needing its own DestroyIcon.
    uintptr_t handle = nextOwnedIcon++;
    iconHandles[handle] = {(LONG)id, true};
    return (HANDLE)handle;
}

BOOL WINAPI DestroyIcon(HICON icon) {
    Log("DestroyIcon").wParam = (WPARAM)icon;
    auto it = iconHandles.find((uintptr_t)icon);
    // A shared icon, an unknown handle and one already destroyed are all refused.
    if (Fails("DestroyIcon") || it == iconHandles.end() || !it->second.owned)
        return FALSE;
    iconHandles.erase(it);
    return TRUE;
}

BOOL WINAPI Shell_NotifyIconA(DWORD action, PNOTIFYICONDATAA data) {
    TrayCall call;
    call.action = action;
    call.data = *data;
    auto icon = iconHandles.find((uintptr_t)data->hIcon);
    // -1 stands for a handle that is unknown or was destroyed before the call.
    call.iconResource = icon != iconHandles.end() ? icon->second.resource : -1;
    trayCalls.push_back(call);
    LONG error;
    // Asks ShouldFail directly, so unlike in Fails the last error stays as it was.
    if (detail::ShouldFail("Shell_NotifyIconA", &error))
        return FALSE;
    std::pair<HWND, UINT> id{data->hWnd, data->uID};
    auto present = trayIcons.find(id);
    ShownIcon* shown = nullptr;
    // Adding an icon that is there, or changing or deleting one that is not, fails as in the
    // shell. Past the switch, shown always points to an entry.
    switch (action) {
    case NIM_ADD:
        if (present != trayIcons.end())
            return FALSE;
        shown = &trayIcons[id];
        break;
    case NIM_MODIFY:
        if (present == trayIcons.end())
            return FALSE;
        shown = &present->second;
        break;
    case NIM_DELETE:
        return trayIcons.erase(id) != 0;
    default:
        return FALSE;
    }
    // The shell takes its own copy of the picture, so the program may destroy its handle now.
    if (data->uFlags & NIF_ICON)
        shown->iconResource = call.iconResource;
    // Fields without their flag keep their value: a NIM_MODIFY with NIF_TIP alone changes the
    // tooltip and leaves icon and message.
    if (data->uFlags & NIF_MESSAGE)
        shown->callbackMessage = data->uCallbackMessage;
    // The first layout's tooltip field holds 64 bytes; the shell reads no further.
    size_t tipSize = data->cbSize <= NOTIFYICONDATAA_V1_SIZE ? 64 : sizeof(data->szTip);
    // strnlen stops at the field's end when the text fills it without a terminator.
    if (data->uFlags & NIF_TIP)
        shown->tooltip.assign(data->szTip, strnlen(data->szTip, tipSize));
    return TRUE;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    UserCall& call = Log("MessageBoxA", owner);
    call.text = text ? text : "";
    call.caption = caption ? caption : "";
    call.style = type;
    if (Fails("MessageBoxA"))
        return 0;
    // The hook runs while the box would be open, before the answer is picked, so it can still
    // queue the answer for this box. A box that fails uses up no answer.
    if (messageBoxHook)
        messageBoxHook();
    if (messageBoxAnswers.empty())
        return IDOK;
    int answer = messageBoxAnswers.front();
    messageBoxAnswers.pop_front();
    return answer;
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                               LPARAM param) {
    UserCall& call = Log("DialogBoxParamA", owner);
    call.instance = instance;
    call.wParam = (WPARAM)templateName;
    call.lParam = param;
    if (Fails("DialogBoxParamA"))
        return -1;
    return dialogRunner ? dialogRunner(templateName, proc) : 0;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    UserCall& call = Log("EndDialog", dialog);
    call.wParam = (WPARAM)result;
    // Only ends the dialog's life as counted by LiveObjects. The result is logged, but what
    // DialogBoxParamA returns comes from the test's function.
    openDialogs.erase(dialog);
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    auto it = dialogs.find(dialog);
    if (it == dialogs.end() || it->second.controls.count(id) == 0)
        return nullptr;
    // Builds the handle from the id's low byte, so the ids in one dialog must differ there: 0x101
    // and 0x201 would both give dialog + 2.
    HWND handle = (HWND)((uintptr_t)dialog + 1 + (uintptr_t)(id & 0xFF));
    controlHandles[handle] = {dialog, id};
    return handle;
}

// Returns whether the control was disabled before, not whether the call worked. Disabling an
// enabled control gives FALSE, and the next call on it gives TRUE.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    UserCall& call = Log("EnableWindow", hwnd);
    call.wParam = (WPARAM)enable;
    auto it = controlHandles.find(hwnd);
    if (it == controlHandles.end())
        return FALSE;
    Control& control = dialogs[it->second.first].controls[it->second.second];
    BOOL wasDisabled = !control.enabled;
    control.enabled = enable != FALSE;
    return wasDisabled;
}

// The log keeps the control's id in x. Setting and reading a check mark have an effect; other
// messages are logged and answered with 0.
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
    UserCall& call = Log("SendDlgItemMessageA", dialog);
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    call.x = id;
    auto it = dialogs.find(dialog);
    if (it == dialogs.end())
        return 0;
    auto control = it->second.controls.find(id);
    if (control == it->second.controls.end())
        return 0;
    if (message == BM_SETCHECK)
        control->second.check = (int)wParam;
    if (message == BM_GETCHECK)
        return control->second.check;
    return 0;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    Log("GetCursorPos");
    if (Fails("GetCursorPos"))
        return FALSE;
    *point = cursor;
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    Log("GetWindowRect", hwnd);
    auto it = dialogs.find(hwnd);
    // Only dialogs have a rectangle; for the hidden window the call fails.
    if (Fails("GetWindowRect") || it == dialogs.end())
        return FALSE;
    *rect = it->second.rect;
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    Log("GetSystemMetrics").wParam = (WPARAM)index;
    if (index == SM_CXSCREEN)
        return screenWidth;
    if (index == SM_CYSCREEN)
        return screenHeight;
    return 0;
}

// Records the move and leaves the stored rectangle alone, so GetWindowRect still gives the one
// from MakeDialog. The log's style holds the flags and lParam the window to be placed after.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    UserCall& call = Log("SetWindowPos", hwnd);
    call.lParam = (LPARAM)after;
    call.x = x;
    call.y = y;
    call.cx = cx;
    call.cy = cy;
    call.style = flags;
    return TRUE;
}
