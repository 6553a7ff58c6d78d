// Start-up on the stand-in: the platform family, the two refusals with their boxes, the
// start-with-Windows entry deleted after them, and a normal start and quit.
#include "app/app.h"
#include "common/state.h"
#include "driver_facts.h"
#include "fake.h"
#include "settings_support.h"
#include "program_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using program_facts::NoSettingsText;
using program_facts::RunKeyPath;
using program_facts::RunValueName;
using program_facts::WrongDriverText;
const std::string VideoKey = std::string(driver_facts::VideoRoot) + "\\{1}\\0000";
using settings_test::NtDriverPath;
const HINSTANCE Instance = (HINSTANCE)0x400000;
const LONG NotDetermined = -777;
using driver_facts::NewestGeneration;
using driver_facts::OldestGeneration;
// A driver file of the newest generation.
const DWORD NewestFourth = driver_facts::FirstFourthOf(NewestGeneration);

std::string ClassKey(int instance, const char* api) {
    return driver_facts::InstanceKeyPath(instance, std::string(api) == "Direct3D"
                                                       ? driver_facts::Api::Direct3D
                                                       : driver_facts::Api::OpenGL);
}

TEST(DetectOsFamily, FromThePlatformIdAndMajorVersion) {
    const struct {
        DWORD platform, major;
        int family;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, Win9x},
        {VER_PLATFORM_WIN32s, 3, Win9x},
        {7, 6, Win9x},
        {VER_PLATFORM_WIN32_NT, 3, Nt4},
        {VER_PLATFORM_WIN32_NT, 4, Nt4},
        {VER_PLATFORM_WIN32_NT, 5, Nt5},
        {VER_PLATFORM_WIN32_NT, 10, Nt5},
        {VER_PLATFORM_WIN32_NT, 0x80000000u, Nt5},
        // Each number at the extremes of its type: only platform id 2 is NT, and the major
        // version is compared unsigned.
        {VER_PLATFORM_WIN32_NT, 0, Nt4},
        {VER_PLATFORM_WIN32_NT, 1, Nt4},
        {VER_PLATFORM_WIN32_NT, 0x7FFFFFFFu, Nt5},
        {VER_PLATFORM_WIN32_NT, 0xFFFFFFFFu, Nt5},
        {0, 5, Win9x},
        {3, 5, Win9x},
        {0x7FFFFFFFu, 5, Win9x},
        {0x80000000u, 5, Win9x},
        {0x80000002u, 5, Win9x},
        {0x00010002u, 5, Win9x},
        {0xFFFFFFFFu, 5, Win9x},
        {0xFFFFFFFEu, 0xFFFFFFFFu, Win9x},
        {VER_PLATFORM_WIN32_WINDOWS, 0, Win9x},
        {VER_PLATFORM_WIN32_WINDOWS, 0xFFFFFFFFu, Win9x},
    };
    for (const auto& c : cases) {
        // The minor version and build decide nothing, whatever their size.
        for (DWORD other : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
            fake::Reset();
            fake::SetVersion(c.platform, c.major, other, other);
            OsFamily = -1;
            DetectOsFamily();
            EXPECT_EQ(OsFamily, c.family) << c.platform << "." << c.major << "." << other;
        }
    }
}

TEST(DetectOsFamily, AFailedQueryLeavesWin9x) {
    fake::Reset();
    fake::SetVersion(VER_PLATFORM_WIN32_NT, 5);
    fake::FailCall("GetVersionExA", ERROR_INVALID_PARAMETER);
    OsFamily = Nt5;
    DetectOsFamily();
    EXPECT_EQ(OsFamily, Win9x);
}

