#include "app/app.h"
#include "settings/settings_store.h"
#include "tray/tray_icons.h"
#include "tray_support.h"

#include <algorithm>

using namespace tray_test;
using program_facts::D3DOff;
using program_facts::D3DOn;
using program_facts::ModeStates;
using program_facts::OglOff;
using program_facts::OglOn;
using settings_test::D3DKey;
using settings_test::ExpectKeysTidy;
using settings_test::FamilyName;
using settings_test::Gen23SwitchOff;
using settings_test::Gen23SwitchOn;
using settings_test::NamesFor;
using settings_test::OglKey;

namespace {

const LPARAM MouseMessages[] = {
    WM_MOUSEMOVE, WM_LBUTTONDOWN,   WM_LBUTTONUP,   WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
    WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP,     WM_MBUTTONDBLCLK,
};

// The band's platform, the driver's values, icons shown for them and nothing recorded yet.
void Start(int os, LONG generation, DWORD d3dSwitch, DWORD oglSwitch, DWORD d3dQuality = 1) {
    DriverValues values = {d3dSwitch, oglSwitch, d3dQuality};
    StartTray(os, generation, values, values);
}

// Sends one message the way the platform delivers it and checks that it was passed on to
// DefWindowProcA unchanged, with its result returned.
void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    size_t before = fake::UserCalls("DefWindowProcA").size();
    LRESULT result = HiddenWindowProc(fake::HiddenWindowHandle(), message, wParam, lParam);
    EXPECT_EQ(result, fake::DefWindowProcResult);
    std::vector<fake::UserCall> passed = fake::UserCalls("DefWindowProcA");
    ASSERT_EQ(passed.size(), before + 1);
    EXPECT_EQ(passed.back().hwnd, fake::HiddenWindowHandle());
    EXPECT_EQ(passed.back().message, message);
    EXPECT_EQ(passed.back().wParam, wParam);
    EXPECT_EQ(passed.back().lParam, lParam);
}

// Driver values as they stand in the registry now, as a reading of the raw numbers.
std::optional<DWORD> Stored(const std::string& key, const std::string& name) {
    return fake::GetDword(key, name);
}

std::vector<std::string> ModifyLines() {
    std::vector<std::string> lines = TrayLines();
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("modify ", 0), 0u) << line;
    return lines;
}

std::vector<std::string> SwitchLines(int os, LONG d3d, LONG ogl) {
    std::vector<std::string> lines = {OglLine(NIM_MODIFY, ogl)};
    if (os != Nt4)
        lines.push_back(D3DLine(NIM_MODIFY, d3d));
    return lines;
}

bool Wrote() {
    return !fake::RegCalls("RegSetValueExA").empty();
}

// ---- Dispatch ----

// Only the two button-down mouse messages act; the icon id in wParam is not looked at.
TEST(HiddenWindowDispatch, TrayMessagesActOnlyOnButtonDown) {
    for (UINT message : TrayMessages()) {
        bool modeMessage = message >= ModeStates[0].message;
        for (LPARAM mouse : MouseMessages) {
            SCOPED_TRACE("message " + std::to_string(message) + " mouse " + std::to_string(mouse));
            if (modeMessage)
                Start(Nt5, 12, 4, 1, 3);
            else
                Start(Win9x, 5, 0, 1);
            Send(message, 77, mouse);
            bool left = mouse == WM_LBUTTONDOWN;
            EXPECT_EQ(Wrote(), left);
            EXPECT_EQ(fake::TrayCalls().empty(), !left);
            EXPECT_EQ(fake::UserCalls("DialogBoxParamA").size(), mouse == WM_RBUTTONDOWN ? 1u : 0u);
            EXPECT_TRUE(fake::UserCalls("SetTimer").empty());
            EXPECT_TRUE(fake::UserCalls("PostQuitMessage").empty());
            if (!left && mouse != WM_RBUTTONDOWN) {
                EXPECT_TRUE(fake::RegJournal().empty()) << "no registry access at all";
            }
            ExpectKeysTidy();
        }
    }
}

// The right click runs the settings dialog and nothing else; it returns before the message is
// passed on.
TEST(HiddenWindowDispatch, RightClickOpensTheSettingsDialog) {
    for (UINT message : TrayMessages()) {
        SCOPED_TRACE("tray message " + std::to_string(message));
        Start(Nt5, message >= ModeStates[0].message ? 21 : 6, 8, 1);
        Send(message, 0, WM_RBUTTONDOWN);
        ASSERT_EQ(fake::UserCalls("DialogBoxParamA").size(), 1u);
        std::vector<std::string> calls;
        for (const fake::UserCall& call : fake::UserCalls())
            if (call.function == "DialogBoxParamA" || call.function == "DefWindowProcA")
                calls.push_back(call.function);
        EXPECT_EQ(calls, (std::vector<std::string>{"DialogBoxParamA", "DefWindowProcA"}));
        EXPECT_FALSE(Wrote());
        EXPECT_TRUE(fake::TrayCalls().empty());
        ExpectKeysTidy();
    }
}

TEST(HiddenWindowDispatch, OtherMessagesOnlyReachDefWindowProc) {
    struct Case {
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {WM_TIMER, 0},
        {WM_TIMER, 2},
        {WM_TIMER, 0xFFFF},
        {WM_NULL, 0},
        {WM_CLOSE, 0},
        {D3DOff.message - 1, 1},
        {ModeStates[3].message + 1, 1},
        {WM_LBUTTONDOWN, 0},
        {WM_COMMAND, 1},
        {0xC123, POLL_TIMER_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The switch band with the registry changed since the icons were shown: a poll would
        // refresh them.
        Start(Win9x, 5, 8, 1);
        fake::SetDword(D3DKey(Win9x), NamesFor(Win9x, 5).d3dSwitch, 0);
        Send(c.message, c.wParam, WM_LBUTTONDOWN);
        EXPECT_TRUE(fake::RegJournal().empty());
        EXPECT_TRUE(fake::TrayCalls().empty());
        EXPECT_TRUE(fake::UserCalls("SetTimer").empty());
        EXPECT_TRUE(fake::UserCalls("PostQuitMessage").empty());
    }
}

TEST(HiddenWindowDispatch, DestroyPostsQuitAndIsNotPassedOn) {
    Start(Nt5, 12, 0, 0);
    EXPECT_EQ(HiddenWindowProc(fake::HiddenWindowHandle(), WM_DESTROY, 0, 0), 0);
    std::vector<fake::UserCall> quits = fake::UserCalls("PostQuitMessage");
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_EQ(quits[0].wParam, 0u);
    EXPECT_TRUE(fake::UserCalls("DefWindowProcA").empty());
    EXPECT_TRUE(fake::TrayCalls().empty());
}

// ---- The poll ----

void ExpectRearmed() {
    std::vector<fake::UserCall> timers = fake::UserCalls("SetTimer");
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].hwnd, fake::HiddenWindowHandle());
    EXPECT_EQ(timers[0].wParam, (WPARAM)1);
    EXPECT_EQ(timers[0].lParam, (LPARAM)60000);
    EXPECT_EQ(timers[0].style, 0u) << "no timer procedure";
    // Re-armed last, after any refresh.
    EXPECT_EQ(fake::UserCalls().back().function == "DefWindowProcA"
                  ? fake::UserCalls()[fake::UserCalls().size() - 2].function
                  : fake::UserCalls().back().function,
              "SetTimer");
}

