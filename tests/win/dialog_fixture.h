// The settings dialog of the real program under Wine: the fixture its tests share. It lays
// out the simulated driver, starts Velkari.exe, opens the dialog with a right-button tray
// callback on the hidden window, clicks its controls and reads back the registry.
#pragma once
#include "dialog/settings_dialog.h"
#include "driver_facts.h"
#include "program_facts.h"
#include "resources/resource_ids.h"
#include "simdriver.h"
#include "support/start_fixture.h"
#include "support/support.h"
#include "support/tray_view.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Window rectangles compared and printed whole (found by argument lookup, so in the global
// namespace of RECT).
inline bool operator==(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}
inline void PrintTo(const RECT& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom
         << ")";
}

namespace dialog_test {

using program_facts::KeepQuestion;
using program_facts::QuitQuestion;
const std::vector<int> ModeIcons = {IDI_MODE_NONE, IDI_MODE_2X, IDI_MODE_4X, IDI_MODE_QUINCUNX};
const DWORD ClickTimeoutMs = 10000;

inline RECT Frame(HWND window) {
    RECT frame = {};
    GetWindowRect(window, &frame);
    return frame;
}

// Moves the mouse and waits until the system reports it there.
inline bool PlaceCursor(int x, int y) {
    return SetCursorPos(x, y) && support::WaitUntil([&] {
               POINT cursor;
               return GetCursorPos(&cursor) && cursor.x == x && cursor.y == y;
           });
}

inline std::string Lower(std::string text) {
    for (char& c : text)
        c = (char)tolower((unsigned char)c);
    return text;
}

// Every settings dialog of the process, shown or hidden (it has no caption; its boxes have one).
inline BOOL CALLBACK CollectSettingsDialog(HWND window, LPARAM parameter) {
    auto* search = (std::pair<DWORD, std::vector<HWND>>*)parameter;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->first && support::WindowClass(window) == "#32770" &&
        support::WindowText(window).empty())
        search->second.push_back(window);
    return TRUE;
}
inline std::vector<HWND> SettingsDialogsOf(DWORD processId) {
    std::pair<DWORD, std::vector<HWND>> search = {processId, {}};
    EnumWindows(CollectSettingsDialog, (LPARAM)&search);
    return search.second;
}

class SettingsDialog : public support::ProgramFixture {
  protected:
    simdriver::Layout layout;
    driver_facts::Names names; // the driver's, for the layout Start made

    void SetUp() override {
        ProgramFixture::SetUp();
        // Away from the top-left corner, where Wine shows the tray icons.
        SetCursorPos(600, 500);
    }

    // Ends the program as a closed window does, so that it takes its icons out of the tray.
    void Stop() { Quit(nullptr, 5000); }

    // Lays out the driver for this Windows version and fourth version number and notes its value
    // names; Launch starts the program.
    void Start(const char* windowsVersion, WORD fourth) {
        ASSERT_TRUE(simdriver::LayoutFor(windowsVersion, fourth, &layout));
        names = driver_facts::NamesFor(
            layout.kind == simdriver::DriverKind::Nt ? driver_facts::Nt5 : driver_facts::Win9x,
            driver_facts::GenerationOfRelease(fourth / 100));
        std::string error;
        ASSERT_TRUE(simdriver::Install(layout, &error)) << error;
    }

    // A right click on an icon in this state; the dialog has no caption.
    HWND OpenDialog(const program_facts::TrayState& icon) {
        PostMessageA(hidden, icon.message, icon.id, WM_RBUTTONDOWN);
        HWND dialog = nullptr;
        support::WaitUntil([&] {
            dialog = support::FindProcessWindow(velkari.id(), "#32770", "");
            return dialog != nullptr && IsWindowVisible(dialog);
        });
        return dialog;
    }
    // A message box of the program, once it shows with its buttons.
    HWND MessageBoxOfProgram() {
        HWND box = nullptr;
        support::MessageBoxContents contents;
        support::WaitUntil([&] {
            box = support::FindProcessWindow(velkari.id(), "#32770", "Velkari");
            return box != nullptr && IsWindowVisible(box) &&
                   support::ReadMessageBox(box, &contents) && !contents.buttons.empty();
        });
        return box;
    }
    // The dialog ends as soon as its box (or a second dialog) takes the activation: it hides at
    // once, and is destroyed when its procedure has finished the command in hand, after the
    // box is answered. A dialog only hidden has not ended.
    static bool WaitForDialogHidden(HWND dialog) {
        return support::WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
    }
    static bool WaitForDialogEnded(HWND dialog) { return support::WaitForWindowGone(dialog); }

