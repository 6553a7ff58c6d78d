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

// The Direct3D quality number the driver stores for an AaMode from generation 7 on (2x is 1,
// 4x is 3, Quincunx is 2; no anti-aliasing is carried by the switch alone).
inline DWORD StoredD3DMode(LONG mode) {
    const DWORD stored[] = {1, 1, 3, 2};
    return stored[mode];
}
// The Direct3D switch number the driver stores for on.
inline DWORD StoredD3DOn(LONG generation) {
    if (generation >= 23)
        return settings_test::Gen23On;
    return generation >= 12 ? 4 : 8;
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

// Every call recorded so far, after checking what each record must hold whatever it shows:
// the first layout's size, the hidden window, and a tooltip field zero after its text.
inline std::vector<std::string> TrayLines() {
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
