// The display driver as the tests know it, each fact written here once and on its own rather
// than taken from the product: its value names and numbers by platform family and generation,
// the keys it keeps them in, and the generation of each release of its driver file. The host, Wine
// and fuzz tests all read them from here, and the simulated driver lays them out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace driver_facts {

// Platform families, numbered as the program's OsFamily numbers them: Windows 95/98/Me, NT 4
// (and older), Windows 2000 and later. The driver's values differ only between Win9x and NT.
const int Win9x = 0, Nt4 = 1, Nt5 = 2;
inline bool IsNt(int family) {
    return family != Win9x;
}
inline std::string FamilyName(int family) {
    return family == Win9x ? "Win9x" : family == Nt4 ? "Nt4" : "Nt5";
}
const int Families[] = {Win9x, Nt4, Nt5};

// ---- Releases and generations ----

// The fourth number of the driver file's version, divided by 100, is the release; each row
// gives the generation of a range of releases, from 0 to the largest, 655, without a gap.
// Releases 0 to 4 are their own generation, which start-up refuses. A new generation is a new
// row here (and its switch numbers below); the lists of generations and the newest follow.
struct ReleaseRange {
    unsigned firstRelease, lastRelease;
    long generation;
};
constexpr ReleaseRange ReleaseRanges[] = {{0, 0, 0},    {1, 1, 1},    {2, 2, 2}, {3, 3, 3},
                                          {4, 4, 4},    {5, 5, 5},    {6, 9, 6}, {10, 19, 12},
                                          {20, 22, 21}, {23, 655, 23}};
// The thresholds: the oldest generation start-up accepts, the first of the mode band, and the
// first whose Direct3D values have numbered names ("D3D_08285629") and exact switch numbers.
constexpr long OldestGeneration = 5;
constexpr long FirstModeGeneration = 12;
constexpr long FirstNumberedGeneration = 23;
// The generation of the largest releases.
constexpr long NewestGeneration = ReleaseRanges[std::size(ReleaseRanges) - 1].generation;

// The generations the program runs with, oldest first, and those of the mode band.
inline std::vector<long> GenerationsFrom(long first) {
    std::vector<long> generations;
    for (const ReleaseRange& row : ReleaseRanges)
        if (row.generation >= first)
            generations.push_back(row.generation);
    return generations;
}
inline const std::vector<long> Generations = GenerationsFrom(OldestGeneration);
inline const std::vector<long> ModeGenerations = GenerationsFrom(FirstModeGeneration);

inline long GenerationOfRelease(unsigned release) {
    for (const ReleaseRange& c : ReleaseRanges)
        if (release >= c.firstRelease && release <= c.lastRelease)
            return c.generation;
    return -1; // no such release: the low word is at most 65535
}
// The first fourth version number of a generation (2300 for 23): a driver file of it.
inline std::uint16_t FirstFourthOf(long generation) {
    for (const ReleaseRange& row : ReleaseRanges)
        if (row.generation == generation)
            return (std::uint16_t)(row.firstRelease * 100);
    std::fprintf(stderr, "driver_facts: no release has generation %ld\n", generation);
    std::abort();
}
// What a version that cannot be read counts as.
const long UnreadableGeneration = 12;
// The fourth version numbers at the edges of every range, with their generations.
struct VersionCase {
    std::uint16_t fourth;
    long generation;
};
inline std::vector<VersionCase> VersionBoundaries() {
    std::vector<VersionCase> cases;
    for (const ReleaseRange& c : ReleaseRanges)
        for (unsigned fourth : {c.firstRelease * 100, c.lastRelease * 100 + 99})
            cases.push_back({(std::uint16_t)(fourth > 65535 ? 65535 : fourth), c.generation});
    return cases;
}

// ---- Value names ----

struct Names {
    std::string d3dSwitch, d3dEnable, d3dQuality, oglSwitch, oglQuality, oglMode;
};
// Letter for letter: the NT generation-23 companion begins "D3D_D3d_", its siblings "D3d_D3D_".
inline Names NamesFor(int family, long generation) {
    bool g23 = generation >= FirstNumberedGeneration;
    if (!IsNt(family))
        return {g23 ? "D3D_08285629" : "ANTIALIASFORCEENABLE",
                g23 ? "D3D_00762911" : "ANTIALIASENABLE",
                g23 ? "D3D_70835937" : "ANTIALIASQUALITY",
                "EnableFSAA",
                "FSAAQuality",
                "FSAAMode"};
    return {g23 ? "D3d_D3D_08285629" : "D3d_ANTIALIASFORCEENABLE",
            g23 ? "D3D_D3d_00762911" : "D3d_ANTIALIASENABLE",
            g23 ? "D3d_D3D_70835937" : "D3d_ANTIALIASQUALITY",
            "Ogl_EnableFSAA",
            "Ogl_FSAAQuality",
            "Ogl_FSAAMode"};
}
// The spellings of each family, below generation 23 and from it on.
inline const Names Win9xNames = NamesFor(Win9x, OldestGeneration),
                   Win9xGen23Names = NamesFor(Win9x, FirstNumberedGeneration);
inline const Names NtNames = NamesFor(Nt5, OldestGeneration),
                   NtGen23Names = NamesFor(Nt5, FirstNumberedGeneration);

