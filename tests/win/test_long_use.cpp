// Long use: the real program receives thousands of tray clicks and polls in a row, as the
// shell and its timer would send them to its hidden window. Afterwards the driver's values
// are exactly what the last clicks asked for, nothing else in the registry is new or
// changed, and the process holds no more handles, windows, memory (where an icon or bitmap
// that is never destroyed shows under Wine) or, where the platform reports them, GDI and USER
// objects than after its first few clicks.
#include "driver_facts.h"
#include "program_facts.h"
#include "simdriver.h"
#include "support/start_fixture.h"
#include "support/support.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

namespace {

const UINT_PTR PollTimerId = 1;

// ---- The registry as a whole, to show that nothing but the driver's values changed ----

using Values = std::map<std::string, support::RegistryValue>;
using Tree = std::map<std::string, Values>; // lower-case key path -> lower-case name -> value

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
    return text;
}

// Keys left out: the class registrations (most of the hive, and nothing the program opens)
// and Wine's own settings, which Wine itself changes as programs run.
bool Skipped(const std::string& lowerPath) {
    for (const char* skipped :
         {"software\\classes", "software\\wow6432node\\classes", "software\\wine"})
        if (lowerPath == skipped)
            return true;
    return false;
}

void ReadTree(HKEY root, const std::string& path, Tree* tree) {
    if (Skipped(Lower(path)))
        return;
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    Values& values = (*tree)[Lower(path)];
    std::vector<char> name(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD index = 0;; index++) {
        DWORD nameSize = (DWORD)name.size(), dataSize = (DWORD)data.size(), type = 0;
        if (RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, data.data(),
                          &dataSize) != ERROR_SUCCESS)
            break;
        support::RegistryValue& value = values[Lower(std::string(name.data(), nameSize))];
        value.type = type;
        value.data.assign(data.begin(), data.begin() + dataSize);
    }
    std::vector<std::string> subkeys;
    for (DWORD index = 0;; index++) {
        DWORD nameSize = (DWORD)name.size();
        if (RegEnumKeyExA(key, index, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        subkeys.push_back(std::string(name.data(), nameSize));
    }
    RegCloseKey(key);
    for (const std::string& subkey : subkeys)
        ReadTree(root, path.empty() ? subkey : path + "\\" + subkey, tree);
}

// The registry the program could reach: the machine's system, hardware and software
// settings (the Run key among them) and the user's software settings.
Tree Snapshot() {
    Tree tree;
    for (const char* path : {"System", "Enum", "Software"}) {
        Tree part;
        ReadTree(HKEY_LOCAL_MACHINE, path, &part);
        for (auto& [key, values] : part)
            tree["hklm\\" + key] = std::move(values);
    }
    Tree user;
    ReadTree(HKEY_CURRENT_USER, "Software", &user);
    for (auto& [key, values] : user)
        tree["hkcu\\" + key] = std::move(values);
    return tree;
}

// Everything that differs between two snapshots, as "key|name" lines.
std::vector<std::string> Differences(const Tree& before, const Tree& after) {
    std::vector<std::string> lines;
    for (const auto& [key, values] : after) {
        auto old = before.find(key);
        if (old == before.end()) {
            lines.push_back(key + "|(new key)");
            continue;
        }
        for (const auto& [name, value] : values) {
            auto was = old->second.find(name);
            if (was == old->second.end() || !(was->second == value))
                lines.push_back(key + "|" + name);
        }
        for (const auto& [name, value] : old->second)
            if (values.count(name) == 0)
                lines.push_back(key + "|" + name + " (removed)");
    }
    for (const auto& [key, values] : before)
        if (after.count(key) == 0)
            lines.push_back(key + "|(key removed)");
    return lines;
}

// ---- The process's resources ----

struct ProcessCounts {
    DWORD handles = 0, windows = 0;
    SIZE_T privateBytes = 0; // committed memory of the process's own
    // As the platform reports them; Wine reports none (0).
    DWORD gdiObjects = 0, userObjects = 0;
};

// Handles of another process, found by asking for a copy of each possible value: for a
// platform whose handle count reports nothing. Handle values are multiples of 4 and given
// out lowest first, so a leak soon shows within the range probed.
DWORD ProbeHandles(HANDLE process) {
    DWORD count = 0;
    for (UINT_PTR value = 4; value <= 4 * 4096; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, (HANDLE)value, GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            count++;
            CloseHandle(copy);
        }
    }
    return count;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM context) {
    std::pair<DWORD, DWORD>* counting = (std::pair<DWORD, DWORD>*)context;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == counting->first)
        counting->second++;
    return TRUE;
}

// The process's top-level windows: the USER objects visible from outside it.
DWORD CountWindows(DWORD processId) {
    std::pair<DWORD, DWORD> counting(processId, 0);
    EnumWindows(CountWindow, (LPARAM)&counting);
    return counting.second;
}