class Startup : public testing::Test {
  protected:
    void SetUp() override {
        fake::Reset();
        fake::AddKey(RunKeyPath);
        fake::SetString(RunKeyPath, RunValueName, "C:\\Velkari\\Velkari.exe");
        // What an earlier case left must not pass for what start-up sets.
        DriverGeneration = NotDetermined;
        moduleInstance = nullptr;
        hiddenWindow = (HWND)0xDEAD;
        OsFamily = -1;
        std::strcpy(Direct3DKeyPath, "stale");
        std::strcpy(OpenGLKeyPath, "stale");
    }
    void TearDown() override {
        EXPECT_EQ(fake::OpenKeyCount(), 0);
        EXPECT_EQ(fake::CreatedKeyCount(), 0);
        EXPECT_EQ(fake::OpenHeapBlocks(), 0);
    }
    void UseWin9x() { fake::SetVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10); }
    void UseNt(const std::string& driverFile, DWORD fourthVersionNumber) {
        fake::SetVersion(VER_PLATFORM_WIN32_NT, 5, 1);
        fake::AddKey(VideoKey);
        fake::SetFileVersion(driverFile, 0x000A0000 | fourthVersionNumber);
    }
    bool RunValuePresent() { return fake::GetValue(RunKeyPath, RunValueName).has_value(); }
    // The refusal as a user meets it: one box, no owner, the text, the caption and the style.
    void ExpectRefusal(int exitCode, const char* text) {
        EXPECT_EQ(exitCode, -1);
        std::vector<fake::UserCall> boxes = fake::UserCalls("MessageBoxA");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].hwnd, nullptr);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, "Velkari");
        EXPECT_EQ(boxes[0].style, (UINT)(MB_OK | MB_ICONERROR));
        EXPECT_FALSE(RunValuePresent()) << "the start-with-Windows entry survived";
        EXPECT_TRUE(fake::UserCalls("SetTimer").empty());
        EXPECT_TRUE(fake::TrayIconsPresent().empty());
        EXPECT_TRUE(fake::UserCalls("GetMessageA").empty());
    }
};

TEST_F(Startup, NoSettingsKeysRefuseWithoutDeterminingTheGeneration) {
    const struct {
        const char* name;
        bool direct3D, openGL;
    } cases[] = {
        {"neither", false, false}, {"Direct3D only", true, false}, {"OpenGL only", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        UseWin9x();
        if (c.direct3D)
            fake::AddKey(ClassKey(1, "Direct3D"));
        if (c.openGL)
            fake::AddKey(ClassKey(1, "OpenGL"));
        fake::SetFileVersion(
            driver_facts::DriverFileIn(fake::StartSystemDirectory, driver_facts::Win9x),
            NewestFourth);
        // The entry is deleted once the box has been closed, not before.
        bool presentWhileBoxUp = false;
        fake::OnMessageBox([&] { presentWhileBoxUp = RunValuePresent(); });
        int exitCode = RunVelkari(Instance);
        ExpectRefusal(exitCode, NoSettingsText);
        EXPECT_TRUE(presentWhileBoxUp);
        EXPECT_EQ(DriverGeneration, NotDetermined);
        EXPECT_EQ(moduleInstance, Instance);
        EXPECT_EQ(hiddenWindow, fake::HiddenWindowHandle());
        EXPECT_EQ(OsFamily, Win9x);
    }
}

TEST_F(Startup, GenerationBelowFiveRefuses) {
    for (DWORD fourth : {0u, 100u, 499u}) {
        SCOPED_TRACE(fourth);
        SetUp();
        UseNt(NtDriverPath, fourth);
        int exitCode = RunVelkari(Instance);
        ExpectRefusal(exitCode, WrongDriverText);
        EXPECT_EQ(DriverGeneration, (LONG)(fourth / 100)); // stored, then tested
    }
}

// The threshold of 5 with the version's other half at the extremes of its type.
TEST_F(Startup, GenerationThresholdWhateverTheVersionsHighWord) {
    const struct {
        DWORD fileVersionLS;
        LONG generation;
    } cases[] = {{0x80000000, 0},
                 {0xFFFF01F3, 4},
                 {0x800001F4, 5},
                 {0xFFFF01F4, 5},
                 {0x7FFFFFFF, NewestGeneration},
                 {0xFFFFFFFF, NewestGeneration}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fileVersionLS);
        SetUp();
        fake::SetVersion(VER_PLATFORM_WIN32_NT, 5, 1);
        fake::AddKey(VideoKey);
        fake::SetFileVersion(NtDriverPath, c.fileVersionLS);
        int exitCode = RunVelkari(Instance);
        EXPECT_EQ(DriverGeneration, c.generation);
        if (c.generation < OldestGeneration) {
            ExpectRefusal(exitCode, WrongDriverText);
        } else {
            EXPECT_EQ(exitCode, 0);
            EXPECT_TRUE(fake::UserCalls("MessageBoxA").empty());
            EXPECT_EQ(fake::UserCalls("SetTimer").size(), 1u);
        }
    }
}