void Poll() {
    Send(WM_TIMER, POLL_TIMER_ID, 0);
}

TEST(TrayPoll, SwitchBandComparesRawValues) {
    struct Case {
        int os;
        LONG generation;
        AaSwitches shown;
        DWORD d3d, ogl; // in the registry at the poll
        bool refresh;
    };
    const Case cases[] = {
        {Win9x, 5, {8, 1}, 0, 1, true},  {Nt5, 6, {8, 1}, 0, 1, true},
        {Nt4, 5, {8, 1}, 0, 1, true}, // Direct3D changes show nothing on Nt4, yet are recorded
        {Win9x, 5, {8, 1}, 8, 1, false}, {Nt5, 5, {0, 0}, 0, 0, false},
        {Win9x, 6, {1, 1}, 8, 1, true}, // one on number to another: the same pictures, refreshed
        {Nt5, 5, {8, 1}, 8, 5, true},    {Nt5, 5, {8, 0}, 8, 1, true},
        {Nt4, 6, {0, 1}, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FamilyName(c.os) + " shown " + std::to_string(c.shown.d3d) + "," +
                     std::to_string(c.shown.ogl) + " stored " + std::to_string(c.d3d) + "," +
                     std::to_string(c.ogl));
        // Shown as start-up drew it from the registry of then.
        StartTray(c.os, c.generation, {(DWORD)c.shown.d3d, (DWORD)c.shown.ogl, 1},
                  {c.d3d, c.ogl, 1});
        ASSERT_EQ(ShownState.d3d, c.shown.d3d);
        ASSERT_EQ(ShownState.ogl, c.shown.ogl);
        Poll();
        if (c.refresh)
            EXPECT_EQ(ModifyLines(), SwitchLines(c.os, (LONG)c.d3d, (LONG)c.ogl));
        else
            EXPECT_TRUE(fake::TrayCalls().empty());
        EXPECT_EQ(ShownState.d3d, (LONG)c.d3d);
        EXPECT_EQ(ShownState.ogl, (LONG)c.ogl);
        EXPECT_FALSE(Wrote());
        ExpectRearmed();
        ExpectKeysTidy();
    }
}

TEST(TrayPoll, ModeBandComparesTheModeWithBothHalves) {
    struct Case {
        int os;
        LONG generation;
        AaSwitches shown;
        DWORD d3dSwitch, quality; // in the registry at the poll (the quality as stored)
        LONG mode;                // what the poll reads
        bool refresh;
    };
    const Case cases[] = {
        {Nt5, 12, {2, 2}, 4, 3, 2, false},
        {Nt5, 12, {2, 2}, 4, 2, 3, true},
        {Win9x, 21, {3, 3}, 0, 2, 0, true},
        {Nt5, 12, {0, 1}, 0, 2, 0, true}, // mode 0 shown with the OpenGL switch recorded as on
        {Nt4, 23, {0, 0}, Gen23SwitchOn, 1, 1, true},
        {Nt4, 23, {0, 0}, Gen23SwitchOff, 1, 0, false},
        {Nt5, 12, {4, 1}, 4, 1, 1, true},   // what a mode click leaves recorded
        {Nt5, 21, {2, 3}, 4, 3, 2, true},   // only one half differs
        {Win9x, 12, {3, 2}, 4, 2, 3, true}, // ... the other half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FamilyName(c.os) + " gen " + std::to_string(c.generation) + " shown " +
                     std::to_string(c.shown.d3d) + "," + std::to_string(c.shown.ogl));
        Start(c.os, c.generation, c.d3dSwitch, 0, c.quality);
        ShownState = c.shown;
        Poll();
        if (c.refresh)
            EXPECT_EQ(ModifyLines(), std::vector<std::string>{ModeLine(NIM_MODIFY, c.mode)});
        else
            EXPECT_TRUE(fake::TrayCalls().empty());
        EXPECT_EQ(ShownState.d3d, c.mode);
        EXPECT_EQ(ShownState.ogl, c.refresh ? c.mode : c.shown.ogl);
        EXPECT_FALSE(Wrote());
        ExpectRearmed();
        ExpectKeysTidy();
    }
}

// A quality that is none of the four modes is recorded raw and shown as unknown, once.
TEST(TrayPoll, UnknownModeIsShownOnceAsUnknown) {
    for (DWORD quality : {7u, 0xFFFFFFFEu}) {
        SCOPED_TRACE("stored quality " + std::to_string(quality));
        Start(Nt5, 12, 4, 0, 3);
        ASSERT_EQ(ShownState.d3d, 2);
        SetDriverD3DQuality(Nt5, 12, quality);
        Poll();
        EXPECT_EQ(ModifyLines(), std::vector<std::string>{UnknownModeLine(NIM_MODIFY)});
        EXPECT_EQ(ShownState.d3d, (LONG)quality);
        EXPECT_EQ(ShownState.ogl, (LONG)quality);
        fake::ClearTrayCalls();
        Poll();
        EXPECT_TRUE(fake::TrayCalls().empty());
    }
}

// ---- The switch clicks ----

