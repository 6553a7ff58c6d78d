/*
 * Finds, reads and answers windows of another process, picked by process id, window class and, if
 * given, title. One search is a single pass over the top-level windows; the waiting functions
 * repeat a check through WaitUntil and report a timeout as a null handle or false. A message box
 * has to be read before it is dismissed, because its controls go with it.
 */
#include "support/support.h"

namespace support {
namespace {
// The controls of the platform's message box: the text and the icon.
const int MessageBoxTextId = 0xFFFF;
const int MessageBoxIconId = 0x0440;

struct WindowSearch {
    DWORD processId;
    const char* className;
    // Null accepts any title, while "" matches only a window without one.
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    WindowSearch* search = (WindowSearch*)parameter;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId)
        return TRUE;
    if (WindowClass(window) != search->className)
        return TRUE;
    if (search->title != nullptr && WindowText(window) != search->title)
        return TRUE;
    // Returning FALSE ends the enumeration, so the first match in its order is kept.
    search->found = window;
    return FALSE;
}

BOOL CALLBACK CollectButton(HWND child, LPARAM parameter) {
    std::vector<int>* buttons = (std::vector<int>*)parameter;
    if (_stricmp(WindowClass(child).c_str(), "Button") == 0 && IsWindowVisible(child))
        buttons->push_back(GetDlgCtrlID(child));
    return TRUE;
}
} // namespace

std::string WindowText(HWND window) {
    char text[4096];
    int length = GetWindowTextA(window, text, sizeof(text));
    return std::string(text, length > 0 ? length : 0);
}

std::string WindowClass(HWND window) {
    char name[256];
    int length = GetClassNameA(window, name, sizeof(name));
    return std::string(name, length > 0 ? length : 0);
}

HWND FindProcessWindow(DWORD processId, const char* className, const char* title) {
    WindowSearch search = {processId, className, title, nullptr};
    EnumWindows(MatchWindow, (LPARAM)&search);
    return search.found;
}

HWND WaitForWindow(DWORD processId, const char* className, const char* title, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindProcessWindow(processId, className, title)) != nullptr; },
              timeoutMs);
    return found;
}

HWND WaitForHiddenWindow(DWORD processId, DWORD timeoutMs) {
    return WaitForWindow(processId, program_facts::HiddenWindowClass, nullptr, timeoutMs);
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
    // Only once shown: the caption and text are set while the box initialises.
    HWND found = nullptr;
    WaitUntil(
        [&] {
            // This class is shared by dialogs in general, so the text control's id tells a message
            // box from another dialog.
            found = FindProcessWindow(processId, "#32770", nullptr);
            return found != nullptr && IsWindowVisible(found) &&
                   GetDlgItem(found, MessageBoxTextId) != nullptr;
        },
        timeoutMs);
    // After a timeout, found may still hold a dialog that is not visible; it must not pass for a
    // box.
    return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

bool WaitForWindowGone(HWND window, DWORD timeoutMs) {
    return WaitUntil([&] { return !IsWindow(window); }, timeoutMs);
}

bool ReadMessageBox(HWND box, MessageBoxContents* contents) {
    HWND text = GetDlgItem(box, MessageBoxTextId);
    if (text == nullptr)
        return false;
    contents->caption = WindowText(box);
    contents->text = WindowText(text);
    // CollectButton only appends, so a struct used for an earlier box would keep that box's
    // buttons.
    contents->buttons.clear();
    EnumChildWindows(box, CollectButton, (LPARAM)&contents->buttons);
    HWND icon = GetDlgItem(box, MessageBoxIconId);
    contents->iconShown = icon != nullptr && IsWindowVisible(icon);
    return true;
}

bool DismissMessageBox(HWND box, int buttonId, DWORD timeoutMs) {
    HWND button = GetDlgItem(box, buttonId);
    if (button == nullptr)
        return false;
    // Posting returns without waiting for the box's process to handle the click; the wait below
    // then decides the result.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), (LPARAM)button);
    return WaitForWindowGone(box, timeoutMs);
}

} // namespace support
