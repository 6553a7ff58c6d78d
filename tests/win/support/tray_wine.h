// Shared by the tray's Wine tests: the real program started against the simulated driver, the
// tray's callback messages sent to its hidden window, and the driver's values read back from
// the real registry. Its icons are looked for from outside by their window and id: a modify
// that changes nothing succeeds only for an icon that is there.
//
// Under Wine a delete that removes an icon takes about two seconds (a normal quit deletes the
// program's icons too), so the tests keep their icon counts small.
#pragma once
#include "driver_facts.h"
#include "program_facts.h"
#include "simdriver.h"
#include "support/start_fixture.h"
#include "support/support.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tray_wine {

using driver_facts::Gen23Enable;
using driver_facts::Gen23SwitchOff;
using driver_facts::Gen23SwitchOn;
using program_facts::D3DIconId;
using program_facts::D3DOff;
using program_facts::D3DOn;
using program_facts::ModeIconId;
using program_facts::ModeStates;
using program_facts::OglIconId;
using program_facts::OglOff;
using program_facts::OglOn;
using program_facts::TrayState;

// A driver value read back, as written for a number, and missing.
const std::optional<support::RegistryValue> Missing;

inline bool Notify(DWORD action, HWND window, UINT id) {
    NOTIFYICONDATAA record = {};
    record.cbSize = program_facts::FirstTrayLayoutSize;
    record.hWnd = window;
    record.uID = id;
    return Shell_NotifyIconA(action, &record) != FALSE;
}
inline bool IconPresent(HWND window, UINT id) {
    return Notify(NIM_MODIFY, window, id);
}
inline bool DeleteIcon(HWND window, UINT id) {
    return Notify(NIM_DELETE, window, id);
}

// How a tray test starts the program, each part by name: the Windows version and the driver
// file's fourth version number the simulated driver is laid out for, the switches and the
// Direct3D quality (from generation 12 on as the driver stores a mode) set before the start,
// each 0 unless given, and the icons of the band that must then show:
//   Launch(TrayStart{"nt40", 500}.D3DSwitch(8).Shows({OglIconId}));
struct TrayStart {
    const char* version;
    WORD fourth;
    DWORD d3dSwitch = 0, oglSwitch = 0, d3dQuality = 0;
    std::vector<UINT> icons = {};

    TrayStart& D3DSwitch(DWORD number) {
        d3dSwitch = number;
        return *this;
    }
    TrayStart& OglSwitch(DWORD number) {
        oglSwitch = number;
        return *this;
    }
    TrayStart& D3DQuality(DWORD number) {
        d3dQuality = number;
        return *this;
    }
    TrayStart& Shows(std::vector<UINT> ids) {
        icons = std::move(ids);
        return *this;
    }
};

class Tray : public support::ProgramFixture {
  protected:
    void TearDown() override {
        Stop();
        ProgramFixture::TearDown();
    }

    // Ends the program as a user would and checks it took its icons with it.
    void Stop() {
        HWND window = hidden;
        if (window != nullptr && velkari.IsRunning()) {
            DWORD exitCode = 0xDEAD;
            EXPECT_TRUE(Quit(&exitCode));
            EXPECT_EQ(exitCode, 0u);
            for (UINT id : {D3DIconId, OglIconId, ModeIconId})
                EXPECT_FALSE(IconPresent(window, id)) << "icon " << id << " left behind";
        }
        Quit();
    }

