// Systematic fault injection: for each operation of detection, reading and writing, on
// machines of every family, the k-th platform call fails, for every k the operation makes.
// Every run must keep the registry tidy (keys closed, none created, only the catalogue's
// values written). On top, the outcome is the stated one for the call that failed: a failed
// flush or close changes nothing; a key that does not open is treated as missing (a Win9x
// instance is skipped, NT writes nothing); a value that cannot be read counts as missing (a
// read gives 0, an OpenGL quality gets its default); a failed write loses only that value;
// a listing that fails ends there; a version that cannot be read gives generation 12.
//
// "Treated as missing" is checked by equivalence: the run with the fault must come out as a
// fault-free run on a machine where that key refuses to open, that value is absent or that
// listing is shorter, whenever the failing call was the only use of the key, value or list.
#include "common/state.h"
#include "driver/driver.h"
#include "driver_checks.h"
#include "fake.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>

namespace {
using checks::Lower;

const char* const Video = driver_facts::VideoRoot;
using driver_facts::PciRoot;

// ---- Machines ----

struct Machine {
    std::string name;
    int family;
    LONG generation;
    std::function<void()> build;
    std::string d3dPath, oglPath; // what detection finds there
};

void SetNumber(const std::string& path, const std::string& name, DWORD number, int family) {
    fake::SetDword(path, name, number, family == Win9x ? REG_DWORD : REG_BINARY);
}

void UseDriverFile(int family, LONG generation) {
    fake::SetSystemDirectory(fake::StartSystemDirectory);
    fake::SetFileVersion(driver_facts::DriverFileIn(fake::StartSystemDirectory, family),
                         0x000E0000 | driver_facts::FirstFourthOf(generation));
}

// Win9x: an adapter of another maker, then the driver's adapter whose first instance lacks
// "Driver"; class instances 0 and 1 with both keys, instance 2 with the Direct3D key only.
Machine Win9xMachine(LONG generation) {
    return {"Win9x gen " + std::to_string(generation),
            Win9x,
            generation,
            [generation] {
                fake::SetVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222);
                UseDriverFile(Win9x, generation);
                std::string other = std::string(PciRoot) + "\\VEN_1234&DEV_0001\\I1";
                fake::SetString(other, "DeviceDesc", "RIVA TNT2");
                fake::SetString(other, "Driver", "Display\\0002");
                std::string device = std::string(PciRoot) + "\\VEN_10DE&DEV_0110";
                fake::SetString(device + "\\I1", "DeviceDesc", "NVIDIA GeForce2 MX");
                fake::SetString(device + "\\I2", "DeviceDesc", "NVIDIA GeForce2 MX");
                fake::SetString(device + "\\I2", "Driver", "Display\\0001");
                for (unsigned n : {0u, 1u, 2u})
                    fake::AddKey(checks::InstanceKey(n, checks::KeyKind::Direct3D));
                for (unsigned n : {0u, 1u})
                    fake::AddKey(checks::InstanceKey(n, checks::KeyKind::OpenGL));
                std::string d3d = checks::InstanceKey(1, checks::KeyKind::Direct3D);
                std::string ogl = checks::InstanceKey(1, checks::KeyKind::OpenGL);
                driver_facts::Names names = driver_facts::NamesFor(Win9x, generation);
                bool numbered = generation >= driver_facts::FirstNumberedGeneration;
                SetNumber(d3d, names.d3dSwitch, numbered ? driver_facts::Gen23SwitchOn : 4, Win9x);
                SetNumber(d3d, names.d3dQuality, 3, Win9x);
                SetNumber(ogl, names.oglSwitch, 1, Win9x);
                SetNumber(ogl, names.oglQuality, 2, Win9x);
                SetNumber(ogl, names.oglMode, 4, Win9x);
            },
            checks::InstanceKey(1, checks::KeyKind::Direct3D),
            checks::InstanceKey(1, checks::KeyKind::OpenGL)};
}

