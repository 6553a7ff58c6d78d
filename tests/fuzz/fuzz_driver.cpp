// Fuzz target: whatever the registry and the driver file hold, start-up's detection, every
// read, every write and the mode sequence must not crash, leak a key, create a key, write
// anything but the driver's catalogued values, or leave a key path cut short; and unless a
// platform call failed, the keys detection chooses, the numbers the reads return and the
// registry each write leaves must be the ones the model (model.h) works out. Any violation
// aborts, so that the fuzzer keeps the input.
#include "common/state.h"
#include "driver/driver.h"
#include "driver_checks.h"
#include "driver_facts.h"
#include "fake.h"
#include "model.h"
#include "scenario.h"
#include "seeds.h"
#include "settings/settings_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
using checks::KeyKind;
using driver_facts::Api;

const size_t MaxRecords = 4000;
const size_t MaxValueData = 4096;

struct Machine {
    scenario::Header header;
    checks::KeyOpener keys;
    fake::Snapshot before;
    fake::Snapshot now;                    // the registry between two write steps
    std::vector<std::string> videoSubkeys; // lower case, in listing order
    bool systemPathsFit = false; // the driver file's and version.dll's, 259 characters each
};

void Require(bool holds, const std::string& what) {
    if (holds)
        return;
    std::fprintf(stderr, "invariant violated: %s\n", what.c_str());
    std::abort();
}

void Require(const std::string& violation) {
    Require(violation.empty(), violation);
}

// The platform call an input's injected fault fails, 0 for none. A step's exact outcome is
// checked unless that call had come by the end of the step: a fault past the run's last
// call, or later than the step, leaves the step as it would be without it.
int faultTarget = 0;

bool FaultFired() {
    return faultTarget != 0 && fake::PlatformCallCount() >= faultTarget;
}

// How many inputs ran, asked for a fault, had it fire, and ran every check (no fault fired),
// printed when the fuzzer exits in its own stat format.
struct Counts {
    unsigned long inputs = 0, faultAsked = 0, faultFired = 0, everyCheckOn = 0;
    unsigned long everyCheckOnThroughWrites = 0;
} counts;

// What the last input reached, and the way its detection took, as the corpus replay asks.
seeds::Reach lastReach = seeds::Reach::Detection;
seeds::Path lastPath = seeds::Path::Refusal;

// Whether the input's writes reach any key: those that reach none are not counted as
// checked through the writes.
bool writesReachAKey = false;

void PrintCounts() {
    std::fprintf(stderr,
                 "stat::inputs_run: %lu\nstat::inputs_asking_a_fault: %lu\n"
                 "stat::inputs_whose_fault_fired: %lu\nstat::inputs_with_every_check_on: %lu\n"
                 "stat::inputs_with_every_check_on_through_the_writes: %lu\n",
                 counts.inputs, counts.faultAsked, counts.faultFired, counts.everyCheckOn,
                 counts.everyCheckOnThroughWrites);
}

std::string SystemDirectory(const scenario::Header& header) {
    if (header.systemDirectoryLength == 0)
        return header.family == 0 ? "C:\\WINDOWS\\SYSTEM" : "C:\\WINNT\\system32";
    // Lengths around the 260-byte path buffer, and a few beyond it.
    size_t length = header.systemDirectoryLength;
    if (length > 250)
        length = 250 + (length - 250) * 10;
    return "C:\\" + std::string(length, 'd');
}