TEST(TraySwitchClick, SetsTheClickedSwitchAndWritesTheOtherBackAsRead) {
    struct Case {
        int os;
        LONG generation;
        UINT message;
        DWORD d3d, ogl;           // in the registry before the click
        DWORD wroteD3d, wroteOgl; // in the registry after
    };
    const Case cases[] = {
        {Win9x, 5, D3DOff.message, 0, 1, 8, 1},
        {Win9x, 5, D3DOff.message, 8, 0, 8, 0}, // already on elsewhere: written on again
        {Win9x, 5, D3DOn.message, 8, 1, 0, 1},
        {Nt5, 5, OglOff.message, 8, 0, 8, 1},
        {Nt5, 6, OglOn.message, 3, 1, 8, 0}, // the other, on as 3, normalised to 8
        {Nt5, 6, OglOn.message, 0, 5, 0, 0},
        {Nt4, 5, OglOff.message, 0, 0, 0, 1},
        {Nt4, 6, OglOn.message, 8, 1, 8, 0},
        {Nt4, 5, D3DOff.message, 0, 1, 8, 1}, // no such icon on Nt4, but the message still acts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FamilyName(c.os) + " message " + std::to_string(c.message) + " stored " +
                     std::to_string(c.d3d) + "," + std::to_string(c.ogl));
        Start(c.os, c.generation, c.d3d, c.ogl);
        Send(c.message, 0, WM_LBUTTONDOWN);
        settings_test::Names names = NamesFor(c.os, c.generation);
        EXPECT_EQ(Stored(D3DKey(c.os), names.d3dSwitch), c.wroteD3d);
        EXPECT_EQ(Stored(OglKey(c.os), names.oglSwitch), c.wroteOgl);
        // Shown: what the registry holds after the write; recorded: what was written.
        EXPECT_EQ(ModifyLines(), SwitchLines(c.os, (LONG)c.wroteD3d, (LONG)c.wroteOgl));
        EXPECT_EQ(ShownState.d3d, (LONG)c.wroteD3d);
        EXPECT_EQ(ShownState.ogl, (LONG)c.wroteOgl);
        EXPECT_TRUE(fake::UserCalls("SetTimer").empty());
        ExpectKeysTidy();
    }
}

// A write that does not take effect leaves the icons showing what the registry still holds.
TEST(TraySwitchClick, FailedWriteShowsTheUnchangedRegistry) {
    for (int os : settings_test::Families) {
        SCOPED_TRACE(FamilyName(os));
        Start(os, 5, 0, 0);
        fake::FailCall("RegSetValueExA", ERROR_ACCESS_DENIED);
        Send(OglOff.message, 0, WM_LBUTTONDOWN);
        EXPECT_EQ(ModifyLines(), SwitchLines(os, 0, 0));
        ExpectKeysTidy();
    }
}

// ---- The next mode ----

struct ModeClickCase {
    int os;
    LONG generation;
    DWORD d3dSwitch;
    DWORD quality; // the Direct3D quality as stored
    LONG next;
};

// The driver's numbers for a mode, as the settings store writes them from generation 12 on.
struct StoredMode {
    DWORD d3dSwitch, d3dQuality, oglMode;
};
StoredMode StoredFor(LONG generation, LONG mode) {
    return {driver_facts::D3DSwitchFor(generation, mode != 0),
            driver_facts::ModeRows[mode].d3dQuality, driver_facts::ModeRows[mode].oglMode};
}

TEST(TrayModeClick, StepsToTheNextModeFromTheRegistry) {
    const ModeClickCase cases[] = {
        {Nt5, 12, 0, 2, 1},             // switch off: mode 0, whatever the quality
        {Nt5, 12, 4, 1, 2},             // 2x
        {Win9x, 21, 4, 3, 3},           // 4x
        {Nt4, 23, Gen23SwitchOn, 2, 0}, // Quincunx wraps to none
        {Nt5, 21, 4, 7, 0},             // an unknown 7 also lands in 0..3
        {Nt5, 12, 4, 5, 2},             // ... and 5 steps on as 1 would
        {Win9x, 12, 4, 0xFFFFFFFE, 0},  // a negative mode starts again at none
        {Nt5, 23, Gen23SwitchOn, 0xFFFFFFFF, 0},
        {Nt5, 12, 4, 0x80000000, 0},
        {Nt5, 12, 4, 0x7FFFFFFF, 0}, // the largest: no overflow on the way
    };
    for (const ModeClickCase& c : cases) {
        SCOPED_TRACE(FamilyName(c.os) + " gen " + std::to_string(c.generation) + " quality " +
                     std::to_string((LONG)c.quality));
        Start(c.os, c.generation, c.d3dSwitch, 1, c.quality);
        // Which of the four mode icons was clicked does not matter.
        for (const program_facts::TrayState& state : ModeStates) {
            Start(c.os, c.generation, c.d3dSwitch, 1, c.quality);
            Send(state.message, 2, WM_LBUTTONDOWN);
            EXPECT_EQ(ModifyLines(), std::vector<std::string>{ModeLine(NIM_MODIFY, c.next)});
            settings_test::Names names = NamesFor(c.os, c.generation);
            StoredMode want = StoredFor(c.generation, c.next);
            EXPECT_EQ(Stored(D3DKey(c.os), names.d3dSwitch), want.d3dSwitch);
            EXPECT_EQ(Stored(D3DKey(c.os), names.d3dQuality), want.d3dQuality);
            EXPECT_EQ(Stored(OglKey(c.os), names.oglMode), want.oglMode);
            ExpectKeysTidy();
        }
    }
}

