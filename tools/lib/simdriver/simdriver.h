// Simulated NVIDIA display driver for running Velkari under Wine: the registry keys and
// identifying values the driver leaves behind, and its main file with a chosen file version,
// laid out in the real registry and system directory of the running Wine prefix.
//
// Keys below System\CurrentControlSet\Control\Video are volatile in Wine: they vanish when the
// prefix's wineserver stops, so install within one running wineserver session.
#pragma once
#include <windows.h>

#include "driver_facts.h"

#include <string>
#include <utility>
#include <vector>

namespace simdriver {

// The two drivers NVIDIA made, one for Windows 95/98/Me and one for NT, each with its own
// keys, value types and file; the platform family (0 Win9x, 1 Nt4, 2 Nt5, as the program's
// OsFamily) decides which one a Windows version gets.
enum class DriverKind { Win9x, Nt };
DriverKind DriverKindOf(int family);

// The Windows versions Wine can be told to report, by their AppDefaults names: a new one is a
// row of the table in simdriver.cpp, which `simdriver list` prints for the run command's help
// and the docs.
struct WindowsVersion {
    const char* name; // "win98", "nt40", "win2k", "winxp", ...
    int family;       // what the program's platform family becomes: driver_facts::Win9x, Nt4 or Nt5
};
// nullptr for a name Wine does not know (compared without regard to letter case).
const WindowsVersion* FindWindowsVersion(const std::string& name);
// All known versions, terminated by an entry whose name is nullptr.
const WindowsVersion* WindowsVersions();

// Where the NT driver keeps its settings.
enum class NtKey {
    Video,   // System\CurrentControlSet\Control\Video\{FFFFFFFF-...}\0000, created volatile
    Service, // System\CurrentControlSet\Services\<service>\Device<device>
    None,    // nowhere: no NVIDIA driver, only the other display devices of the layout
};

enum class DriverFile {
    Versioned, // the template DLL with the chosen file version
    NoVersion, // a file without a version resource
    Missing,   // no driver file at all
};

// The display driver the kit gives another device unless told otherwise, by its file name
// without ".dll" as "InstalledDisplayDrivers" lists it: vga.dll, Windows' own standard VGA
// driver (this driver's is driver_facts::NtDisplayDriver).
const char OtherDisplayDriver[] = "vga";

// NT: another display device's video key: its "0000" key's "Device Description" and its display
// driver; an empty driver leaves "InstalledDisplayDrivers" out, as Wine's own adapter key has it.
struct Display {
    std::string description;
    std::string driver = OtherDisplayDriver;
    Display(const char* text) : description(text) {}
    Display(std::string text, std::string displayDriver = OtherDisplayDriver)
        : description(std::move(text)), driver(std::move(displayDriver)) {}
};

struct Layout {
    DriverKind kind = DriverKind::Nt;
    // The platform family the layout is for (driver_facts::Win9x, Nt4 or Nt5): on NT 4 the
    // device map spells its prefix "\REGISTRY\Machine\" and may name a service key.
    int family = driver_facts::Nt5;
    // Win9x: the display class instance (0..63) the PCI instance's "Driver" value names and
    // below which the Direct3D and OpenGL keys are created.
    unsigned instance = 0;
    // The adapter's name: "DeviceDesc" on Win9x, "Device Description" on NT (in the video key
    // or the service key). On NT an empty one leaves the value out, as a driver that names
    // no device.
    std::string description = "NVIDIA GeForce4 Ti 4600";
    NtKey ntKey = NtKey::Video;
    // NT: other display devices below the video root, each a key of its own whose "0000" key
    // names the device in its "Device Description" and lists its display driver (another
    // maker's adapter, a mirror or remote-desktop driver): those listed before the adapter's
    // key and those after it. They are laid out whatever ntKey says; without the adapter's key
    // they follow one another. Each is live: entered in the device map.
    std::vector<Display> displaysBefore, displaysAfter;
    // NT: stale video keys, left by adapters this machine ran once (an earlier card): each
    // names the driver in its description and its "InstalledDisplayDrivers", as the adapter's
    // does, but is not in the device map. Listed before the other devices before the adapter,
    // or after those after it.
    std::vector<std::string> staleBefore, staleAfter;
    // NT: the kit's video keys (the adapter's and the other devices') listed after Wine's own
    // adapter keys, the adapter's last when no device follows it; or all before Wine's keys,
    // which then come last.
    bool videoBeforeWine = false;
    // False: the video root may be read but not opened with full access (DenyVideoAccess), as
    // for a user without the rights, so that a search for the driver's keys turns to the
    // service keys.
    bool videoAccess = true;
    std::string service = "nv4"; // "nv4" or "nv"
    unsigned device = 0;         // 0..9
    DriverFile file = DriverFile::Versioned;
    // The file version a.b.c.d is (MS >> 16).(MS & 0xFFFF).(LS >> 16).(LS & 0xFFFF); the
    // program's release is the fourth number divided by 100.
    DWORD fileVersionMS = 0x0006000E;        // 6.14
    DWORD fileVersionLS = 0x000A0000 | 2300; // 10.2300
};

// A layout for a Windows version name with the fourth version number `fourth` (e.g. 2300
// for generation 23). False for an unknown name.
bool LayoutFor(const std::string& windowsVersion, WORD fourth, Layout* layout);

// Removes any earlier simulation, then lays out the keys, values and file. False with a
// reason in *error when something could not be made.
bool Install(const Layout& layout, std::string* error = nullptr);
// Removes every key, value and file any Install can make, and gives the video root its own
// access back; what is not there is skipped.
bool Remove(std::string* error = nullptr);

// HKLM\System\CurrentControlSet\Control\Video with a DACL that allows every right but
// KEY_CREATE_LINK, which Wine enforces: opened with KEY_ALL_ACCESS it answers
// ERROR_ACCESS_DENIED, while a desktop started later still makes its adapter key there (a
// read-only root left such a desktop without a display driver, and every program in it failed
// to start). Deleting it instead would hang Wine's desktop. Its original DACL is
// kept in HKCU\Software\Velkari Simulated Driver until RestoreVideoAccess puts it back, from
// this process or any later one; denying twice keeps the first original.
bool DenyVideoAccess(std::string* error = nullptr);
// Puts the kept DACL back; true also when there is nothing to put back.
bool RestoreVideoAccess(std::string* error = nullptr);
// Whether the video root opens with full access now.
bool VideoFullyAccessible();

// The settings key paths under HKEY_LOCAL_MACHINE where the layout's driver keeps its
// values: the program's for a layout it is meant to find (empty for NtKey::None).
std::string Direct3DKeyPath(const Layout& layout);
std::string OpenGLKeyPath(const Layout& layout);
// The video root's subkeys that Wine's desktop writes for its own display devices (started
// first when it is not running), in the order the registry lists them.
std::vector<std::string> WinesVideoKeys();
// The video root's subkeys the kit makes for the layout, in the order the registry lists
// them, each with its "0000" key's "Device Description" ("" for the adapter's key without one),
// the display driver "InstalledDisplayDrivers" lists ("" for none), and whether the device map
// names it.
struct VideoKey {
    std::string name, description, driver;
    bool adapter, live;
};
std::vector<VideoKey> VideoKeys(const Layout& layout);
// The "0000" key below a video root subkey, under HKEY_LOCAL_MACHINE.
std::string VideoKeyPath(const std::string& name);

// HKLM\HARDWARE\DEVICEMAP\VIDEO, made anew at every boot (volatile): its "\Device\VideoN"
// values name the key of each live video device as a kernel path, "\Registry\Machine\"
// and the path under HKEY_LOCAL_MACHINE. Wine writes "\Device\Video0" for its own adapter
// each time a desktop starts, dropping what others added. The kit enters the layout's live
// keys after the entries it finds, in the order they list (on NT 4 the driver's service key
// in the adapter's place), and raises "MaxObjectNumber" over them when it is there; removal
// takes out the entries that name the kit's keys and lowers it again.
using driver_facts::DeviceMapKey;
struct MapEntry {
    std::string value, path; // "\Device\Video1", the kernel path it holds
};
// The "\Device\VideoN" values there now, in number order, up to the first missing number.
std::vector<MapEntry> DeviceMap();
// The keys (under HKEY_LOCAL_MACHINE) the kit enters for the layout, in its order.
std::vector<std::string> LiveKeys(const Layout& layout);
// A key under HKEY_LOCAL_MACHINE as the device map of that family names it.
std::string KernelPath(int family, const std::string& path);
// Every program that joins a Wine desktop of its own (explorer /desktop=...) writes the map
// anew when it starts, before its first window is made. This enters the kit's last entries
// again each time, until the process ends: under the mutex Wine's display code writes and reads
// the map with, so that the program reads them back. One keeper a prefix suffices; it follows
// every later Install and Remove.
void KeepDeviceMap();

// The driver's own format, from the tests' driver facts rather than the program: which
// generation a driver file's fourth version number belongs to, and the names under which that
// generation keeps its anti-aliasing values in each kind of driver. The generation of a driver
// file's fourth version number.
int GenerationOf(WORD fourth);
// The first fourth version number of a generation in the table; false for one that is not there.
bool FirstFourthOf(int generation, WORD* fourth);
// The generation the layout's driver file tells: without a readable version the program is to
// take the driver for generation 12.
int LayoutGeneration(const Layout& layout);

driver_facts::Names DriverValueNames(DriverKind kind, int generation);
// Windows 95/98/Me keeps the values as REG_DWORD, NT as 4 bytes of REG_BINARY.
DWORD DriverValueType(DriverKind kind);

// The full path of the driver file in this process's system directory.
std::string DriverFilePath(DriverKind kind);
// Writes the template DLL to `path` with the given version numbers in its VS_FIXEDFILEINFO.
bool WriteVersionedFile(const std::string& path, DWORD fileVersionMS, DWORD fileVersionLS,
                        std::string* error = nullptr);

// HKCU\Software\Wine\AppDefaults\<exeName>\Version: the Windows version Wine reports to a
// program of that file name from its next start. Clearing removes the value.
bool SetAppVersion(const std::string& exeName, const std::string& windowsVersion,
                   std::string* error = nullptr);
bool ClearAppVersion(const std::string& exeName);

// Small registry tools the kit uses, for tests that shape unusual layouts. Paths are relative
// to `root`; created keys are volatile when asked (required below a volatile parent).
bool CreateKey(HKEY root, const std::string& path, bool isVolatile = false);
// The value, its key created first when missing.
bool SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
              const void* data, DWORD size, bool isVolatile = false);
bool SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text,
               bool isVolatile = false);
bool SetDword(HKEY root, const std::string& path, const std::string& name, DWORD number,
              DWORD type = REG_DWORD);
// Deletes the value if it is there; true when it is gone afterwards (or its key is missing).
bool DeleteValue(HKEY root, const std::string& path, const std::string& name);
bool KeyExists(HKEY root, const std::string& path);
// Deletes the key with everything below it; true when it is gone afterwards.
bool DeleteTree(HKEY root, const std::string& path);
// The names of a key's subkeys in the order the registry lists them; none when it won't open.
std::vector<std::string> SubkeyNames(HKEY root, const std::string& path);
// Deletes the key if it has neither subkeys nor values.
void DeleteIfEmpty(HKEY root, const std::string& path);

} // namespace simdriver