void BuildMachine(const uint8_t* data, size_t size, Machine* machine) {
    fake::Reset();
    scenario::Reader in(data, size);
    scenario::Header& header = machine->header;
    header = in.ReadHeader();
    if (header.family == 0)
        fake::SetVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222);
    else if (header.family == 1)
        fake::SetVersion(VER_PLATFORM_WIN32_NT, 4, 0, 1381);
    else
        fake::SetVersion(VER_PLATFORM_WIN32_NT, 5, 1, 2600);

    std::string directory = SystemDirectory(header);
    if (header.fileMode == scenario::WithVersionAndSlash)
        directory += "\\";
    fake::SetSystemDirectory(directory);
    std::string separator = directory.back() == '\\' ? "" : "\\";
    std::string file = directory + separator + driver_facts::DriverFileName(header.family);
    // The version is read through the system directory's version.dll, whose name is longer
    // than the Windows 95/98/Me driver file's.
    std::string library = directory + separator + "version.dll";
    machine->systemPathsFit = file.size() < 260 && library.size() < 260;
    DWORD version = (DWORD)header.versionHigh << 16 | header.versionLow;
    if (header.fileMode == scenario::NoVersionResource)
        fake::SetFileVersion(file, std::nullopt);
    else if (header.fileMode != scenario::NoFile)
        fake::SetFileVersion(file, version);

    for (size_t records = 0; !in.Done() && records < MaxRecords; records++) {
        switch (in.U8() % scenario::OpcodeCount) {
        case scenario::OpKey: {
            std::string path = scenario::ReadKeyPath(in);
            if (!path.empty())
                fake::AddKey(path);
            break;
        }
        case scenario::OpValue: {
            std::string path = scenario::ReadKeyPath(in);
            std::string name = scenario::CName(in.String());
            DWORD type = in.U8();
            size_t length = in.U8();
            if (length == 0xFF)
                length = in.U16();
            if (length > MaxValueData)
                length = MaxValueData;
            std::string bytes = in.Bytes(length);
            fake::SetValue(path, name, type, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            break;
        }
        case scenario::OpDeny: {
            std::string path = scenario::ReadKeyPath(in);
            fake::DenyWriteAccess(path);
            machine->keys.denied.insert(checks::Lower(path));
            break;
        }
        case scenario::OpPci: {
            std::string device = scenario::KeyPath("Enum\\PCI", in.String());
            std::string instance = scenario::KeyPath(device, in.String());
            std::string description = in.String();
            std::string driver = in.String();
            fake::SetString(instance, "DeviceDesc", description);
            fake::SetString(instance, "Driver", driver);
            break;
        }
        case scenario::OpMap: {
            std::string name = driver_facts::DeviceMapEntryName(in.U8());
            DWORD type = in.U8();
            std::string text = in.String();
            text += scenario::ReadKeyPath(in) + '\0';
            fake::SetValue(driver_facts::DeviceMapKey, name, type,
                           std::vector<uint8_t>(text.begin(), text.end()));
            break;
        }
        case scenario::OpMax: {
            DWORD type = in.U8();
            fake::SetDword(driver_facts::DeviceMapKey, driver_facts::MaxObjectNumberName, in.U32(),
                           type);
            break;
        }
        case scenario::OpDrivers: {
            std::string path = scenario::ReadKeyPath(in);
            DWORD type = in.U8();
            uint8_t form = in.U8() % scenario::ListFormCount;
            std::string list;
            for (uint8_t count = in.U8(); count > 0; count--)
                list += in.String() + '\0';
            if (form == scenario::DoubleZero)
                list += '\0';
            if (form == scenario::Unterminated && !list.empty())
                list.pop_back();
            fake::SetValue(path, driver_facts::InstalledDisplayDriversName, type,
                           std::vector<uint8_t>(list.begin(), list.end()));
            break;
        }
        }
    }

    machine->before = fake::TakeSnapshot();
    machine->now = machine->before;
    machine->keys.before = &machine->before;
    machine->videoSubkeys = checks::VideoSubkeys(machine->before);
}

DWORD Type(int family) {
    return family == 0 ? REG_DWORD : REG_BINARY;
}

// The number a value holds when it is exactly 4 bytes of the family's type.
bool StoredNumber(const std::string& path, const std::string& name, int family, DWORD* number) {
    std::optional<fake::Value> value = fake::GetValue(path, name);
    if (!value || value->type != Type(family) || value->data.size() != 4)
        return false;
    std::memcpy(number, value->data.data(), 4);
    return true;
}

// The paths detection left, as the model's reads and writes take them.
model::Paths FoundPaths() {
    model::Paths paths;
    paths.d3d = Direct3DKeyPath;
    paths.ogl = OpenGLKeyPath;
    return paths;
}

// The settings keys a write reaches: every Win9x instance key that opens, or the NT key.
std::vector<std::string> WrittenKeys(const Machine& machine, KeyKind kind) {
    return model::WrittenKeys(machine.header.family, FoundPaths(), machine.keys,
                              kind == KeyKind::Direct3D ? Api::Direct3D : Api::OpenGL);
}