// The icon is refreshed with the next mode after both qualities are written and before the
// switches are, and not again afterwards.
TEST(TrayModeClick, RefreshesTheIconBeforeTheSwitchesAreWritten) {
    for (int os : settings_test::Families) {
        SCOPED_TRACE(FamilyName(os));
        Start(os, 21, 4, 0, 1);
        std::vector<std::string> order;
        fake::OnPlatformCall([&](const std::string& function) {
            if (function == "Shell_NotifyIconA")
                order.push_back("tray");
            if (function == "RegSetValueExA")
                order.push_back("set");
        });
        Send(ModeStates[1].message, 0, WM_LBUTTONDOWN);
        fake::OnPlatformCall(nullptr);
        std::vector<fake::RegCall> sets = fake::RegCalls("RegSetValueExA");
        auto tray = std::find(order.begin(), order.end(), "tray");
        ASSERT_NE(tray, order.end());
        EXPECT_EQ(std::count(order.begin(), order.end(), "tray"), 1);
        size_t setsBefore = (size_t)(tray - order.begin());
        settings_test::Names names = NamesFor(os, 21);
        // Both qualities before; after, only the switch and its companion.
        bool d3dQuality = false, oglMode = false;
        for (size_t i = 0; i < setsBefore; i++) {
            d3dQuality |= sets[i].name == names.d3dQuality;
            oglMode |= sets[i].name == names.oglMode;
        }
        EXPECT_TRUE(d3dQuality);
        EXPECT_TRUE(oglMode);
        ASSERT_GT(sets.size(), setsBefore);
        for (size_t i = setsBefore; i < sets.size(); i++)
            EXPECT_TRUE(sets[i].name == names.d3dSwitch || sets[i].name == names.d3dEnable)
                << sets[i].name;
    }
}

// The mode the driver's values stand for now, read from the stored numbers: none while the
// Direct3D switch is off, else the mode whose quality is stored; -1 for a quality of none.
LONG ModeAsStored(int os, LONG generation) {
    settings_test::Names names = NamesFor(os, generation);
    if (Stored(D3DKey(os), names.d3dSwitch).value_or(0) !=
        driver_facts::D3DSwitchFor(generation, true))
        return 0;
    std::optional<DWORD> quality = Stored(D3DKey(os), names.d3dQuality);
    for (LONG mode = 1; mode < 4; mode++)
        if (quality == driver_facts::ModeRows[mode].d3dQuality)
            return mode;
    return -1;
}

// A mode click whose writes do not all hold, at each of its steps in turn: a value refused, or
// the settings keys gone from that step on. When a quality's write fails, or the Direct3D
// switch read back is not the mode's, the icon then shows the mode the registry holds; else the
// click ends as a successful one does, with the icon shown once.
TEST(TrayModeClick, FailedWriteShowsTheModeTheRegistryHolds) {
    for (int os : settings_test::Families) {
        for (LONG generation : driver_facts::ModeGenerations) {
            for (LONG next = 0; next < 4; next++) {
                // Stored one mode before `next`, so that the click steps to it.
                LONG from = (next + 3) % 4;
                StoredMode stored = StoredFor(generation, from);
                DriverValues values = {stored.d3dSwitch, 1, stored.d3dQuality};
                StartTray(os, generation, values, values);
                Send(ModeStates[0].message, 0, WM_LBUTTONDOWN);
                std::vector<fake::RegCall> sets = fake::RegCalls("RegSetValueExA");
                ASSERT_GT(sets.size(), 0u);
                settings_test::Names names = NamesFor(os, generation);
                for (size_t step = 1; step <= sets.size(); step++) {
                    const std::string& name = sets[step - 1].name;
                    bool qualityFails = name == names.d3dQuality || name == names.oglMode;
                    for (bool keysGone : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << FamilyName(os) << " gen " << generation << " to mode "
                                     << next << ", write " << step
                                     << (keysGone ? " finds the keys gone" : " refused"));
                        StartTray(os, generation, values, values);
                        size_t seen = 0;
                        if (keysGone)
                            fake::OnPlatformCall([&](const std::string& function) {
                                if (function == "RegSetValueExA" && ++seen == step) {
                                    fake::RemoveKey(D3DKey(os));
                                    fake::RemoveKey(OglKey(os));
                                }
                            });
                        else
                            fake::FailCall("RegSetValueExA", ERROR_ACCESS_DENIED, (int)step);
                        Send(ModeStates[0].message, 0, WM_LBUTTONDOWN);
                        fake::OnPlatformCall(nullptr);
                        LONG held = ModeAsStored(os, generation);
                        std::vector<std::string> lines = {ModeLine(NIM_MODIFY, next)};
                        bool readBack = qualityFails || (held != 0) != (next != 0);
                        if (readBack)
                            lines.push_back(held < 0 ? UnknownModeLine(NIM_MODIFY)
                                                     : ModeLine(NIM_MODIFY, held));
                        EXPECT_EQ(ModifyLines(), lines);
                        if (readBack) {
                            EXPECT_EQ(ShownState.d3d, held);
                            EXPECT_EQ(ShownState.ogl, held);
                        }
                        ExpectKeysTidy();
                    }
                }
            }
        }
    }
}

// The case seen on a real machine: from 2x a click asks for 4x, the Direct3D quality's write is
// refused and the switches' hold. The icon ends on the 2x the registry holds, so the next poll
// has nothing to change; the click reads the mode back once more and otherwise makes the calls
// a successful one makes.
TEST(TrayModeClick, RefusedQualityShowsTheModeTheRegistryHolds) {
    for (int os : settings_test::Families) {
        for (LONG generation : driver_facts::ModeGenerations) {
            SCOPED_TRACE(FamilyName(os) + " gen " + std::to_string(generation));
            StoredMode stored = StoredFor(generation, 1);
            DriverValues values = {stored.d3dSwitch, 1, stored.d3dQuality};
            StartTray(os, generation, values, values);
            Send(ModeStates[1].message, 0, WM_LBUTTONDOWN);
            std::vector<std::string> success = settings_test::Trace(true);
            std::vector<fake::RegCall> sets = fake::RegCalls("RegSetValueExA");
            std::string quality = NamesFor(os, generation).d3dQuality;
            auto refused = std::find_if(sets.begin(), sets.end(), [&](const fake::RegCall& set) {
                return set.name == quality;
            });
            ASSERT_NE(refused, sets.end());

            StartTray(os, generation, values, values);
            fake::FailCall("RegSetValueExA", ERROR_ACCESS_DENIED,
                           (int)(refused - sets.begin()) + 1);
            Send(ModeStates[1].message, 0, WM_LBUTTONDOWN);
            EXPECT_EQ(ModifyLines(),
                      (std::vector<std::string>{ModeLine(NIM_MODIFY, 2), ModeLine(NIM_MODIFY, 1)}));
            EXPECT_EQ(ShownState.d3d, 1);
            EXPECT_EQ(ShownState.ogl, 1);
            std::vector<std::string> click = settings_test::Trace(true);
            fake::ClearTrayCalls();
            Poll();
            EXPECT_TRUE(fake::TrayCalls().empty());
            ExpectKeysTidy();

            fake::Reset();
            SetDriverValues(os, generation, values);
            ReadCurrentMode();
            std::vector<std::string> expected = success;
            for (const std::string& line : settings_test::Trace(true))
                expected.push_back(line);
            EXPECT_EQ(click, expected);
        }
    }
}