    // A click whose handler opens no box: done when the call returns.
    bool Click(HWND dialog, int id) {
        HWND control = GetDlgItem(dialog, id);
        DWORD_PTR result = 0;
        return control != nullptr && SendMessageTimeoutA(control, BM_CLICK, 0, 0, SMTO_NORMAL,
                                                         ClickTimeoutMs, &result) != 0;
    }
    // A click whose handler opens a box: it returns only once the box is answered.
    bool PostClick(HWND dialog, int id) {
        HWND control = GetDlgItem(dialog, id);
        return control != nullptr && PostMessageA(control, BM_CLICK, 0, 0);
    }
    static bool IsChecked(HWND dialog, int id) {
        return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    // A driver value as a number, or -1 when absent or not 4 bytes long.
    long long Driver(const std::string& name, DWORD expectedType) {
        std::optional<support::RegistryValue> value =
            support::ReadValue(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(layout), name);
        if (!value)
            value = support::ReadValue(HKEY_LOCAL_MACHINE, simdriver::OpenGLKeyPath(layout), name);
        if (!value)
            return -1;
        EXPECT_EQ(value->type, expectedType) << name;
        std::optional<DWORD> number = support::NumberOf(*value);
        return number ? (long long)*number : -1;
    }
    void SetDriver(bool direct3D, const std::string& name, DWORD number) {
        std::string path =
            direct3D ? simdriver::Direct3DKeyPath(layout) : simdriver::OpenGLKeyPath(layout);
        ASSERT_TRUE(
            simdriver::SetDword(HKEY_LOCAL_MACHINE, path, name, number,
                                layout.kind == simdriver::DriverKind::Nt ? REG_BINARY : REG_DWORD));
    }

    bool AutostartEntry() {
        return support::ValueExists(HKEY_LOCAL_MACHINE, support::RunKeyPath, support::RunValueName);
    }
    void CreateAutostartEntry() {
        ASSERT_TRUE(simdriver::SetString(HKEY_LOCAL_MACHINE, support::RunKeyPath,
                                         support::RunValueName,
                                         support::BesideTests("Velkari.exe")));
    }

    // Until the tray shows exactly these of the mode icons; a tray that cannot be read fails.
    static testing::AssertionResult WaitForModeIcons(const std::vector<int>& wanted) {
        std::string failure;
        if (support::WaitForTrayIcons(support::BesideTests("Velkari.exe"), ModeIcons, wanted,
                                      support::TrayTimeoutMs, &failure))
            return testing::AssertionSuccess();
        if (!failure.empty())
            return testing::AssertionFailure() << "the tray could not be read: " << failure;
        return testing::AssertionFailure() << "the tray shows other icons";
    }
    static testing::AssertionResult WaitForModeIcon(int iconId) {
        return WaitForModeIcons({iconId});
    }

    // Another window of this test takes the activation; true once the dialog is gone.
    static bool ActivateAnotherWindow(HWND dialog) {
        HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 10, 300, 100, 50,
                                     nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (other == nullptr)
            return false;
        // The dialog may still be on its way to the foreground when the other window takes it,
        // and then ends up in front of it: take the foreground again until the dialog is gone.
        bool gone = support::WaitUntil([&] {
            if (!IsWindow(dialog))
                return true;
            if (GetForegroundWindow() != other)
                SetForegroundWindow(other);
            return false;
        });
        DestroyWindow(other);
        return gone;
    }

    // The program goes on: its hidden window answers.
    bool StillRunning() {
        DWORD_PTR result = 0;
        return velkari.IsRunning() &&
               SendMessageTimeoutA(hidden, WM_NULL, 0, 0, SMTO_NORMAL, ClickTimeoutMs, &result);
    }
};

} // namespace dialog_test