// The model of the registry as it is now, for the writes that follow.
model::Machine ModelNow(const Machine& machine) {
    return {machine.header.family, DriverGeneration, FoundPaths(), &machine.keys, machine.now};
}

// After a write step: unless a platform call failed, the registry is the model's. The next
// step starts from it; the registry before the step is handed back.
fake::Snapshot RequireRegistryAsModelled(Machine& machine, const model::Machine& expected,
                                         const char* step) {
    fake::Snapshot before = std::exchange(machine.now, fake::TakeSnapshot());
    if (!FaultFired()) {
        std::string difference = model::Difference(expected.registry, machine.now);
        Require(difference.empty(), std::string(step) + ": " + difference);
    }
    return before;
}

std::string Pair(DWORD first, DWORD second) {
    return std::to_string(first) + ", " + std::to_string(second);
}

void RequireSwitches(const model::Reads& expected, LONG d3d, LONG ogl, const char* step) {
    Require((DWORD)d3d == expected.d3d && (DWORD)ogl == expected.ogl,
            std::string(step) + ": switches " + Pair(d3d, ogl) + " where the model reads " +
                Pair(expected.d3d, expected.ogl));
}

// The three reads, as start-up, the poll and the dialog make them.
model::Reads ReadAll() {
    LONG d3d = -7, ogl = -7, d3dQuality = -7, oglQuality = -7;
    ReadAaSwitches(d3d, ogl);
    Require(checks::CheckKeysClosed("ReadAaSwitches"));
    ReadD3DQuality(d3dQuality);
    Require(checks::CheckKeysClosed("ReadD3DQuality"));
    ReadOglQuality(oglQuality);
    Require(checks::CheckKeysClosed("ReadOglQuality"));
    return {(DWORD)d3d, (DWORD)ogl, (DWORD)d3dQuality, (DWORD)oglQuality};
}

// Unless a platform call failed: the reads give what the model reads in the registry as it is.
void RequireReadsAsModelled(const Machine& machine, const model::Reads& read,
                            const fake::Snapshot& registry, const char* step) {
    if (FaultFired())
        return;
    model::Reads expected =
        model::Read(machine.header.family, DriverGeneration, FoundPaths(), registry, machine.keys);
    RequireSwitches(expected, read.d3d, read.ogl, step);
    Require(read.d3dQuality == expected.d3dQuality && read.oglQuality == expected.oglQuality,
            std::string(step) + ": qualities " + Pair(read.d3dQuality, read.oglQuality) +
                " where the model reads " + Pair(expected.d3dQuality, expected.oglQuality));
}

void RequireValue(const std::vector<std::string>& keys, const std::string& name, DWORD expected,
                  int family, const char* step) {
    for (const std::string& key : keys) {
        DWORD number = 0;
        Require(StoredNumber(key, name, family, &number) && number == expected,
                std::string(step) + ": " + key + " " + name + " != " + std::to_string(expected));
    }
}

// Whether a read of this path reaches a key that the writes also reach.
bool ReadsWhatIsWritten(const Machine& machine, const char* path) {
    if (!machine.keys.Opens(path))
        return false;
    return machine.header.family != 0 || checks::KindOf(path, 0, "") != KeyKind::Other;
}