// A click that succeeds ends with the switches' read-back: nothing more is read to check it.
TEST(TrayModeClick, SuccessfulClickEndsWithTheSwitchesReadBack) {
    for (int os : settings_test::Families) {
        for (LONG generation : driver_facts::ModeGenerations) {
            SCOPED_TRACE(FamilyName(os) + " gen " + std::to_string(generation));
            Start(os, generation, driver_facts::D3DSwitchFor(generation, true), 1, 1);
            Send(ModeStates[1].message, 0, WM_LBUTTONDOWN);
            std::vector<std::string> click = settings_test::Trace(true);
            fake::Reset();
            SetDriverValues(os, generation, {driver_facts::D3DSwitchFor(generation, true), 1, 3});
            LONG d3d, ogl;
            ReadAaSwitches(d3d, ogl);
            std::vector<std::string> readBack = settings_test::Trace(true);
            ASSERT_GE(click.size(), readBack.size());
            EXPECT_EQ(std::vector<std::string>(click.end() - (long)readBack.size(), click.end()),
                      readBack);
        }
    }
}

// After a click to 1, 2 or 3 the switches' write leaves its own record, so the next poll
// refreshes the icon once more with the same mode, and the one after sends nothing.
TEST(TrayModeClick, NextPollRefreshesOnceMore) {
    struct Case {
        DWORD quality;
        LONG next;
        AaSwitches recorded;
    };
    const Case cases[] = {{1, 2, {4, 1}}, {3, 3, {4, 1}}, {2, 0, {0, 0}}, {7, 0, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        Start(Nt5, 12, 4, 0, c.quality);
        Send(ModeStates[0].message, 0, WM_LBUTTONDOWN);
        EXPECT_EQ(ShownState.d3d, c.recorded.d3d);
        EXPECT_EQ(ShownState.ogl, c.recorded.ogl);
        fake::ClearTrayCalls();
        Poll();
        if (c.next != 0)
            EXPECT_EQ(ModifyLines(), std::vector<std::string>{ModeLine(NIM_MODIFY, c.next)});
        else
            EXPECT_TRUE(fake::TrayCalls().empty());
        EXPECT_EQ(ShownState.d3d, c.next);
        EXPECT_EQ(ShownState.ogl, c.next);
        fake::ClearTrayCalls();
        Poll();
        EXPECT_TRUE(fake::TrayCalls().empty());
        ExpectKeysTidy();
    }
}

TEST(ReadCurrentModeTest, SwitchOffIsModeZeroElseTheQuality) {
    struct Case {
        int os;
        LONG generation;
        DWORD d3dSwitch, oglSwitch, quality;
        LONG mode;
    };
    const Case cases[] = {
        {Nt5, 12, 0, 1, 2, 0},           {Nt5, 12, 4, 0, 2, 3},
        {Win9x, 21, 1, 0, 3, 2},         {Nt4, 23, Gen23SwitchOn, 0, 1, 1},
        {Nt4, 23, 4, 1, 3, 0},           {Nt5, 12, 4, 0, 7, 7},
        {Nt5, 12, 9, 0, 0xFFFFFFFE, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FamilyName(c.os) + " gen " + std::to_string(c.generation) + " switches " +
                     std::to_string(c.d3dSwitch) + "," + std::to_string(c.oglSwitch) + " quality " +
                     std::to_string(c.quality));
        Start(c.os, c.generation, c.d3dSwitch, c.oglSwitch, c.quality);
        EXPECT_EQ(ReadCurrentMode(), c.mode);
        EXPECT_FALSE(Wrote());
        ExpectKeysTidy();
    }
}

// ---- Changes made elsewhere between events ----
// The icons were drawn for one state, and the driver's values changed elsewhere (in the
// driver's own panel, say) before the next poll. Each case starts from what was shown and what
// is stored now, and expects the driver's values as it stores them.

const LONG SwitchGenerations[] = {5, 6};

// The driver's values after a switch click: each switch on or off, as it stores them.
void ExpectSwitchesStored(int os, LONG generation, bool d3dOn, bool oglOn) {
    settings_test::Names names = NamesFor(os, generation);
    EXPECT_EQ(Stored(D3DKey(os), names.d3dSwitch), driver_facts::D3DSwitchFor(generation, d3dOn));
    EXPECT_EQ(Stored(D3DKey(os), names.d3dEnable), driver_facts::D3DEnableFor(generation, d3dOn));
    EXPECT_EQ(Stored(OglKey(os), names.oglSwitch),
              oglOn ? driver_facts::OglSwitchOn : driver_facts::OglSwitchOff);
}
// ... and after a mode is set: the switch, its companion, the quality and the OpenGL mode.
void ExpectModeStored(int os, LONG generation, LONG mode) {
    settings_test::Names names = NamesFor(os, generation);
    const driver_facts::ModeNumbers& row = driver_facts::ModeRows[mode];
    EXPECT_EQ(Stored(D3DKey(os), names.d3dSwitch),
              driver_facts::D3DSwitchFor(generation, mode != 0));
    EXPECT_EQ(Stored(D3DKey(os), names.d3dEnable),
              driver_facts::D3DEnableFor(generation, mode != 0));
    EXPECT_EQ(Stored(D3DKey(os), names.d3dQuality), row.d3dQuality);
    EXPECT_EQ(Stored(OglKey(os), names.oglMode), row.oglMode);
}
// A mode as the driver stores it, with the switch on or off (off with a quality kept is mode 0
// whatever the quality) and the OpenGL switch as given.
DriverValues ModeValues(LONG generation, bool on, LONG qualityOf, DWORD oglSwitch = 0) {
    return {driver_facts::D3DSwitchFor(generation, on), oglSwitch,
            driver_facts::ModeRows[qualityOf].d3dQuality};
}
void ExpectShown(AaSwitches want) {
    EXPECT_EQ(ShownState.d3d, want.d3d);
    EXPECT_EQ(ShownState.ogl, want.ogl);
}
// What a mode click leaves recorded: the switches as written for the mode, not the mode.
AaSwitches RecordedForMode(LONG mode) {
    return mode ? AaSwitches{4, 1} : AaSwitches{0, 0};
}
std::string Trace(int os, LONG generation, const std::string& what) {
    return FamilyName(os) + " gen " + std::to_string(generation) + ": " + what;
}

// A left click, and what it must leave: the driver's values, the icons and the record.
void ExpectSwitchClick(int os, LONG generation, UINT message, bool d3dOn, bool oglOn) {
    fake::ClearTrayCalls();
    Send(message, 0, WM_LBUTTONDOWN);
    ExpectSwitchesStored(os, generation, d3dOn, oglOn);
    EXPECT_EQ(ModifyLines(), SwitchLines(os, d3dOn, oglOn));
    ExpectShown({d3dOn ? 8 : 0, oglOn ? 1 : 0});
}
void ExpectModeClick(int os, LONG generation, UINT message, LONG next) {
    fake::ClearTrayCalls();
    Send(message, 2, WM_LBUTTONDOWN);
    ExpectModeStored(os, generation, next);
    EXPECT_EQ(ModifyLines(), std::vector<std::string>{ModeLine(NIM_MODIFY, next)});
    ExpectShown(RecordedForMode(next));
}
// A poll, and the icons it refreshes (none when `lines` is empty).
void ExpectPoll(const std::vector<std::string>& lines) {
    fake::ClearTrayCalls();
    Poll();
    if (lines.empty())
        EXPECT_TRUE(fake::TrayCalls().empty());
    else
        EXPECT_EQ(ModifyLines(), lines);
}

// A switch click sets the switch its message names and writes the other back as the registry
// holds it now, not as the icons last showed it; the icons then show the registry.
TEST(TrayChangedElsewhere, SwitchClickKeepsTheOtherSwitchAsStored) {
    struct Case {
        const char* elsewhere;
        UINT message;
        DWORD shownD3d, shownOgl; // stored when the icons were drawn
        DWORD nowD3d, nowOgl;     // stored at the click
        bool d3dOn, oglOn;        // stored after it
    };
    const Case cases[] = {
        {"OpenGL on", D3DOff.message, 0, 0, 0, 1, true, true},
        {"OpenGL off", D3DOn.message, 8, 1, 8, 0, false, false},
        {"Direct3D on", OglOff.message, 0, 0, 8, 0, true, true},
        {"Direct3D off", OglOn.message, 8, 1, 0, 1, false, false},
        {"OpenGL on as 5", D3DOn.message, 8, 0, 8, 5, false, true},
        {"Direct3D off, the clicked one", D3DOn.message, 8, 1, 0, 1, false, true},
        {"OpenGL off, the clicked one", OglOn.message, 0, 1, 0, 0, false, false},
        {"Direct3D on, the clicked one", D3DOff.message, 0, 0, 8, 0, true, false},
        {"OpenGL on, the clicked one", OglOff.message, 8, 0, 8, 1, true, true},
    };
    for (int os : settings_test::Families)
        for (LONG generation : SwitchGenerations)
            for (const Case& c : cases) {
                SCOPED_TRACE(Trace(os, generation, c.elsewhere));
                StartTray(os, generation, {c.shownD3d, c.shownOgl, 1}, {c.nowD3d, c.nowOgl, 1});
                ExpectSwitchClick(os, generation, c.message, c.d3dOn, c.oglOn);
                ExpectKeysTidy();
            }
}

// A mode click steps from the mode the registry holds now, not from the one the icon showed
// (the shell sends the shown mode's message).
TEST(TrayChangedElsewhere, ModeClickStepsFromTheStoredMode) {
    struct Case {
        const char* elsewhere;
        LONG shown;
        bool nowOn;
        LONG nowQualityOf;
        DWORD nowOgl;
        LONG next;
    };
    const Case cases[] = {
        {"4x set", 0, true, 2, 0, 3},
        {"Quincunx set", 1, true, 3, 0, 0},
        {"switched off, 4x kept", 2, false, 2, 0, 1},
        {"switched on, 2x kept", 0, true, 1, 0, 2},
        {"2x set", 3, true, 1, 0, 2},
        {"the OpenGL switch on, not looked at", 2, true, 2, 1, 3},
    };
    for (int os : settings_test::Families)
        for (LONG generation : driver_facts::ModeGenerations)
            for (const Case& c : cases) {
                SCOPED_TRACE(Trace(os, generation, c.elsewhere));
                StartTray(os, generation,
                          ModeValues(generation, c.shown != 0, c.shown ? c.shown : 1),
                          ModeValues(generation, c.nowOn, c.nowQualityOf, c.nowOgl));
                ASSERT_EQ(ShownState.d3d, c.shown) << "drawn for the mode shown";
                ExpectModeClick(os, generation, ModeStates[c.shown].message, c.next);
                ExpectKeysTidy();
            }
}

// Two clicks with no poll between: the second starts from what the first stored, whatever
// the first left recorded; a change made elsewhere between them is kept.
TEST(TrayChangedElsewhere, TwoClicksWithoutAPoll) {
    for (int os : settings_test::Families) {
        for (LONG generation : SwitchGenerations) {
            SCOPED_TRACE(Trace(os, generation, "switch clicks"));
            Start(os, generation, 0, 0);
            ExpectSwitchClick(os, generation, D3DOff.message, true, false);
            ExpectSwitchClick(os, generation, OglOff.message, true, true);
            // OpenGL off elsewhere, then Direct3D off from its icon, which shows it on.
            SetDriverSwitches(os, generation, 8, 0);
            ExpectSwitchClick(os, generation, D3DOn.message, false, false);
            ExpectKeysTidy();
        }
        for (LONG generation : driver_facts::ModeGenerations) {
            SCOPED_TRACE(Trace(os, generation, "mode clicks"));
            Start(os, generation, driver_facts::D3DSwitchFor(generation, true), 0,
                  driver_facts::ModeRows[1].d3dQuality);
            ExpectModeClick(os, generation, ModeStates[1].message, 2);
            ExpectModeClick(os, generation, ModeStates[2].message, 3);
            ExpectModeClick(os, generation, ModeStates[3].message, 0);
            ExpectModeClick(os, generation, ModeStates[0].message, 1);
            ExpectKeysTidy();
        }
    }
}

// A poll shows a change made elsewhere, a click acts on it, and the next poll finds the
// registry as the click left it: nothing in the switch band, the mode once more in the mode
// band (what the click recorded is the switches, not the mode).
TEST(TrayChangedElsewhere, PollThenClickThenPoll) {
    for (int os : settings_test::Families) {
        for (LONG generation : SwitchGenerations) {
            SCOPED_TRACE(Trace(os, generation, "OpenGL on elsewhere"));
            Start(os, generation, 0, 0);
            SetDriverSwitches(os, generation, 0, 1);
            ExpectPoll(SwitchLines(os, 0, 1));
            ExpectShown({0, 1});
            ExpectSwitchClick(os, generation, D3DOff.message, true, true);
            ExpectPoll({});
            ExpectShown({8, 1});
            ExpectSwitchesStored(os, generation, true, true);
            ExpectKeysTidy();
        }
        for (LONG generation : driver_facts::ModeGenerations) {
            SCOPED_TRACE(Trace(os, generation, "4x elsewhere"));
            Start(os, generation, driver_facts::D3DSwitchFor(generation, false), 0);
            SetDriverValues(os, generation, ModeValues(generation, true, 2));
            ExpectPoll({ModeLine(NIM_MODIFY, 2)});
            ExpectShown({2, 2});
            ExpectModeClick(os, generation, ModeStates[2].message, 3);
            ExpectPoll({ModeLine(NIM_MODIFY, 3)});
            ExpectShown({3, 3});
            ExpectModeStored(os, generation, 3);
            ExpectKeysTidy();
        }
    }
}

// ---- Every read value at the extremes of its type ----

// The numbers a read value is tried with: 0, 1, the largest, negative ones and their edge.
const DWORD Extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};

