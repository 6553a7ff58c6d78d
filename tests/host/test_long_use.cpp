// Long use on the stand-in, which counts every object the program makes and destroys
// (fake::LiveObjects), where Wine counts no GDI or USER objects: one run of the real message
// loop with thousands of tray clicks and polls, new notification areas, and the settings
// dialog opened, used and closed many times. After every message the program holds exactly
// what it held once started; at its end only what lasts until the process ends.
#include "app/app.h"
#include "common/state.h"
#include "dialog_support.h"
#include "driver_facts.h"
#include "fake.h"
#include "program_facts.h"
#include "resources/resource_ids.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Objects = std::map<std::string, int>;

// Each round clicks every state of the band once and polls; some open the dialog or announce a
// new notification area.
const int RoundsPerDialog = 10;
const int RoundsPerTaskbar = 50;

std::string Describe(const Objects& objects) {
    std::ostringstream text;
    for (const auto& [kind, count] : objects)
        text << kind << ": " << count << "; ";
    return text.str();
}

// A machine the program starts on: the driver's keys and its file, no start-with-Windows entry.
void BuildMachine(int family, long generation) {
    fake::Reset();
    if (family == driver_facts::Win9x) {
        fake::SetVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10);
        for (driver_facts::Api api : {driver_facts::Api::Direct3D, driver_facts::Api::OpenGL})
            fake::AddKey(driver_facts::InstanceKeyPath(1, api));
    } else {
        fake::SetVersion(VER_PLATFORM_WIN32_NT, family == driver_facts::Nt4 ? 4 : 5, 0);
        fake::SetString(driver_facts::ServiceKeyPath("nv4", 0), "Device Description",
                        "NVIDIA GeForce4 Ti 4600");
    }
    fake::SetFileVersion(driver_facts::DriverFileIn(fake::StartSystemDirectory, family),
                         driver_facts::FirstFourthOf(generation));
}

// The band's clicks: each state's message, as the shell sends it for a press of the left button.
std::vector<UINT> Clicks(int family, long generation) {
    using namespace program_facts;
    if (generation >= driver_facts::FirstModeGeneration)
        return {ModeStates[0].message, ModeStates[1].message, ModeStates[2].message,
                ModeStates[3].message};
    if (family == driver_facts::Nt4)
        return {OglOff.message, OglOn.message};
    return {D3DOff.message, OglOff.message, D3DOn.message, OglOn.message};
}

// One opening of the dialog, as the dialog manager runs it: every command but the quit, then
// the dialog loses activation. The last opening asks to quit and is answered Yes.
INT_PTR RunDialog(long generation, DLGPROC proc, bool quit, const Objects& started,
                  std::string* fault) {
    std::vector<int> controls = dialog_test::TemplateControls(dialog_test::TemplateFor(generation));
    HWND dialog = fake::MakeDialog(controls, dialog_test::DialogFrame);
    proc(dialog, WM_INITDIALOG, 0, 0);
    for (int id : controls) {
        if (id == IDC_AUTOSTART)
            fake::DialogControls(dialog)[id].check ^= BST_CHECKED;
        if (id != IDC_REMOVE)
            proc(dialog, WM_COMMAND, (WPARAM)id, 0);
    }
    Objects open = started;
    open["dialog"]++;
    if (fault->empty() && fake::LiveObjects() != open)
        *fault = "while the dialog is open: " + Describe(fake::LiveObjects());
    if (quit) {
        fake::QueueMessageBoxAnswer(IDYES);
        proc(dialog, WM_COMMAND, IDC_REMOVE, 0);
    }
    proc(dialog, WM_ACTIVATE, WA_INACTIVE, 0);
    return 0;
}

struct Platform {
    int family;
    long generation;
    int rounds;
};
void PrintTo(const Platform& platform, std::ostream* out) {
    *out << driver_facts::FamilyName(platform.family) << " gen " << platform.generation;
}

class LongUse : public testing::TestWithParam<Platform> {};

TEST_P(LongUse, EveryObjectMadeIsDestroyedAgain) {
    const Platform& platform = GetParam();
    BuildMachine(platform.family, platform.generation);
    HWND window = fake::HiddenWindowHandle();
    // The number the program registers for it, which the stand-in hands out again.
    UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    std::vector<UINT> clicks = Clicks(platform.family, platform.generation);
    int dialogs = 0;
    for (int round = 1; round <= platform.rounds; round++) {
        for (UINT click : clicks)
            fake::QueueMessage(window, click, 0, WM_LBUTTONDOWN);
        fake::QueueMessage(window, WM_TIMER, POLL_TIMER_ID);
        if (round % RoundsPerTaskbar == 0)
            fake::QueueMessage(window, taskbarCreated);
        // The last message of all opens the dialog whose quit ends the loop.
        if (round % RoundsPerDialog == 0) {
            fake::QueueMessage(window, clicks[0], 0, WM_RBUTTONDOWN);
            dialogs++;
        }
    }

    // What the program holds once started: the first GetMessageA comes after start-up, each
    // later one after a message was handled in full.
    Objects started;
    std::string fault;
    int messages = 0;
    fake::OnPlatformCall([&](const std::string& function) {
        if (function != "GetMessageA")
            return;
        if (messages++ == 0)
            started = fake::LiveObjects();
        else if (fault.empty() && fake::LiveObjects() != started)
            fault = "after message " + std::to_string(messages - 1) + ": " +
                    Describe(fake::LiveObjects());
    });
    int opened = 0;
    fake::OnDialogBox([&](LPCSTR, DLGPROC proc) {
        return RunDialog(platform.generation, proc, ++opened == dialogs, started, &fault);
    });

    EXPECT_EQ(RunVelkari((HINSTANCE)0x400000), 0);
    EXPECT_EQ(opened, dialogs);
    EXPECT_EQ(fake::QueuedMessageCount(), 0u) << "the quit came before the last message";
    int icons = platform.generation >= driver_facts::FirstModeGeneration ||
                        platform.family == driver_facts::Nt4
                    ? 1
                    : 2;
    Objects expectStarted = {
        {"window class", 1}, {"window", 1}, {"timer", 1}, {"tray icon", icons}};
    EXPECT_EQ(Describe(started), Describe(expectStarted));
    EXPECT_EQ(fault, "");
    // The process's end frees the window, its class and its timer.
    expectStarted.erase("tray icon");
    EXPECT_EQ(Describe(fake::LiveObjects()), Describe(expectStarted));
}

// Each family, band and dialog template once. A Win9x click tries 64 instances' keys, which
// costs the most here: it has fewer rounds, and the mode band is taken on NT.
const Platform Platforms[] = {{driver_facts::Win9x, 6, 200},
                              {driver_facts::Nt4, driver_facts::OldestGeneration, 400},
                              {driver_facts::Nt5, driver_facts::FirstModeGeneration, 400}};

INSTANTIATE_TEST_SUITE_P(Platforms, LongUse, testing::ValuesIn(Platforms),
                         [](const testing::TestParamInfo<Platform>& info) {
                             return driver_facts::FamilyName(info.param.family) + "_gen" +
                                    std::to_string(info.param.generation);
                         });

} // namespace