void CheckDetection(const Machine& machine) {
    bool faulted = FaultFired();
    int family = machine.header.family;
    Require(checks::CheckKeysClosed("DiscoverSettingsKeys"));
    Require(checks::CheckRegistryCalls(0, family, 0, "", false));
    Require(checks::CheckFoundPaths(family, Direct3DKeyPath, OpenGLKeyPath, machine.keys,
                                    machine.videoSubkeys));
    // The way the layout leads, fault or not: what the seeds are made to reach.
    model::Paths expected = model::Detect(family, machine.before, machine.keys);
    lastPath = expected.path;
    if (faulted)
        return;
    if (expected.decided) {
        // On NT the video candidate keeps its subkey's spelling, which the model does not see.
        bool same = family == 0 ? expected.d3d == Direct3DKeyPath && expected.ogl == OpenGLKeyPath
                                : checks::Lower(expected.d3d) == checks::Lower(Direct3DKeyPath) &&
                                      checks::Lower(expected.ogl) == checks::Lower(OpenGLKeyPath);
        Require(same, "detection chose " + std::string(Direct3DKeyPath) + " / " + OpenGLKeyPath +
                          " where the model chooses " + expected.d3d + " / " + expected.ogl);
    }
    if (family == 0) {
        for (KeyKind kind : {KeyKind::Direct3D, KeyKind::OpenGL}) {
            const char* path = kind == KeyKind::Direct3D ? Direct3DKeyPath : OpenGLKeyPath;
            for (unsigned n = 0; n < 64; n++)
                if (machine.keys.Opens(checks::InstanceKey(n, kind)))
                    Require(path[0] != 0, "an instance key opens, yet no path was found");
        }
        return;
    }
    // A key of the driver's that the map names is taken, and nothing else then.
    for (const std::string& named : model::MapKeys(machine.before, machine.keys))
        if (model::IsDriversKey(machine.before, machine.keys, named)) {
            std::string taken = Direct3DKeyPath;
            Require(checks::MapNamedKeys(machine.before).count(checks::Lower(taken)) != 0 &&
                        model::IsDriversKey(machine.before, machine.keys, taken),
                    "the device map names a key of the driver's, yet detection chose " + taken);
            return;
        }
    if (expected.path == seeds::Path::MapRefusal || !machine.keys.Opens(checks::VideoRoot))
        return;
    if (machine.videoSubkeys.empty()) {
        Require(Direct3DKeyPath[0] == 0, "video root without subkeys, yet a path was found");
        return;
    }
    // A video key taken names the driver, or names no device and is listed last.
    std::string taken = checks::Lower(Direct3DKeyPath);
    std::string root = checks::Lower(checks::VideoRoot) + "\\";
    if (taken.compare(0, root.size(), root) != 0)
        return;
    if (model::IsDriversKey(machine.before, machine.keys, Direct3DKeyPath))
        return;
    std::optional<std::string> description =
        model::NtDescription(machine.before, machine.keys, Direct3DKeyPath);
    Require(!description && taken == root + machine.videoSubkeys.back() + "\\0000",
            "NT video key taken that names another device or is not listed last: " +
                std::string(Direct3DKeyPath));
}

void CheckGeneration(const Machine& machine, long generation) {
    bool faulted = FaultFired();
    Require(fake::OpenHeapBlocks() == 0, "the version block was not freed");
    Require(checks::IsGeneration(generation),
            "generation outside the table: " + std::to_string(generation));
    Require(checks::CheckRegistryCalls(0, machine.header.family, 0, "", false));
    if (faulted || !machine.systemPathsFit)
        return;
    long expected = 12;
    if (machine.header.fileMode == scenario::WithVersion ||
        machine.header.fileMode == scenario::WithVersionAndSlash)
        expected = checks::GenerationOfRelease(machine.header.versionLow / 100);
    Require(generation == expected, "generation " + std::to_string(generation) +
                                        " where the file says " + std::to_string(expected));
}

void CheckReads(const Machine& machine) {
    size_t mark = fake::RegJournal().size();
    model::Reads read = ReadAll();
    Require(checks::CheckRegistryCalls(mark, machine.header.family, DriverGeneration, "", false));
    if (!FaultFired() && DriverGeneration > 6) {
        Require(read.d3d == 0 || read.d3d == 1, "switch read outside 0, 1");
        Require(read.d3d == 0 || read.ogl == 1, "Direct3D on without OpenGL on");
    }
    RequireReadsAsModelled(machine, read, machine.before, "start-up reads");
}