// Each switch at each extreme, set elsewhere: the poll records the raw number and shows on for
// any but 0; a click on the other switch writes this one back as on or off; the next poll
// finds what the click left.
TEST(TrayExtremes, SwitchBandEachSwitch) {
    for (int os : settings_test::Families)
        for (LONG generation : SwitchGenerations)
            for (bool direct3D : {true, false})
                for (DWORD number : Extremes) {
                    SCOPED_TRACE(
                        Trace(os, generation,
                              (direct3D ? "Direct3D " : "OpenGL ") + std::to_string((LONG)number)));
                    bool on = number != 0;
                    Start(os, generation, 0, 0);
                    SetDriverSwitches(os, generation, direct3D ? number : 0, direct3D ? 0 : number);
                    if (on)
                        ExpectPoll(SwitchLines(os, direct3D, !direct3D));
                    else
                        ExpectPoll({});
                    ExpectShown({direct3D ? (LONG)number : 0, direct3D ? 0 : (LONG)number});
                    // The other switch on from its icon: this one written back on or off.
                    ExpectSwitchClick(os, generation, direct3D ? OglOff.message : D3DOff.message,
                                      direct3D ? on : true, direct3D ? true : on);
                    ExpectPoll({});
                    ExpectKeysTidy();
                }
}

