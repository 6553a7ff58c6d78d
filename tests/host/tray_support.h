// Shared by the tray's host tests: the platform's globals for a band, the driver's switch and
// quality values set as the driver stores them, and the tray recorder as readable lines.
#pragma once
#include "common/state.h"
#include "fake.h"
#include "program_facts.h"
#include "settings_support.h"
#include "tray/tray_icons.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tray_test {

using settings_test::NamesFor;
using settings_test::UsePlatform;

const HINSTANCE TestInstance = (HINSTANCE)0x400000;

// A fresh stand-in with the hidden window and module instance set, as start-up leaves them.
inline void UseTray(int os, LONG generation) {
    UsePlatform(os, generation);
    moduleInstance = TestInstance;
    hiddenWindow = fake::HiddenWindowHandle();
}

// The driver's switch values as the registry holds them (raw numbers, the platform's type).
inline void SetDriverSwitches(int os, LONG generation, DWORD d3d, DWORD ogl) {
    settings_test::Names names = NamesFor(os, generation);
    DWORD type = settings_test::WrittenType(os);
    fake::SetDword(settings_test::D3DKey(os), names.d3dSwitch, d3d, type);
    fake::SetDword(settings_test::OglKey(os), names.oglSwitch, ogl, type);
}
inline void SetDriverD3DQuality(int os, LONG generation, DWORD quality) {
    fake::SetDword(settings_test::D3DKey(os), NamesFor(os, generation).d3dQuality, quality,
                   settings_test::WrittenType(os));
}

// The driver's values a tray case lays out, as stored: both switches and the Direct3D quality
// (which carries the mode from generation 12 on).
struct DriverValues {
    DWORD d3dSwitch, oglSwitch, d3dQuality;
};
inline void SetDriverValues(int os, LONG generation, const DriverValues& values) {
    SetDriverSwitches(os, generation, values.d3dSwitch, values.oglSwitch);
    SetDriverD3DQuality(os, generation, values.d3dQuality);
}

// Start-up with `shown` in the registry, its icons drawn and ShownState recorded as
// InitTrayIcons leaves them; then the driver holds `now`, changed elsewhere since the icons were
// last drawn. Nothing of this is recorded. A case that passes the same values twice relies on
// what is shown and what is stored being equal; one that passes them apart says by its checks
// which of the two the program must follow.
inline void StartTray(int os, LONG generation, const DriverValues& shown, const DriverValues& now) {
    UseTray(os, generation);
    SetDriverValues(os, generation, shown);
    InitTrayIcons();
    fake::Reset(); // the registry, journal and icons; the program's own globals stay
    SetDriverValues(os, generation, now);
    // Reset forgot the icons: put them back as they were drawn, without recording it.
    UpdateTrayIcons(ShownState.d3d, ShownState.ogl, NIM_ADD);
    fake::ClearTrayCalls();
    fake::ClearUserCalls();
}

inline const char* ActionName(DWORD action) {
    return action == NIM_ADD      ? "add"
           : action == NIM_MODIFY ? "modify"
           : action == NIM_DELETE ? "delete"
                                  : "?";
}

// One Shell_NotifyIconA call: "add id=1 flags=7 icon=104 msg=0x403 tip=Turn OpenGL ...".
inline std::string Describe(const fake::TrayCall& call) {
    char line[200];
    std::snprintf(line, sizeof(line), "%s id=%u flags=%u icon=%ld msg=0x%x tip=%.64s",
                  ActionName(call.action), call.data.uID, call.data.uFlags, (long)call.iconResource,
                  call.data.uCallbackMessage, call.data.szTip);
    return line;
}
// The delete of one icon: ids only, nothing else filled.
inline std::string DeleteLine(UINT id) {
    return "delete id=" + std::to_string(id) + " flags=0 icon=-1 msg=0x0 tip=";
}
inline std::string ShowLine(DWORD action, UINT id, int icon, UINT message, const std::string& tip) {
    char line[200];
    std::snprintf(line, sizeof(line), "%s id=%u flags=7 icon=%d msg=0x%x tip=%s",
                  ActionName(action), id, icon, message, tip.c_str());
    return line;
}
// The icon resource each state shows: the Direct3D pair, the OpenGL pair, the four modes, and
// the program's own icon for a mode it does not know.
const int D3DOffIcon = 102, D3DOnIcon = 113, OglOffIcon = 103, OglOnIcon = 104;
const int ModeIcons[] = {110, 111, 112, 114};
const int UnknownModeIcon = 101;

// What the shell receives for an icon in one state.
inline std::string StateLine(DWORD action, const program_facts::TrayState& state, int icon) {
    return ShowLine(action, state.id, icon, state.message, state.tooltip);
}
inline std::string D3DLine(DWORD action, LONG d3d) {
    return d3d ? StateLine(action, program_facts::D3DOn, D3DOnIcon)
               : StateLine(action, program_facts::D3DOff, D3DOffIcon);
}
inline std::string OglLine(DWORD action, LONG ogl) {
    return ogl ? StateLine(action, program_facts::OglOn, OglOnIcon)
               : StateLine(action, program_facts::OglOff, OglOffIcon);
}
// One of the four modes, 0 none to 3 Quincunx.
inline std::string ModeLine(DWORD action, LONG mode) {
    return StateLine(action, program_facts::ModeStates[mode], ModeIcons[mode]);
}
inline std::string UnknownModeLine(DWORD action) {
    return StateLine(action, program_facts::UnknownMode, UnknownModeIcon);
}

// Every state's callback message: the switch pairs', then the modes' in mode order.
inline std::vector<UINT> TrayMessages() {
    std::vector<UINT> messages;
    for (const program_facts::TrayState& state :
         {program_facts::D3DOff, program_facts::D3DOn, program_facts::OglOff, program_facts::OglOn})
        messages.push_back(state.message);
    for (const program_facts::TrayState& state : program_facts::ModeStates)
        messages.push_back(state.message);
    return messages;
}

// Every call recorded so far, after checking what each record must hold whatever it shows:
// the first layout's size, the hidden window, and a tooltip field zero after its text; and that
// the program keeps no icon copy of its own loaded once the calls are made.
inline std::vector<std::string> TrayLines() {
    EXPECT_EQ(fake::OwnedIconCount(), 0) << "an icon loaded for the tray was never destroyed";
    std::vector<std::string> lines;
    for (const fake::TrayCall& call : fake::TrayCalls()) {
        // The first layout at this build's pointer width, never the whole record's size.
        EXPECT_EQ(call.data.cbSize, program_facts::FirstTrayLayoutSize);
        EXPECT_EQ(call.data.hWnd, fake::HiddenWindowHandle());
        size_t length = strnlen(call.data.szTip, sizeof(call.data.szTip));
        EXPECT_LT(length, 64u);
        for (size_t i = length; i < sizeof(call.data.szTip); i++)
            EXPECT_EQ(call.data.szTip[i], 0) << "tooltip byte " << i;
        lines.push_back(Describe(call));
    }
    return lines;
}

inline std::vector<std::pair<HWND, UINT>> Icons(std::vector<UINT> ids) {
    std::vector<std::pair<HWND, UINT>> icons;
    for (UINT id : ids)
        icons.push_back({fake::HiddenWindowHandle(), id});
    return icons;
}

} // namespace tray_test