void NtDriverValues(const std::string& key, LONG generation) {
    driver_facts::Names names = driver_facts::NamesFor(Nt5, generation);
    bool numbered = generation >= driver_facts::FirstNumberedGeneration;
    SetNumber(key, names.d3dSwitch, numbered ? driver_facts::Gen23SwitchOn : 8, Nt5);
    SetNumber(key, names.d3dQuality, 2, Nt5);
    SetNumber(key, names.oglSwitch, 1, Nt5);
    SetNumber(key, names.oglMode, 3, Nt5);
    fake::SetValue(key, names.oglQuality, REG_BINARY, std::vector<uint8_t>(8, 1));
}

void UseNtVersion(int family) {
    if (family == Nt4)
        fake::SetVersion(VER_PLATFORM_WIN32_NT, 4, 0, 1381);
    else
        fake::SetVersion(VER_PLATFORM_WIN32_NT, 5, 1, 2600);
}

const std::string NtVideoKey =
    std::string(driver_facts::VideoRoot) + "\\{DEB039CC-B704-4F53-B43E-9DD4432FA2E9}\\0000";
const std::string NtServiceKey = driver_facts::ServiceKeyPath("nv4", 1);

// NT with a video root of two adapters; the last one listed holds the driver's values.
Machine NtVideoMachine(int family, LONG generation) {
    return {"NT" + std::to_string(family == Nt4 ? 4 : 5) + " video gen " +
                std::to_string(generation),
            family,
            generation,
            [family, generation] {
                UseNtVersion(family);
                UseDriverFile(family, generation);
                fake::AddKey(std::string(Video) + "\\{0A0A0A0A-0000-0000-0000-000000000000}\\0000");
                NtDriverValues(NtVideoKey, generation);
            },
            NtVideoKey,
            NtVideoKey};
}

// NT without a video root: the service search finds the nv4 service's Device1.
Machine NtServiceMachine(int family, LONG generation) {
    return {"NT" + std::to_string(family == Nt4 ? 4 : 5) + " service gen " +
                std::to_string(generation),
            family,
            generation,
            [family, generation] {
                UseNtVersion(family);
                UseDriverFile(family, generation);
                std::string key = NtServiceKey;
                fake::SetString(key, "Device Description", "NVIDIA Quadro FX 1000");
                fake::SetString(driver_facts::ServiceKeyPath("nv", 2), "Device Description",
                                "NVIDIA GeForce");
                NtDriverValues(key, generation);
            },
            NtServiceKey,
            NtServiceKey};
}

std::vector<Machine> Machines() {
    return {Win9xMachine(5),          Win9xMachine(6),          Win9xMachine(12),
            Win9xMachine(23),         NtVideoMachine(Nt4, 6),   NtVideoMachine(Nt5, 12),
            NtVideoMachine(Nt5, 21),  NtVideoMachine(Nt5, 23),  NtServiceMachine(Nt4, 23),
            NtServiceMachine(Nt5, 5), NtServiceMachine(Nt4, 12)};
}

// ---- Operations ----

// What an operation does: detection and generation run at start-up, reads and writes after.
enum class Stage { Detection, Generation, Read, Write };