ProcessCounts CountsOf(const support::Process& process) {
    typedef BOOL(WINAPI * HandleCountFunction)(HANDLE, PDWORD);
    typedef DWORD(WINAPI * GuiResourcesFunction)(HANDLE, DWORD);
    typedef BOOL(WINAPI * MemoryFunction)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
    // Not on the oldest systems, so looked up rather than imported.
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    HandleCountFunction handleCount =
        (HandleCountFunction)(void*)GetProcAddress(kernel32, "GetProcessHandleCount");
    GuiResourcesFunction guiResources = (GuiResourcesFunction)(void*)GetProcAddress(
        GetModuleHandleA("user32.dll"), "GetGuiResources");
    MemoryFunction memory =
        (MemoryFunction)(void*)GetProcAddress(kernel32, "K32GetProcessMemoryInfo");
    ProcessCounts counts;
    if (handleCount == nullptr || !handleCount(process.handle(), &counts.handles) ||
        counts.handles == 0)
        counts.handles = ProbeHandles(process.handle());
    counts.windows = CountWindows(process.id());
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (memory != nullptr && memory(process.handle(), &counters, sizeof(counters)))
        counts.privateBytes = counters.PagefileUsage;
    if (guiResources != nullptr) {
        counts.gdiObjects = guiResources(process.handle(), 0 /* GR_GDIOBJECTS */);
        counts.userObjects = guiResources(process.handle(), 1 /* GR_USEROBJECTS */);
    }
    return counts;
}

// ---- The runs ----

struct Config {
    const char* windowsVersion;
    WORD fourth;   // the driver file's fourth version number
    bool modeBand; // one mode icon rather than the two switches
    int messages;
};

// A deterministic sequence of clicks and polls.
struct Sequence {
    unsigned state = 12345;
    unsigned Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    }
};

DWORD Number(const std::string& path, const std::string& name, DWORD type, bool* present) {
    std::optional<support::RegistryValue> value =
        support::ReadValue(HKEY_LOCAL_MACHINE, path, name);
    *present = value.has_value();
    std::optional<DWORD> number = value ? support::NumberOf(*value) : std::nullopt;
    if (!number || value->type != type)
        return 0xBADBAD;
    return *number;
}

void ExpectNumber(const std::string& path, const std::string& name, DWORD type, DWORD expected) {
    bool present = false;
    EXPECT_EQ(Number(path, name, type, &present), expected) << path << " " << name;
    EXPECT_TRUE(present) << path << " " << name;
}

void PrintTo(const Config& config, std::ostream* out) {
    *out << config.windowsVersion << ", fourth number " << config.fourth;
}

// Started and ended by the shared fixture, which also leaves no driver behind.
class LongUse : public support::ProgramFixture, public testing::WithParamInterface<Config> {};