TEST_F(Startup, RefusalWithoutARunValueGoesUnnoticed) {
    fake::RemoveKey(RunKeyPath);
    fake::AddKey(RunKeyPath);
    UseNt(NtDriverPath, 400);
    EXPECT_EQ(RunVelkari(Instance), -1);
    EXPECT_EQ(fake::UserCalls("MessageBoxA").size(), 1u);

    SetUp();
    fake::RemoveKey(RunKeyPath); // no Run key at all
    UseNt(NtDriverPath, 400);
    EXPECT_EQ(RunVelkari(Instance), -1);
}

TEST_F(Startup, GenerationFiveAndAnUnreadableVersionStart) {
    const struct {
        const char* name;
        std::optional<DWORD> version; // nullopt: no version resource
        LONG generation;
    } cases[] = {{"the oldest generation",
                  0x000A0000 | driver_facts::FirstFourthOf(OldestGeneration), OldestGeneration},
                 {"the newest generation", 0x000A0000 | NewestFourth, NewestGeneration},
                 {"no version resource", std::nullopt, driver_facts::UnreadableGeneration}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fake::SetVersion(VER_PLATFORM_WIN32_NT, 5, 1);
        fake::AddKey(VideoKey);
        fake::SetFileVersion(NtDriverPath, c.version);
        int exitCode = RunVelkari(Instance);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(DriverGeneration, c.generation);
        EXPECT_EQ(OsFamily, Nt5);
        EXPECT_EQ(Direct3DKeyPath, VideoKey);
        EXPECT_EQ(OpenGLKeyPath, VideoKey);
        EXPECT_TRUE(fake::UserCalls("MessageBoxA").empty());
        EXPECT_TRUE(RunValuePresent());
        std::vector<fake::UserCall> timers = fake::UserCalls("SetTimer");
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(timers[0].hwnd, fake::HiddenWindowHandle());
        EXPECT_EQ(timers[0].wParam, (WPARAM)1);
        EXPECT_EQ(timers[0].lParam, (LPARAM)60000);
    }
}