void CheckSwitchWrite(Machine& machine) {
    int family = machine.header.family;
    long generation = DriverGeneration;
    model::Machine expected = ModelNow(machine);
    LONG askedD3d = machine.header.d3d, askedOgl = machine.header.ogl;
    bool d3dOn = askedD3d != 0, oglOn = askedOgl != 0;
    model::Reads reread = expected.WriteSwitches(askedD3d, askedOgl);
    AaSwitches readBack = WriteAaSwitches(askedD3d, askedOgl);
    LONG d3d = readBack.d3d, ogl = readBack.ogl;
    Require(checks::CheckKeysClosed("WriteAaSwitches"));
    fake::Snapshot before = RequireRegistryAsModelled(machine, expected, "WriteAaSwitches");
    LONG shownD3d = d3dOn ? (generation < 12 ? 8 : 4) : 0;
    Require(ShownState.d3d == shownD3d && ShownState.ogl == (oglOn ? 1 : 0),
            "ShownState is not the normalised request");
    if (FaultFired())
        return;
    RequireSwitches(reread, d3d, ogl, "WriteAaSwitches re-read");
    if (ReadsWhatIsWritten(machine, Direct3DKeyPath))
        Require(d3d == (d3dOn ? (generation > 6 ? 1 : 8) : 0),
                "Direct3D switch read back differs from the request");
    const char* oglPath = family == 0 ? OpenGLKeyPath : Direct3DKeyPath;
    if (generation < 12 && ReadsWhatIsWritten(machine, oglPath))
        Require(ogl == (oglOn ? 1 : 0), "OpenGL switch read back differs from the request");
    if (generation >= 12 && d3dOn && ReadsWhatIsWritten(machine, Direct3DKeyPath))
        Require(ogl == 1, "OpenGL not on with Direct3D on");
    // Turning OpenGL on gives its quality a default, keeping one that reads.
    if (generation < 12 && oglOn) {
        std::string name = driver_facts::NamesFor(family, generation).oglQuality;
        for (const std::string& key : WrittenKeys(machine, KeyKind::OpenGL)) {
            std::string lower = "hklm\\" + checks::Lower(key);
            auto values = before.find(lower);
            auto old = values->second.find(checks::Lower(name));
            if (old != values->second.end() && old->second.data.size() <= 4)
                Require(fake::GetValue(key, name) == old->second,
                        "a readable OpenGL quality was replaced: " + key);
            else
                RequireValue({key}, name, 1, family, "OpenGL quality default");
        }
    }
}

void CheckQualityWrites(Machine& machine) {
    int family = machine.header.family;
    LONG quality = machine.header.quality;
    model::Machine expected = ModelNow(machine);
    expected.WriteD3DQuality(quality);
    expected.WriteOglQuality(quality);
    WriteD3DQuality(quality);
    Require(checks::CheckKeysClosed("WriteD3DQuality"));
    WriteOglQuality(quality);
    Require(checks::CheckKeysClosed("WriteOglQuality"));
    RequireRegistryAsModelled(machine, expected, "quality writes");
    // What the dialog would show next.
    RequireReadsAsModelled(machine, ReadAll(), machine.now, "reads after the quality writes");
    if (FaultFired() || DriverGeneration >= 12)
        return;
    driver_facts::Names names = driver_facts::NamesFor(family, DriverGeneration);
    RequireValue(WrittenKeys(machine, KeyKind::Direct3D), names.d3dQuality, quality, family,
                 "Direct3D quality");
    RequireValue(WrittenKeys(machine, KeyKind::OpenGL), names.oglQuality, quality, family,
                 "OpenGL quality");
}