    // Lays out the driver as `start` says, then starts the program and waits for its icons.
    void Launch(const TrayStart& start) {
        simdriver::Layout layout;
        ASSERT_TRUE(simdriver::LayoutFor(start.version, start.fourth, &layout));
        InstallDriver(layout);
        StartProgram(start);
    }
    // The two halves of it, for a layout of the test's own.
    void InstallDriver(const simdriver::Layout& layout) {
        Stop();
        layout_ = layout;
        std::string error;
        ASSERT_TRUE(simdriver::Install(layout_, &error)) << error;
        WORD fourth = (WORD)layout.fileVersionLS;
        family_ =
            layout_.kind == simdriver::DriverKind::Nt ? driver_facts::Nt5 : driver_facts::Win9x;
        long generation = driver_facts::GenerationOfRelease(fourth / 100);
        names_ = driver_facts::NamesFor(family_, generation);
        numbers_ = driver_facts::SwitchNumbersFor(generation);
    }
    // (The layout installed is the test's own: `start`'s fourth number is not used.)
    void StartProgram(const TrayStart& start) {
        const std::vector<UINT>& icons = start.icons;
        Set(D3DKey(), names_.d3dSwitch, start.d3dSwitch);
        Set(OglKey(), names_.oglSwitch, start.oglSwitch);
        Set(D3DKey(), names_.d3dQuality, start.d3dQuality);

        ProgramFixture::Launch(start.version);
        if (HasFatalFailure())
            return;
        // Icons, or the end of the wait: a refusal's error box, or the program gone.
        DWORD id = velkari.id();
        support::WaitUntil([&] {
            return AllPresent(icons) || !velkari.IsRunning() ||
                   support::FindProcessWindow(id, "#32770") != nullptr;
        });
        HWND box = support::FindProcessWindow(id, "#32770");
        if (box != nullptr) {
            support::MessageBoxContents contents;
            support::ReadMessageBox(box, &contents);
            FAIL() << "the program refused to run: " << contents.text;
        }
        ASSERT_TRUE(velkari.IsRunning());
        ExpectIcons(icons);
    }

    bool AllPresent(const std::vector<UINT>& icons) const {
        for (UINT id : icons)
            if (!IconPresent(hidden, id))
                return false;
        return true;
    }

    void ExpectIcons(const std::vector<UINT>& icons) {
        EXPECT_TRUE(support::WaitUntil([&] { return AllPresent(icons); }))
            << "icons did not appear";
        for (UINT id : {D3DIconId, OglIconId, ModeIconId}) {
            bool wanted = std::find(icons.begin(), icons.end(), id) != icons.end();
            EXPECT_EQ(IconPresent(hidden, id), wanted) << "icon " << id;
        }
    }

    std::string D3DKey() const { return simdriver::Direct3DKeyPath(layout_); }
    std::string OglKey() const { return simdriver::OpenGLKeyPath(layout_); }
    DWORD Type() const { return driver_facts::IsNt(family_) ? REG_BINARY : REG_DWORD; }

    void Set(const std::string& key, const std::string& name, DWORD number) {
        ASSERT_TRUE(simdriver::SetDword(HKEY_LOCAL_MACHINE, key, name, number, Type()));
    }
    std::optional<support::RegistryValue> Get(const std::string& key, const std::string& name) {
        return support::ReadValue(HKEY_LOCAL_MACHINE, key, name);
    }
    support::RegistryValue Written(DWORD number) const {
        return support::RegistryValue{Type(), support::FourBytes(number)};
    }

    // A message to the hidden window, handled once this returns.
    void Send(UINT message, WPARAM wParam, LPARAM lParam) {
        DWORD_PTR result = 0;
        ASSERT_NE(SendMessageTimeoutA(hidden, message, wParam, lParam, SMTO_NORMAL,
                                      support::DefaultTimeoutMs, &result),
                  0)
            << "the program did not answer";
    }
    // What a shell delivers for a mouse message on an icon in a state.
    void Send(const TrayState& state, LPARAM mouse) { Send(state.message, state.id, mouse); }
    void LeftClick(const TrayState& state) { Send(state, WM_LBUTTONDOWN); }

    simdriver::Layout layout_;
    int family_ = 0;
    driver_facts::Names names_;
    driver_facts::SwitchNumbers numbers_; // the Direct3D switch's, for the layout's generation
};

} // namespace tray_wine