TEST_F(Startup, HiddenWindowAsTheDataModelHasIt) {
    UseNt(NtDriverPath, NewestFourth);
    RunVelkari(Instance);
    std::vector<fake::UserCall> classes = fake::UserCalls("RegisterClassA");
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].text, program_facts::HiddenWindowClass);
    EXPECT_EQ(classes[0].style, 0u);
    // The class's every field as RegisterClassA was given it: the program's module, the
    // procedure of the tray's events, and nothing a window that is never shown would draw.
    std::vector<fake::RegisteredClass> registered = fake::RegisteredClasses();
    ASSERT_EQ(registered.size(), 1u);
    const WNDCLASSA& fields = registered[0].fields;
    const struct {
        const char* field;
        uintptr_t given, wanted;
    } fieldCases[] = {
        {"style", fields.style, 0},
        {"lpfnWndProc", (uintptr_t)fields.lpfnWndProc, (uintptr_t)HiddenWindowProc},
        {"cbClsExtra", (uintptr_t)fields.cbClsExtra, 0},
        {"cbWndExtra", (uintptr_t)fields.cbWndExtra, 0},
        {"hInstance", (uintptr_t)fields.hInstance, (uintptr_t)Instance},
        {"hIcon", (uintptr_t)fields.hIcon, 0},
        {"hCursor", (uintptr_t)fields.hCursor, 0},
        {"hbrBackground", (uintptr_t)fields.hbrBackground, 0},
        {"lpszMenuName", (uintptr_t)fields.lpszMenuName, 0},
    };
    for (const auto& c : fieldCases)
        EXPECT_EQ(c.given, c.wanted) << c.field;
    EXPECT_STREQ(fields.lpszClassName, program_facts::HiddenWindowClass);
    std::vector<fake::UserCall> windows = fake::UserCalls("CreateWindowExA");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].instance, Instance);
    EXPECT_EQ(windows[0].caption, program_facts::HiddenWindowClass);
    EXPECT_EQ(windows[0].text, program_facts::HiddenWindowTitle);
    EXPECT_EQ(windows[0].style, (UINT)WS_POPUP);
    EXPECT_EQ(windows[0].wParam, (WPARAM)0);
    EXPECT_EQ(windows[0].hwnd, nullptr);
    EXPECT_EQ(windows[0].x, 0);
    EXPECT_EQ(windows[0].y, 0);
    EXPECT_EQ(windows[0].cx, 8);
    EXPECT_EQ(windows[0].cy, 8);
}

// The quit code is the wParam of the WM_QUIT that ended the loop; WM_DESTROY posts 0.
TEST_F(Startup, DestroyingTheHiddenWindowEndsWithZero) {
    UseNt(NtDriverPath, NewestFourth);
    fake::QueueMessage(fake::HiddenWindowHandle(), WM_DESTROY);
    EXPECT_EQ(RunVelkari(Instance), 0);
    std::vector<fake::UserCall> quits = fake::UserCalls("PostQuitMessage");
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_EQ(quits[0].wParam, (WPARAM)0);
    EXPECT_TRUE(fake::TrayIconsPresent().empty()) << "an icon was left in the tray";
}

// A notification area made after start-up (the shell restarted, or was not there yet) says so
// with the shell's "TaskbarCreated" message; the running program then adds its icons again.
TEST_F(Startup, ANewNotificationAreaGetsTheIconsAgain) {
    UseNt(NtDriverPath, NewestFourth);
    // The shell registers the message by name to broadcast it, and so learns its number.
    UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    fake::ClearUserCalls();
    fake::QueueMessage(fake::HiddenWindowHandle(), taskbarCreated);
    EXPECT_EQ(RunVelkari(Instance), 0);
    std::vector<fake::UserCall> registered = fake::UserCalls("RegisterWindowMessageA");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].text, "TaskbarCreated");
    int adds = 0;
    for (const fake::TrayCall& call : fake::TrayCalls())
        adds += call.action == NIM_ADD;
    EXPECT_EQ(adds, 2) << "the mode icon, at start-up and for the new notification area";
}