void CheckModeSequence(Machine& machine) {
    int family = machine.header.family;
    long generation = DriverGeneration;
    LONG mode = machine.header.mode % 4;
    model::Machine expected = ModelNow(machine);
    expected.WriteOglQuality(mode);
    expected.WriteD3DQuality(mode);
    model::Reads reread = expected.WriteSwitches(mode, mode);
    WriteOglQuality(mode);
    Require(checks::CheckKeysClosed("WriteOglQuality"));
    WriteD3DQuality(mode);
    Require(checks::CheckKeysClosed("WriteD3DQuality"));
    AaSwitches readBack = WriteAaSwitches(mode, mode);
    LONG d3d = readBack.d3d, ogl = readBack.ogl;
    Require(checks::CheckKeysClosed("WriteAaSwitches"));
    RequireRegistryAsModelled(machine, expected, "mode sequence");
    if (!FaultFired())
        RequireSwitches(reread, d3d, ogl, "mode sequence re-read");
    if (generation < 12)
        return;
    Require(ShownState.d3d == (mode ? 4 : 0) && ShownState.ogl == (mode ? 1 : 0),
            "ShownState after a mode is not (4, 1) or (0, 0)");
    if (FaultFired())
        return;
    driver_facts::SwitchNumbers numbers = driver_facts::SwitchNumbersFor(generation);
    const driver_facts::ModeNumbers& row = driver_facts::ModeRows[mode];
    driver_facts::Names names = driver_facts::NamesFor(family, generation);
    std::vector<std::string> d3dKeys = WrittenKeys(machine, KeyKind::Direct3D);
    std::vector<std::string> oglKeys = WrittenKeys(machine, KeyKind::OpenGL);
    RequireValue(d3dKeys, names.d3dSwitch, mode ? numbers.switchOn : numbers.switchOff, family,
                 "mode switch");
    RequireValue(d3dKeys, names.d3dEnable, mode ? numbers.enableOn : numbers.enableOff, family,
                 "mode companion");
    RequireValue(d3dKeys, names.d3dQuality, row.d3dQuality, family, "mode quality");
    RequireValue(oglKeys, names.oglMode, row.oglMode, family, "OpenGL mode");

    // What start-up, the poll and the mode icon would read back.
    model::Reads read = ReadAll();
    if (FaultFired())
        return;
    RequireReadsAsModelled(machine, read, machine.now, "reads after a mode");
    if (ReadsWhatIsWritten(machine, Direct3DKeyPath))
        Require((read.d3d != 0 ? read.d3dQuality : 0) == (DWORD)mode, "mode read back differs");
    if (ReadsWhatIsWritten(machine, OpenGLKeyPath))
        Require(read.oglQuality == (DWORD)mode, "OpenGL mode read back differs");
}

// Whether the input got past start-up's refusals to the reads and writes.
bool Run(const uint8_t* data, size_t size) {
    Machine machine;
    BuildMachine(data, size, &machine);
    int family = machine.header.family;
    OsFamily = family;
    faultTarget = 0;
    if (machine.header.faultAt != 0) {
        faultTarget = fake::PlatformCallCount() + machine.header.faultAt;
        fake::FailNthPlatformCall(faultTarget);
    }

    // Start-up's detection; the paths begin full of garbage, which it must clear.
    std::memset(Direct3DKeyPath, 'Z', KeyPathSize - 1);
    Direct3DKeyPath[KeyPathSize - 1] = 0;
    std::memset(OpenGLKeyPath, 'Z', KeyPathSize - 1);
    OpenGLKeyPath[KeyPathSize - 1] = 0;
    DiscoverSettingsKeys();
    CheckDetection(machine);
    LONG generation = DetectDriverGeneration();
    CheckGeneration(machine, generation);
    if (Direct3DKeyPath[0] == 0 || OpenGLKeyPath[0] == 0 || generation < 5)
        return false; // start-up refuses to run
    DriverGeneration = generation;
    writesReachAKey = !WrittenKeys(machine, KeyKind::Direct3D).empty() ||
                      !WrittenKeys(machine, KeyKind::OpenGL).empty();

    CheckReads(machine);
    CheckSwitchWrite(machine);
    CheckQualityWrites(machine);
    CheckModeSequence(machine);

    Require(checks::CheckRegistryCalls(0, family, generation, Direct3DKeyPath, true));
    Require(checks::CheckSnapshotChange(machine.before, machine.now, family, generation,
                                        Direct3DKeyPath));
    return true;
}
} // namespace

seeds::Reach seeds::LastReach() {
    return lastReach;
}

seeds::Path seeds::LastPath() {
    return lastPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(PrintCounts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writesReachAKey = false;
    bool reachedWrites = Run(data, size);
    counts.inputs++;
    counts.faultAsked += faultTarget != 0;
    if (FaultFired()) {
        counts.faultFired++;
        lastReach = seeds::Reach::Fault;
    } else {
        counts.everyCheckOn++;
        bool throughWrites = reachedWrites && writesReachAKey;
        counts.everyCheckOnThroughWrites += throughWrites;
        lastReach = throughWrites ? seeds::Reach::Writes : seeds::Reach::Detection;
    }
    // Nothing of this input outlives it, so that the fuzzer's leak check has nothing to
    // look into.
    fake::Reset();
    return 0;
}