TEST_P(LongUse, ThousandsOfClicksAndPollsLeaveExactlyTheLastRequest) {
    const Config& config = GetParam();
    simdriver::Layout layout;
    ASSERT_TRUE(simdriver::LayoutFor(config.windowsVersion, config.fourth, &layout));
    std::string error;
    ASSERT_TRUE(simdriver::Install(layout, &error)) << error;
    // Wine makes its own display's keys below the video root when a program first asks for
    // the display: have that done before the snapshot, so that they are not counted as new.
    DISPLAY_DEVICEA display = {};
    display.cb = sizeof(display);
    EnumDisplayDevicesA(nullptr, 0, &display, 0);
    HDC screen = GetDC(nullptr);
    ReleaseDC(nullptr, screen);
    Tree before = Snapshot();

    Launch(config.windowsVersion);
    HWND window = hidden;

    // The state the clicks ask for, followed as the program should: a switch click sets its
    // switch and keeps the other; a mode click steps to the next mode.
    bool d3dOn = false, oglOn = false, oglEverOn = false;
    int mode = 0;
    Sequence sequence;
    ProcessCounts early;
    const int warmUp = 100;
    for (int i = 0; i < config.messages; i++) {
        if (i == warmUp)
            early = CountsOf(velkari);
        unsigned pick = sequence.Next();
        if (pick % 4 == 0) {
            SendMessageA(window, WM_TIMER, PollTimerId, 0);
            continue;
        }
        program_facts::TrayState clicked;
        if (config.modeBand) {
            // The mode icon sends the message of the mode it shows.
            clicked = program_facts::ModeStates[mode];
            mode = (mode + 1) % 4;
        } else {
            bool direct3D = (pick >> 2) % 2 == 0;
            bool on = direct3D ? d3dOn : oglOn;
            clicked = direct3D ? (on ? program_facts::D3DOn : program_facts::D3DOff)
                               : (on ? program_facts::OglOn : program_facts::OglOff);
            (direct3D ? d3dOn : oglOn) = !on;
            oglEverOn = oglEverOn || oglOn;
        }
        SendMessageA(window, clicked.message, clicked.id, WM_LBUTTONDOWN);
    }
    ProcessCounts late = CountsOf(velkari);
    ASSERT_TRUE(velkari.IsRunning()) << "Velkari ended during the clicks";

    // The driver's values: exactly the last request, in the family's type.
    std::string d3dKey = simdriver::Direct3DKeyPath(layout);
    std::string oglKey = simdriver::OpenGLKeyPath(layout);
    int family =
        layout.kind == simdriver::DriverKind::Win9x ? driver_facts::Win9x : driver_facts::Nt5;
    DWORD type = driver_facts::IsNt(family) ? REG_BINARY : REG_DWORD;
    long generation = driver_facts::GenerationOfRelease(config.fourth / 100);
    driver_facts::Names names = driver_facts::NamesFor(family, generation);
    driver_facts::SwitchNumbers numbers = driver_facts::SwitchNumbersFor(generation);
    if (config.modeBand) {
        const driver_facts::ModeNumbers& row = driver_facts::ModeRows[mode];
        ExpectNumber(d3dKey, names.d3dSwitch, type, mode ? numbers.switchOn : numbers.switchOff);
        ExpectNumber(d3dKey, names.d3dEnable, type, mode ? numbers.enableOn : numbers.enableOff);
        ExpectNumber(d3dKey, names.d3dQuality, type, row.d3dQuality);
        ExpectNumber(oglKey, names.oglMode, type, row.oglMode);
    } else {
        ExpectNumber(d3dKey, names.d3dSwitch, type, d3dOn ? numbers.switchOn : numbers.switchOff);
        ExpectNumber(d3dKey, names.d3dEnable, type, d3dOn ? numbers.enableOn : numbers.enableOff);
        ExpectNumber(oglKey, names.oglSwitch, type,
                     oglOn ? driver_facts::OglSwitchOn : driver_facts::OglSwitchOff);
        bool present = false;
        DWORD oglQuality = Number(oglKey, names.oglQuality, type, &present);
        EXPECT_EQ(present, oglEverOn) << "the OpenGL quality gets its default with OpenGL on";
        if (present) {
            EXPECT_EQ(oglQuality, driver_facts::OglQualityDefault);
        }
    }

    // Nothing else in the registry changed: only the driver's catalogued values are new.
    std::vector<std::string> allowed;
    for (const std::string& name : driver_facts::AllNames()) {
        allowed.push_back(Lower("hklm\\" + d3dKey + "|" + name));
        allowed.push_back(Lower("hklm\\" + oglKey + "|" + name));
    }
    for (const std::string& line : Differences(before, Snapshot()))
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), line), allowed.end())
            << "changed outside the driver's values: " << line;

    // Resources: what the first clicks settled on, within a small tolerance. Each count must be
    // measured, or its check could not fail: the handles and windows (the hidden window among
    // them) and the memory always are; the GDI and USER objects only where the platform reports
    // them. The memory's tolerance is far below what a refresh's picture loaded and never
    // destroyed leaves after these clicks (some megabytes).
    const DWORD tolerance = 4;
    const SIZE_T memoryTolerance = 1 << 20;
    EXPECT_GT(late.handles, 0u) << "the handle count is not measured";
    EXPECT_GT(late.windows, 0u) << "the windows are not counted";
    EXPECT_GT(late.privateBytes, 0u) << "the memory is not measured";
    EXPECT_LE(late.handles, early.handles + tolerance) << "handles grew";
    EXPECT_LE(late.windows, early.windows + tolerance) << "windows grew";
    EXPECT_LE(late.privateBytes, early.privateBytes + memoryTolerance) << "memory grew";
    bool guiCounted = early.gdiObjects != 0 || early.userObjects != 0;
    if (guiCounted) {
        EXPECT_LE(late.gdiObjects, early.gdiObjects + tolerance) << "GDI objects grew";
        EXPECT_LE(late.userObjects, early.userObjects + tolerance) << "USER objects grew";
    }
    std::printf("[ info ] %s: %d messages; handles %lu -> %lu, windows %lu -> %lu, memory %lu -> "
                "%lu KiB, GDI and USER objects ",
                config.windowsVersion, config.messages, early.handles, late.handles, early.windows,
                late.windows, (unsigned long)(early.privateBytes >> 10),
                (unsigned long)(late.privateBytes >> 10));
    if (guiCounted)
        std::printf("%lu -> %lu and %lu -> %lu\n", early.gdiObjects, late.gdiObjects,
                    early.userObjects, late.userObjects);
    else
        std::printf("not reported\n");

    // A normal end still follows.
    DWORD exitCode = 1;
    EXPECT_TRUE(Quit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Bands, LongUse,
                         testing::Values(Config{"win98", 777, false, 1000},
                                         Config{"winxp", 2300, true, 2000}),
                         [](const testing::TestParamInfo<Config>& info) {
                             return std::string(info.param.windowsVersion);
                         });

} // namespace