// Run elevated on Windows Vista and later, the program is sent no "TaskbarCreated" by the shell
// unless its message filter lets the message through. Wine's user32 has both filter functions
// but no filter behind them (they only answer success), so what they let through cannot be seen
// under Wine; which call start-up makes, and that it runs on whatever the answer, is checked
// here.
TEST_F(Startup, TaskbarCreatedIsLetThroughTheMessageFilter) {
    const WPARAM FilterAllow = 1; // MSGFLT_ALLOW, for the per-window call
    const WPARAM FilterAdd = 1;   // MSGFLT_ADD, for the process-wide one
    const std::string PerWindow = "ChangeWindowMessageFilterEx";
    const std::string ProcessWide = "ChangeWindowMessageFilter";
    const struct {
        bool processWide, perWindow; // what user32 has
        std::string fault;           // a call of the program's made to fail
        std::string call;            // the filter call made, or none
    } cases[] = {
        {true, true, "", PerWindow}, // Windows 7 on: for the hidden window alone
        {false, true, "", PerWindow},
        {true, false, "", ProcessWide}, // Windows Vista
        {false, false, "", ""},         // Windows 95 to XP
        // A refusal is ignored, with no second try the other way.
        {true, true, PerWindow, PerWindow},
        {true, false, ProcessWide, ProcessWide},
        {true, true, "GetModuleHandleA", ""},
        {true, true, "RegisterWindowMessageA", ""}, // no message to let through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("user32 with" + std::string(c.processWide ? " the process-wide" : "") +
                     (c.perWindow ? " the per-window" : "") + " filter; failing: " + c.fault);
        SetUp();
        UseNt(NtDriverPath, NewestFourth);
        fake::SetMessageFilters(c.processWide, c.perWindow);
        // The shell's number for the message, learnt first; the program's registration is the
        // second call.
        UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
        if (!c.fault.empty())
            fake::FailCall(c.fault, ERROR_ACCESS_DENIED,
                           c.fault == "RegisterWindowMessageA" ? 2 : 0);
        fake::ClearUserCalls();
        fake::QueueMessage(fake::HiddenWindowHandle(), taskbarCreated);

        EXPECT_EQ(RunVelkari(Instance), 0);

        std::vector<std::string> order;
        for (const fake::UserCall& call : fake::UserCalls())
            if (call.function == "RegisterWindowMessageA" || call.function == PerWindow ||
                call.function == ProcessWide || call.function == "GetMessageA")
                order.push_back(call.function);
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[0], "RegisterWindowMessageA");
        std::vector<std::string> filterCalls(order.begin() + 1,
                                             std::find(order.begin(), order.end(), "GetMessageA"));
        EXPECT_EQ(filterCalls,
                  c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
            << "made after the registration, before the message loop, once";
        if (c.call == PerWindow) {
            fake::UserCall call = fake::UserCalls(PerWindow)[0];
            EXPECT_EQ(call.hwnd, fake::HiddenWindowHandle());
            EXPECT_EQ(call.message, taskbarCreated);
            EXPECT_EQ(call.wParam, FilterAllow);
            EXPECT_EQ(call.lParam, 0) << "no status record asked for";
        } else if (c.call == ProcessWide) {
            fake::UserCall call = fake::UserCalls(ProcessWide)[0];
            EXPECT_EQ(call.message, taskbarCreated);
            EXPECT_EQ(call.wParam, FilterAdd);
        }
        // The program ran on: the message, when registered, brought the icon back.
        int adds = 0;
        for (const fake::TrayCall& call : fake::TrayCalls())
            adds += call.action == NIM_ADD;
        EXPECT_EQ(adds, c.fault == "RegisterWindowMessageA" ? 1 : 2);
        EXPECT_EQ(fake::UserCalls("SetTimer").size(), 1u);
        EXPECT_TRUE(fake::TrayIconsPresent().empty());
    }
}

// Without its window the program could show no icon and never be told to quit, so it ends
// at once; it says nothing, since only the two refusals are reported.
TEST_F(Startup, WithoutAHiddenWindowItEndsAtOnce) {
    for (const char* fault : {"RegisterClassA", "CreateWindowExA"}) {
        SCOPED_TRACE(fault);
        SetUp();
        UseNt(NtDriverPath, NewestFourth);
        fake::FailCall(fault, ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(RunVelkari(Instance), -1);
        EXPECT_TRUE(fake::UserCalls("GetMessageA").empty());
        EXPECT_TRUE(fake::TrayIconsPresent().empty());
        EXPECT_TRUE(RunValuePresent());
    }
}

} // namespace
