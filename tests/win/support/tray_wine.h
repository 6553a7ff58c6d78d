// Shared by the tray's Wine tests: the real program started against the simulated driver, the
// tray's callback messages sent to its hidden window, and the driver's values read back from
// the real registry. Its icons are looked for from outside by their window and id: a modify
// that changes nothing succeeds only for an icon that is there.
//
// Under Wine a delete that removes an icon takes about two seconds (a normal quit deletes the
// program's icons too), so the tests keep their icon counts small.
#pragma once
#include "driver_facts.h"
#include "simdriver.h"
#include "support/start_fixture.h"
#include "support/support.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tray_wine {

const UINT IdD3D = 0, IdOgl = 1, IdMode = 2;
const UINT D3DOff = WM_USER + 0, D3DOn = WM_USER + 1, OglOff = WM_USER + 2, OglOn = WM_USER + 3;
const UINT ModeNone = WM_USER + 4, ModeQuincunx = WM_USER + 7;
using driver_facts::Gen23Companion;
using driver_facts::Gen23Off;
using driver_facts::Gen23On;

struct Stored {
    DWORD type;
    DWORD number;
    bool operator==(const Stored& other) const {
        return type == other.type && number == other.number;
    }
};
inline void PrintTo(const Stored& stored, std::ostream* out) {
    *out << "type " << stored.type << " number 0x" << std::hex << stored.number;
}
const Stored Missing = {REG_NONE, 0xFFFFFFFF};

// The first layout of the record, the one the oldest shells know: its fields up to a 64-byte
// tooltip, at this build's pointer width.
const DWORD FirstLayoutSize = sizeof(void*) == 8 ? 104 : 88;

inline bool Notify(DWORD action, HWND window, UINT id) {
    NOTIFYICONDATAA record = {};
    record.cbSize = FirstLayoutSize;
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
            for (UINT id : {IdD3D, IdOgl, IdMode})
                EXPECT_FALSE(IconPresent(window, id)) << "icon " << id << " left behind";
        }
        Quit();
    }

    // Lays out the driver for a Windows version and release with the given switches (and, from
    // generation 12 on, Direct3D quality as stored), then starts the program and waits for the
    // icons of its band.
    void Launch(const char* version, WORD release, DWORD d3d, DWORD ogl, DWORD quality,
                std::vector<UINT> icons) {
        simdriver::Layout layout;
        ASSERT_TRUE(simdriver::LayoutFor(version, release, &layout));
        InstallDriver(layout);
        StartProgram(version, d3d, ogl, quality, icons);
    }
    // The two halves of it, for a layout of the test's own.
    void InstallDriver(const simdriver::Layout& layout) {
        Stop();
        layout_ = layout;
        std::string error;
        ASSERT_TRUE(simdriver::Install(layout_, &error)) << error;
        WORD release = (WORD)layout.fileVersionLS;
        family_ = layout_.family == simdriver::Family::Nt ? 2 : 0;
        long generation = driver_facts::GenerationOfRelease(release / 100);
        names_ = driver_facts::NamesFor(family_, generation);
        numbers_ = driver_facts::SwitchNumbersFor(generation);
    }
    void StartProgram(const char* version, DWORD d3d, DWORD ogl, DWORD quality,
                      std::vector<UINT> icons) {
        Set(D3DKey(), names_.d3dSwitch, d3d);
        Set(OglKey(), names_.oglSwitch, ogl);
        Set(D3DKey(), names_.d3dQuality, quality);

        ProgramFixture::Launch(version);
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
        for (UINT id : {IdD3D, IdOgl, IdMode}) {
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
    Stored Get(const std::string& key, const std::string& name) {
        support::RegistryValue value;
        if (!support::ReadValue(HKEY_LOCAL_MACHINE, key, name, &value) || value.data.size() != 4)
            return Missing;
        DWORD number =
            value.data[0] | value.data[1] << 8 | value.data[2] << 16 | (DWORD)value.data[3] << 24;
        return {value.type, number};
    }
    Stored Written(DWORD number) const { return {Type(), number}; }

    // What a shell delivers for a mouse message on an icon; handled once this returns.
    void Send(UINT message, UINT id, LPARAM mouse) {
        DWORD_PTR result = 0;
        ASSERT_NE(SendMessageTimeoutA(hidden, message, id, mouse, SMTO_NORMAL,
                                      support::DefaultTimeoutMs, &result),
                  0)
            << "the program did not answer";
    }
    void LeftClick(UINT message, UINT id) { Send(message, id, WM_LBUTTONDOWN); }

    simdriver::Layout layout_;
    int family_ = 0;
    driver_facts::Names names_;
    driver_facts::SwitchNumbers numbers_; // the Direct3D switch's, for the layout's generation
};

} // namespace tray_wine