struct Outcome {
    std::string d3dPath, oglPath;
    LONG generation = -1;
    std::vector<LONG> values;
    AaSwitches shown = {-7, -7};
    bool operator==(const Outcome& other) const {
        return d3dPath == other.d3dPath && oglPath == other.oglPath &&
               generation == other.generation && values == other.values &&
               shown.d3d == other.shown.d3d && shown.ogl == other.shown.ogl;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "{paths '" << outcome.d3dPath << "' '" << outcome.oglPath << "', generation "
        << outcome.generation << ", values";
    for (LONG value : outcome.values)
        out << " " << value;
    return out << ", shown " << outcome.shown.d3d << " " << outcome.shown.ogl << "}";
}

struct Operation {
    std::string name;
    Stage stage;
    std::function<void(const Machine&, Outcome&)> run;
    bool returnsSwitches = false;
};

std::vector<Operation> Operations() {
    std::vector<Operation> operations = {
        {"DiscoverSettingsKeys", Stage::Detection,
         [](const Machine&, Outcome& out) {
             std::memset(Direct3DKeyPath, 'Z', KeyPathSize - 1);
             std::memset(OpenGLKeyPath, 'Z', KeyPathSize - 1);
             DiscoverSettingsKeys();
             out.d3dPath = Direct3DKeyPath;
             out.oglPath = OpenGLKeyPath;
         }},
        {"DetectDriverGeneration", Stage::Generation,
         [](const Machine&, Outcome& out) { out.generation = DetectDriverGeneration(); }},
        {"ReadAaSwitches", Stage::Read,
         [](const Machine&, Outcome& out) {
             LONG d3d = -7, ogl = -7;
             ReadAaSwitches(d3d, ogl);
             out.values = {d3d, ogl};
         }},
        {"ReadD3DQuality", Stage::Read,
         [](const Machine&, Outcome& out) {
             LONG quality = -7;
             ReadD3DQuality(quality);
             out.values = {quality};
         }},
        {"ReadOglQuality", Stage::Read,
         [](const Machine&, Outcome& out) {
             LONG quality = -7;
             ReadOglQuality(quality);
             out.values = {quality};
         }},
    };
    for (LONG on : {1, 0}) {
        operations.push_back({"WriteAaSwitches(" + std::to_string(on) + ")", Stage::Write,
                              [on](const Machine&, Outcome& out) {
                                  AaSwitches readBack = WriteAaSwitches(on, on);
                                  out.values = {readBack.d3d, readBack.ogl};
                                  out.shown = ShownState;
                              },
                              true});
    }
    operations.push_back({"WriteD3DQuality", Stage::Write, [](const Machine& m, Outcome& out) {
                              bool modes = m.generation >= driver_facts::FirstModeGeneration;
                              WriteD3DQuality(modes ? 2 : 6);
                              out.shown = ShownState;
                          }});
    operations.push_back({"WriteOglQuality", Stage::Write, [](const Machine& m, Outcome& out) {
                              bool modes = m.generation >= driver_facts::FirstModeGeneration;
                              WriteOglQuality(modes ? 3 : 2);
                              out.shown = ShownState;
                          }});
    operations.push_back({"WriteD3DQuality(none)", Stage::Write, [](const Machine&, Outcome& out) {
                              WriteD3DQuality(0);
                              out.shown = ShownState;
                          }});
    return operations;
}

// ---- Runs ----

// One platform call: its function and, for a registry call, the key path and value name.
struct Call {
    std::string function;
    std::string path; // lower case
    std::string name;
};

std::vector<Call> CallsFrom(int first) {
    std::vector<Call> calls;
    const std::vector<std::string>& names = fake::PlatformCallNames();
    const std::vector<fake::RegCall>& journal = fake::RegJournal();
    size_t entry = 0;
    for (size_t i = 0; i < names.size(); i++) {
        Call call{names[i], "", ""};
        if (names[i].rfind("Reg", 0) == 0 && entry < journal.size()) {
            call.path = Lower(journal[entry].path);
            call.name = journal[entry].name;
            entry++;
        }
        if ((int)i >= first)
            calls.push_back(call);
    }
    return calls;
}

struct Run {
    Outcome outcome;
    fake::Snapshot before, after;
    std::vector<Call> calls; // those of the operation
    size_t journalStart = 0; // the operation's first registry call in the journal
};

// A machine made ready for the operation: built, then (for reads and writes) its keys found
// and its generation set, then changed by `change`; the operation then runs with the
// platform call `failAt` (counted from the operation's first call, 0 for none) failing.
Run RunOperation(const Machine& machine, const Operation& operation, int failAt,
                 const std::function<void()>& change = nullptr) {
    fake::Reset();
    machine.build();
    OsFamily = machine.family;
    DriverGeneration = 0;
    Direct3DKeyPath[0] = OpenGLKeyPath[0] = 0;
    if (operation.stage == Stage::Read || operation.stage == Stage::Write) {
        std::strcpy(Direct3DKeyPath, machine.d3dPath.c_str());
        std::strcpy(OpenGLKeyPath, machine.oglPath.c_str());
        DriverGeneration = machine.generation;
    }
    if (change)
        change();
    ShownState = {-7, -7};
    Run run;
    run.before = fake::TakeSnapshot();
    int first = fake::PlatformCallCount();
    run.journalStart = fake::RegJournal().size();
    if (failAt > 0)
        fake::FailNthPlatformCall(first + failAt);
    operation.run(machine, run.outcome);
    run.after = fake::TakeSnapshot();
    run.calls = CallsFrom(first);
    return run;
}

// What every run must keep, fault or none.
void ExpectTidy(const Machine& machine, const Operation& operation, const Run& run) {
    int family = machine.family;
    LONG generation = operation.stage == Stage::Write ? machine.generation : 0;
    bool writes = operation.stage == Stage::Write;
    EXPECT_EQ(checks::CheckKeysClosed(operation.name.c_str()), "");
    EXPECT_EQ(
        checks::CheckRegistryCalls(run.journalStart, family, generation, Direct3DKeyPath, writes),
        "");
    EXPECT_EQ(
        checks::CheckSnapshotChange(run.before, run.after, family, generation, Direct3DKeyPath),
        "");
    EXPECT_EQ(fake::OpenHeapBlocks(), 0);
    if (operation.stage == Stage::Detection) {
        checks::KeyOpener keys{&run.before, {}};
        EXPECT_EQ(checks::CheckFoundPaths(family, Direct3DKeyPath, OpenGLKeyPath, keys,
                                          checks::VideoSubkeys(run.before)),
                  "");
    }
}

int Count(const std::vector<Call>& calls, const std::string& function, const std::string& path,
          const std::string* name = nullptr) {
    int count = 0;
    for (const Call& call : calls)
        if (call.function == function && call.path == path && (!name || call.name == *name))
            count++;
    return count;
}

std::string KeyOfPath(const std::string& lowerPath) {
    return "hklm\\" + lowerPath;
}

// Whether the open at `index` of a fault-free run wrote into the key before closing it.
bool OpenWrites(const std::vector<Call>& calls, size_t index) {
    for (size_t i = index + 1; i < calls.size(); i++) {
        if (calls[i].path != calls[index].path)
            continue;
        if (calls[i].function == "RegSetValueExA")
            return true;
        if (calls[i].function == "RegCloseKey")
            return false;
    }
    return false;
}

// Whether the query at `index` of a fault-free run is the check of the OpenGL quality that
// follows turning the OpenGL switch on (as opposed to a read).
bool IsQualityCheck(const std::vector<Call>& calls, size_t index) {
    std::string name = Lower(calls[index].name);
    if (name != "fsaaquality" && name != "ogl_fsaaquality")
        return false;
    for (size_t i = index; i-- > 0;) {
        if (calls[i].path != calls[index].path)
            continue;
        if (calls[i].function == "RegSetValueExA")
            return true;
        if (calls[i].function == "RegOpenKeyExA")
            return false;
    }
    return false;
}

// A change to the machine that makes the failing call's effect lasting: the key refuses to
// open, the value is gone, the listing ends at that index.
std::function<void()> LastingChange(const Call& failing, const fake::Snapshot& before) {
    std::string path = failing.path;
    if (failing.function == "RegOpenKeyExA")
        return [path] { fake::DenyWriteAccess(path); };
    if (failing.function == "RegQueryValueExA") {
        std::string name = failing.name;
        return [path, name] { fake::RemoveValue(path, name); };
    }
    if (failing.function != "RegEnumKeyExA")
        return nullptr;
    // The subkeys from that index on, in the order the registry lists them.
    size_t index = std::stoul(failing.name);
    std::vector<std::string> removed;
    std::string prefix = KeyOfPath(path) + "\\";
    for (const auto& [key, values] : before)
        if (key.rfind(prefix, 0) == 0 && key.find('\\', prefix.size()) == std::string::npos)
            removed.push_back(key.substr(prefix.size()));
    removed.erase(removed.begin(), removed.begin() + std::min(index, removed.size()));
    return [path, removed] {
        for (const std::string& child : removed)
            fake::RemoveKey(path + "\\" + child);
    };
}

bool Under(const std::string& path, const std::string& key) {
    return path == key || path.rfind(key + "\\", 0) == 0;
}

// LastingChange, when the failing call was the only use of what it names in the faulty
// run, so that a fault-free run on the changed machine must come out the same; else null.
std::function<void()> EquivalentChange(const Call& failing, const std::vector<Call>& calls,
                                       const fake::Snapshot& before) {
    const std::string& path = failing.path;
    if (failing.function == "RegOpenKeyExA" && Count(calls, "RegOpenKeyExA", path) != 1)
        return nullptr;
    if (failing.function == "RegQueryValueExA") {
        for (const Call& call : calls)
            if (call.path == path && Lower(call.name) == Lower(failing.name) &&
                call.function == "RegSetValueExA")
                return nullptr;
        if (Count(calls, "RegQueryValueExA", path, &failing.name) != 1)
            return nullptr;
    }
    if (failing.function == "RegEnumKeyExA") {
        size_t index = std::stoul(failing.name);
        if ((size_t)Count(calls, "RegEnumKeyExA", path) != index + 1)
            return nullptr;
        std::string prefix = KeyOfPath(path) + "\\";
        size_t child = 0;
        for (const auto& [key, values] : before) {
            if (key.rfind(prefix, 0) != 0 || key.find('\\', prefix.size()) != std::string::npos)
                continue;
            if (child++ < index)
                continue;
            for (const Call& call : calls)
                if (Under(call.path, key.substr(5)))
                    return nullptr;
        }
    }
    return LastingChange(failing, before);
}

// Win9x: a class instance key opened twice is one of the pair the PCI search found, checked
// before the scan and opened again by it. Its check failing leaves the choice to the scan, as
// on a machine without the PCI tree.
std::function<void()> FallbackChange(const Machine& machine, const Call& failing,
                                     const std::vector<Call>& calls) {
    if (machine.family != Win9x || failing.function != "RegOpenKeyExA" ||
        failing.path.rfind(Lower(driver_facts::ClassDisplayRoot), 0) != 0 ||
        Count(calls, "RegOpenKeyExA", failing.path) != 2)
        return nullptr;
    return [] { fake::RemoveKey(PciRoot); };
}

// The registry a fault-free write leaves, adjusted for the one call that failed.
fake::Snapshot ExpectedAfterWrite(const Run& clean, size_t index, int family) {
    const Call& failing = clean.calls[index];
    fake::Snapshot expected = clean.after;
    std::string key = KeyOfPath(failing.path);
    std::string name = Lower(failing.name);
    auto restore = [&](const std::string& value) {
        auto old = clean.before.at(key).find(value);
        if (old == clean.before.at(key).end())
            expected[key].erase(value);
        else
            expected[key][value] = old->second;
    };
    if (failing.function == "RegSetValueExA") {
        restore(name); // only that value is lost
    } else if (failing.function == "RegOpenKeyExA" && OpenWrites(clean.calls, index)) {
        // The key is skipped: what this opening would have written is not.
        for (size_t i = index + 1; i < clean.calls.size(); i++) {
            if (clean.calls[i].path != failing.path)
                continue;
            if (clean.calls[i].function == "RegCloseKey")
                break;
            if (clean.calls[i].function == "RegSetValueExA")
                restore(Lower(clean.calls[i].name));
        }
    } else if (failing.function == "RegQueryValueExA" && IsQualityCheck(clean.calls, index)) {
        fake::Value quality;
        quality.type = family == Win9x ? REG_DWORD : REG_BINARY;
        quality.data = {1, 0, 0, 0};
        expected[key][name] = quality; // the default replaces what could not be read
    }
    return expected;
}

// The number a read through a 4-byte buffer takes from the registry: up to four bytes, low
// first; an absent key or value, or one of more than four bytes, reads as 0.
LONG StoredNumber(const fake::Snapshot& registry, const std::string& path,
                  const std::string& name) {
    auto key = registry.find(KeyOfPath(Lower(path)));
    if (key == registry.end())
        return 0;
    auto value = key->second.find(Lower(name));
    if (value == key->second.end() || value->second.data.size() > 4)
        return 0;
    std::uint32_t number = 0;
    for (size_t i = 0; i < value->second.data.size(); i++)
        number |= (std::uint32_t)value->second.data[i] << (8 * i);
    return (LONG)number;
}

// The switches a read hands back for what the registry holds, by the driver's rules: on
// Win9x each switch from its own key, on NT both from the one settings key (none when it is
// missing); at generation 23 only the exact on number is on; from generation 12 on an on
// Direct3D switch stands for both. A key or value that the failing call made unreadable is
// left out first.
std::vector<LONG> ExpectedSwitches(const Machine& machine, fake::Snapshot registry,
                                   const Call* unreadable) {
    if (unreadable && unreadable->function == "RegOpenKeyExA")
        registry.erase(KeyOfPath(unreadable->path));
    if (unreadable && unreadable->function == "RegQueryValueExA") {
        auto key = registry.find(KeyOfPath(unreadable->path));
        if (key != registry.end())
            key->second.erase(Lower(unreadable->name));
    }
    driver_facts::Names names = driver_facts::NamesFor(machine.family, machine.generation);
    bool nt = driver_facts::IsNt(machine.family);
    const std::string& oglPath = nt ? machine.d3dPath : machine.oglPath;
    if (nt && !registry.count(KeyOfPath(Lower(machine.d3dPath))))
        return {0, 0};
    LONG d3d = StoredNumber(registry, machine.d3dPath, names.d3dSwitch);
    LONG ogl = StoredNumber(registry, oglPath, names.oglSwitch);
    if (machine.generation >= driver_facts::FirstNumberedGeneration &&
        (std::uint32_t)d3d != driver_facts::Gen23SwitchOn)
        d3d = 0;
    if (machine.generation >= driver_facts::FirstModeGeneration && d3d != 0)
        return {1, 1};
    return {d3d, ogl};
}

// Checks every failing call of one operation; counts in `unmatched` those whose outcome had
// no equivalent machine to be compared with (only tidiness and the paths' form were checked).
void CheckOperation(const Machine& machine, const Operation& operation, int& unmatched) {
    SCOPED_TRACE(machine.name + ", " + operation.name);
    unmatched = 0;
    Run clean = RunOperation(machine, operation, 0);
    ExpectTidy(machine, operation, clean);
    int total = (int)clean.calls.size();
    ASSERT_GT(total, 0) << "the operation makes no platform call";
    if (operation.returnsSwitches) {
        EXPECT_EQ(clean.outcome.values, ExpectedSwitches(machine, clean.after, nullptr));
    }
    if (operation.name == "ReadAaSwitches") {
        EXPECT_EQ(clean.outcome.values, ExpectedSwitches(machine, clean.before, nullptr));
    }
    if (operation.stage == Stage::Detection) {
        EXPECT_EQ(clean.outcome.d3dPath, machine.d3dPath);
        EXPECT_EQ(clean.outcome.oglPath, machine.oglPath);
    }
    if (operation.stage == Stage::Generation) {
        EXPECT_EQ(clean.outcome.generation, machine.generation);
    }

    for (int k = 1; k <= total; k++) {
        const Call& failing = clean.calls[k - 1];
        SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(total) + ": " +
                     failing.function + " " + failing.path + " " + failing.name);
        Run faulty = RunOperation(machine, operation, k);
        ExpectTidy(machine, operation, faulty);

        if (failing.function == "RegCloseKey" || failing.function == "RegFlushKey") {
            EXPECT_EQ(faulty.outcome, clean.outcome)
                << "a failed " << failing.function << " changed the outcome";
            EXPECT_TRUE(faulty.after == clean.after)
                << "a failed " << failing.function << " changed what was stored";
            continue;
        }
        if (failing.function.rfind("Reg", 0) != 0) {
            // The system directory, the version information and the heap.
            EXPECT_EQ(operation.stage, Stage::Generation);
            EXPECT_EQ(faulty.outcome.generation, driver_facts::UnreadableGeneration)
                << "an unreadable version is release 12";
            continue;
        }

        if (operation.stage == Stage::Write) {
            EXPECT_TRUE(faulty.after == ExpectedAfterWrite(clean, k - 1, machine.family))
                << "what was stored differs from the stated outcome";
            EXPECT_EQ(faulty.outcome.shown.d3d, clean.outcome.shown.d3d);
            EXPECT_EQ(faulty.outcome.shown.ogl, clean.outcome.shown.ogl);
            if (!operation.returnsSwitches)
                continue;
            // The switches handed back are what the registry holds; a failure during that
            // re-read counts as the key or value missing.
            bool reRead =
                (failing.function == "RegOpenKeyExA" && !OpenWrites(clean.calls, k - 1)) ||
                (failing.function == "RegQueryValueExA" && !IsQualityCheck(clean.calls, k - 1));
            EXPECT_EQ(faulty.outcome.values,
                      ExpectedSwitches(machine, faulty.after, reRead ? &failing : nullptr))
                << "the switches handed back are not what the registry holds";
            continue;
        }

        // Detection and reads: the same as a fault-free run where the key, value or listing
        // is missing, when the failing call was the only use of it.
        std::function<void()> change = EquivalentChange(failing, faulty.calls, faulty.before);
        if (!change && operation.stage == Stage::Detection)
            change = FallbackChange(machine, failing, faulty.calls);
        if (operation.stage == Stage::Read) {
            ASSERT_TRUE(change) << "a read uses a key or value twice";
        }
        if (!change) {
            unmatched++; // kept tidy, checked above
            continue;
        }
        Run equivalent = RunOperation(machine, operation, 0, change);
        EXPECT_EQ(faulty.outcome, equivalent.outcome)
            << "the failure is not treated as the key, value or listing missing";
    }
}