std::string ShownModeLine(LONG mode) {
    if (mode >= 0 && mode < AaModeCount)
        return ModeLine(NIM_MODIFY, mode);
    return UnknownModeLine(NIM_MODIFY);
}

// The Direct3D switch, the OpenGL switch and the quality each at each extreme, set elsewhere:
// the poll shows the mode they make, a click steps from it, and the next poll refreshes once
// more unless the click went to no anti-aliasing.
TEST(TrayExtremes, ModeBandEachValue) {
    enum Which { D3DSwitch, OglSwitch, Quality };
    struct Case {
        Which which;
        DWORD number;
        LONG mode, mode23; // read below generation 23 / from it on
        LONG next, next23;
    };
    // The switch with 4x's quality stored; the OpenGL switch beside 2x; the quality beside the
    // switch on. Generation 23 counts only its own on number as on.
    const Case cases[] = {
        {D3DSwitch, 0, 0, 0, 1, 1},
        {D3DSwitch, 1, 2, 0, 3, 1},
        {D3DSwitch, 0x7FFFFFFF, 2, 0, 3, 1},
        {D3DSwitch, 0x80000000, 2, 0, 3, 1},
        {D3DSwitch, 0xFFFFFFFF, 2, 0, 3, 1},
        {D3DSwitch, 0xFFFFFFFE, 2, 0, 3, 1},
        {OglSwitch, 0, 1, 1, 2, 2},
        {OglSwitch, 1, 1, 1, 2, 2},
        {OglSwitch, 0x7FFFFFFF, 1, 1, 2, 2},
        {OglSwitch, 0x80000000, 1, 1, 2, 2},
        {OglSwitch, 0xFFFFFFFF, 1, 1, 2, 2},
        {OglSwitch, 0xFFFFFFFE, 1, 1, 2, 2},
        {Quality, 0, 0, 0, 1, 1}, // 0 is read as no anti-aliasing although the switch is on
        {Quality, 1, 1, 1, 2, 2},
        {Quality, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0},
        {Quality, 0x80000000, (LONG)0x80000000, (LONG)0x80000000, 0, 0},
        {Quality, 0xFFFFFFFF, -1, -1, 0, 0},
        {Quality, 0xFFFFFFFE, -2, -2, 0, 0},
    };
    const char* names[] = {"Direct3D switch ", "OpenGL switch ", "quality "};
    for (int os : settings_test::Families)
        for (LONG generation : driver_facts::ModeGenerations)
            for (const Case& c : cases) {
                SCOPED_TRACE(
                    Trace(os, generation, names[c.which] + std::to_string((LONG)c.number)));
                bool g23 = generation >= 23;
                LONG mode = g23 ? c.mode23 : c.mode, next = g23 ? c.next23 : c.next;
                // Shown first: Quincunx, then the value changed elsewhere.
                DriverValues shown = ModeValues(generation, true, 3);
                DriverValues now = c.which == OglSwitch ? ModeValues(generation, true, 1)
                                                        : ModeValues(generation, true, 2);
                if (c.which == D3DSwitch)
                    now.d3dSwitch = c.number;
                else if (c.which == OglSwitch)
                    now.oglSwitch = c.number;
                else
                    now.d3dQuality = c.number;
                StartTray(os, generation, shown, now);
                ExpectPoll({ShownModeLine(mode)});
                ExpectShown({mode, mode});
                ExpectModeClick(os, generation, ModeStates[0].message, next);
                if (next != 0)
                    ExpectPoll({ModeLine(NIM_MODIFY, next)});
                else
                    ExpectPoll({});
                ExpectShown({next, next});
                ExpectKeysTidy();
            }
}