// Every name the driver has, family by family: the Direct3D names below generation 23, those
// of generation 23, then the OpenGL names.
inline std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    for (int family : {Win9x, Nt5}) {
        const Names& old = family == Win9x ? Win9xNames : NtNames;
        const Names& g23 = family == Win9x ? Win9xGen23Names : NtGen23Names;
        for (const Names* n : {&old, &g23})
            names.insert(names.end(), {n->d3dSwitch, n->d3dEnable, n->d3dQuality});
        names.insert(names.end(), {old.oglSwitch, old.oglQuality, old.oglMode});
    }
    return names;
}

// ---- Numbers ----

const std::uint32_t Gen23SwitchOn = 0x57015990, Gen23SwitchOff = 0x06326293,
                    Gen23Enable = 0x34826659;

// The Direct3D switch and its companion as written for on and for off.
struct SwitchNumbers {
    long generation;
    std::uint32_t switchOn, switchOff, enableOn, enableOff;
};
const SwitchNumbers SwitchRows[] = {{5, 8, 0, 2, 0},
                                    {6, 8, 0, 2, 0},
                                    {12, 4, 0, 2, 2},
                                    {21, 4, 0, 1, 1},
                                    {23, Gen23SwitchOn, Gen23SwitchOff, Gen23Enable, Gen23Enable}};
inline SwitchNumbers SwitchNumbersFor(long generation) {
    for (const SwitchNumbers& row : SwitchRows)
        if (row.generation == generation)
            return row;
    return {generation, 0xBAD, 0xBAD, 0xBAD, 0xBAD};
}
// The switch and the companion written for on or for off at one generation.
inline std::uint32_t D3DSwitchFor(long generation, bool on) {
    SwitchNumbers row = SwitchNumbersFor(generation);
    return on ? row.switchOn : row.switchOff;
}
inline std::uint32_t D3DEnableFor(long generation, bool on) {
    SwitchNumbers row = SwitchNumbersFor(generation);
    return on ? row.enableOn : row.enableOff;
}
// The OpenGL switch, generations 5 and 6, and the OpenGL quality's default beside it.
const std::uint32_t OglSwitchOn = 1, OglSwitchOff = 0, OglQualityDefault = 1;

// From generation 12 on: what the driver stores for each mode (0 none, 1 2x, 2 4x, 3
// Quincunx); the Direct3D switch is on for every mode but 0.
struct ModeNumbers {
    long mode;
    std::uint32_t d3dQuality, oglMode;
};
const ModeNumbers ModeRows[] = {{0, 1, 0}, {1, 1, 3}, {2, 3, 4}, {3, 2, 2}};

// ---- The driver file ----

// The driver's main file in the system directory, whose version resource tells the release.
const char Win9xDriverFile[] = "nvcore.vxd";
const char NtDriverFile[] = "nv4_disp.dll";
inline std::string DriverFileName(int family) {
    return IsNt(family) ? NtDriverFile : Win9xDriverFile;
}
// Its path in a system directory that does not end in a backslash.
inline std::string DriverFileIn(const std::string& directory, int family) {
    return directory + "\\" + DriverFileName(family);
}

// ---- Keys ----

const char ClassDisplayRoot[] = "System\\CurrentControlSet\\Services\\Class\\Display";
const char VideoRoot[] = "System\\CurrentControlSet\\Control\\Video";
// Where Windows 95/98/Me lists the PCI devices, the driver's adapter among them.
const char PciRoot[] = "Enum\\PCI";
// The display class instances 0 to 63 the Windows 95/98/Me writes and scan visit.
const unsigned DisplayInstances = 64;

enum class Api { Direct3D, OpenGL };
// A Windows 95/98/Me display class instance: four upper-case hexadecimal digits (10 is 000A).
inline std::string InstanceKeyPath(unsigned instance) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%04X", instance);
    return std::string(ClassDisplayRoot) + "\\" + digits;
}
// Its settings key for one API.
inline std::string InstanceKeyPath(unsigned instance, Api api) {
    return InstanceKeyPath(instance) +
           (api == Api::Direct3D ? "\\NVIDIA\\Direct3D" : "\\NVIDIA\\OpenGL");
}

// An NT device key of the driver's service ("nv4" or "nv").
inline std::string ServiceKeyPath(const std::string& service, unsigned device) {
    return "System\\CurrentControlSet\\Services\\" + service + "\\Device" + std::to_string(device);
}
// The 20 service keys the NT search may try, in its order.
inline std::vector<std::string> ServiceCandidates() {
    std::vector<std::string> candidates;
    for (unsigned device = 0; device <= 9; device++)
        for (const char* service : {"nv4", "nv"})
            candidates.push_back(ServiceKeyPath(service, device));
    return candidates;
}

// ---- The device map (NT): the live video devices' keys ----

// Made anew at every boot: "\Device\Video0" upward, each a REG_SZ kernel path to one live
// device's key, up to the number in "MaxObjectNumber" (a REG_DWORD).
const char DeviceMapKey[] = "HARDWARE\\DEVICEMAP\\VIDEO";
const char MaxObjectNumberName[] = "MaxObjectNumber";
inline std::string DeviceMapEntryName(unsigned number) {
    return "\\Device\\Video" + std::to_string(number);
}
// A kernel path to a key under HKEY_LOCAL_MACHINE begins so (in any letter case).
const char MachinePathPrefix[] = "\\Registry\\Machine\\";
// A device key's display drivers (REG_MULTI_SZ), by file name without ".dll"; the driver's.
const char InstalledDisplayDriversName[] = "InstalledDisplayDrivers";
const char NtDisplayDriver[] = "nv4_disp";
// The program reads the entries 0 to 31 at most.
const unsigned DeviceMapEntryCount = 32;

} // namespace driver_facts