void PrintTo(const Machine& machine, std::ostream* out) {
    *out << machine.name;
}

class FaultInjection : public testing::TestWithParam<Machine> {
  protected:
    void CheckAll(bool detection) {
        for (const Operation& operation : Operations()) {
            bool detects =
                operation.stage == Stage::Detection || operation.stage == Stage::Generation;
            if (detects != detection)
                continue;
            int unmatched = 0;
            CheckOperation(GetParam(), operation, unmatched);
            if (HasFatalFailure())
                return;
            if (unmatched > 0) {
                std::printf("%s, %s: %d failing calls without an equivalent machine, checked "
                            "for tidiness and the paths' form only\n",
                            GetParam().name.c_str(), operation.name.c_str(), unmatched);
                RecordProperty(operation.name + " unmatched faults", unmatched);
            }
        }
    }
};

TEST_P(FaultInjection, EveryPlatformCallOfDetectionMayFail) {
    CheckAll(true);
}

TEST_P(FaultInjection, EveryPlatformCallOfEveryReadAndWriteMayFail) {
    CheckAll(false);
}

INSTANTIATE_TEST_SUITE_P(Machines, FaultInjection, testing::ValuesIn(Machines()),
                         [](const testing::TestParamInfo<Machine>& info) {
                             std::string name;
                             for (char c : info.param.name)
                                 name += isalnum((unsigned char)c) ? c : '_';
                             return name;
                         });

} // namespace