// ---- A new notification area ----

// What the notification area shows of the program's icons: each one's picture, callback
// message and tooltip, by window and id.
using Shown = std::map<std::pair<HWND, UINT>, fake::ShownIcon>;
fake::ShownIcon Showing(const program_facts::TrayState& state, int icon) {
    return {icon, state.message, state.tooltip};
}
Shown ShowingMode(LONG mode) {
    bool known = mode >= 0 && mode < AaModeCount;
    return {{{fake::HiddenWindowHandle(), program_facts::ModeIconId},
             known ? Showing(ModeStates[mode], ModeIcons[mode])
                   : Showing(program_facts::UnknownMode, UnknownModeIcon)}};
}
Shown ShowingSwitches(int os, bool d3dOn, bool oglOn) {
    Shown icons;
    HWND window = fake::HiddenWindowHandle();
    icons[{window, program_facts::OglIconId}] =
        oglOn ? Showing(OglOn, OglOnIcon) : Showing(OglOff, OglOffIcon);
    if (os != Nt4)
        icons[{window, program_facts::D3DIconId}] =
            d3dOn ? Showing(D3DOn, D3DOnIcon) : Showing(D3DOff, D3DOffIcon);
    return icons;
}

// The icons come back showing the registry as it is now, which changed elsewhere since they
// were last drawn (every picture, message and tooltip differs from what was shown), whether
// the new notification area starts empty or still holds the icons as they were: an add fails
// for an icon it holds, so the old ones must go first.
TEST(TaskbarCreated, AddsTheIconsAgainForTheRegistryState) {
    struct Case {
        int os;
        LONG generation;
        DriverValues shown, now;
        LONG mode; // shown for `now` in the mode band; unused in the switch band
        AaSwitches recorded;
    };
    const Case cases[] = {
        {Win9x, 5, {0, 0, 1}, {8, 1, 1}, 0, {8, 1}},
        {Nt5, 6, {8, 1, 1}, {0, 0, 1}, 0, {0, 0}},
        {Nt4, 6, {0, 1, 1}, {8, 0, 1}, 0, {8, 0}},
        {Nt5, 12, ModeValues(12, true, 1), ModeValues(12, true, 3), 3, {3, 3}},
        {Win9x, 23, ModeValues(23, false, 1), ModeValues(23, true, 2), 2, {2, 2}},
        // Switched off with the OpenGL switch on: the switches are recorded as read.
        {Nt5, 21, ModeValues(21, true, 3), ModeValues(21, false, 3, 1), 0, {0, 1}},
        // A quality that is none of the modes shows the program's own icon.
        {Nt4, 12, ModeValues(12, true, 1), {4, 0, 7}, 7, {7, 7}},
    };
    for (const Case& c : cases)
        for (bool emptied : {true, false}) {
            SCOPED_TRACE(FamilyName(c.os) + " gen " + std::to_string(c.generation) +
                         (emptied ? ", notification area emptied" : ", icons still held"));
            StartTray(c.os, c.generation, c.shown, c.now);
            bool modeBand = c.generation >= driver_facts::ModeGenerations[0];
            Shown before = fake::TrayIconsShown();
            StartTrayEvents();
            std::vector<fake::UserCall> registered = fake::UserCalls("RegisterWindowMessageA");
            ASSERT_EQ(registered.size(), 1u);
            EXPECT_EQ(registered[0].text, "TaskbarCreated");
            UINT message = RegisterWindowMessageA("TaskbarCreated");

            // The shell restarted: its icons are gone.
            if (emptied) {
                UpdateTrayIcons(0, 0, NIM_DELETE);
                ASSERT_TRUE(fake::TrayIconsPresent().empty());
            }
            fake::ClearTrayCalls();
            Send(message, 0, 0);
            Shown want = modeBand
                             ? ShowingMode(c.mode)
                             : ShowingSwitches(c.os, c.now.d3dSwitch != 0, c.now.oglSwitch != 0);
            for (const auto& [id, icon] : want)
                ASSERT_FALSE(before[id] == icon)
                    << "the case shows nothing new for icon " << id.second;
            EXPECT_EQ(fake::TrayIconsShown(), want);
            std::vector<std::string> lines = TrayLines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().rfind("add ", 0), 0u) << lines.back();
            EXPECT_EQ(ShownState.d3d, c.recorded.d3d);
            EXPECT_EQ(ShownState.ogl, c.recorded.ogl);
            EXPECT_FALSE(Wrote());
            ExpectKeysTidy();

            // Sent again while the icons are there: they are replaced, not doubled.
            Send(message, 0, 0);
            EXPECT_EQ(fake::TrayIconsShown(), want);
        }
}

// Until it is registered (or when registering fails) the message id is 0, which must not make
// WM_NULL bring the icons back.
TEST(TaskbarCreated, UnregisteredMessageIsNotNull) {
    Start(Nt5, 5, 8, 1);
    fake::FailCall("RegisterWindowMessageA", 0);
    StartTrayEvents();
    Send(WM_NULL, 0, 0);
    EXPECT_TRUE(fake::TrayCalls().empty());
}

// Start-up registers the message only once it is to show icons: a new task bar announced while
// a refusal's error box is up (its loop dispatches the message) adds none.
TEST(TaskbarCreated, RefusalShowsNoIconsWhenTheTaskBarAppears) {
    fake::Reset();
    fake::OnMessageBox([] {
        UINT message = RegisterWindowMessageA("TaskbarCreated");
        fake::RegisteredWindowProc()(fake::HiddenWindowHandle(), message, 0, 0);
    });
    EXPECT_EQ(RunVelkari(TestInstance), -1);
    ASSERT_EQ(fake::UserCalls("MessageBoxA").size(), 1u);
    EXPECT_TRUE(fake::TrayCalls().empty());
    EXPECT_TRUE(fake::TrayIconsPresent().empty());
}

} // namespace
