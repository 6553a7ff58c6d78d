#include "simdriver.h"

#include <stdio.h>
#include <string.h>

#include <vector>

// WriteVersionedFile patches a copy of these bytes. The size comes as a separate symbol because
// sizeof cannot be applied to an array declared without a bound.
extern "C" const unsigned char DriverTemplateBytes[];
extern "C" const unsigned long DriverTemplateBytesSize;

namespace simdriver {
namespace {

using driver_facts::Nt4;
using driver_facts::Nt5;
using driver_facts::Win9x;
const WindowsVersion Versions[] = {
    {"win95", Win9x}, {"win98", Win9x}, {"winme", Win9x}, {"nt351", Nt4},
    {"nt40", Nt4},    {"win2k", Nt5},   {"winxp", Nt5},   {"win2003", Nt5},
    {"vista", Nt5},   {"win7", Nt5},    {"win10", Nt5},   {nullptr, 0},
};

using driver_facts::ClassDisplayRoot;
const char PciRoot[] = "Enum\\PCI";
// A bridge listed before the adapter, so that the search passes over a device that is not it.
const char OtherDevice[] = "VEN_1039&DEV_0008&SUBSYS_00000000&REV_01";
const char OtherDescription[] = "PCI standard ISA bridge";
const char AdapterDevice[] = "VEN_10DE&DEV_0110&SUBSYS_00000000&REV_B2";
const char PciInstance[] = "000800";
using driver_facts::VideoRoot;
// Subkeys of the video root list in name order, letter case aside. Wine names its own by
// random GUIDs in lower case: the kit's keys are numbered down from the largest name, so that
// they list after Wine's and the last of them (the adapter's, alone) is
// {FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}, or up from the smallest, to list before them.
const char VideoLateStem[] = "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFF";
const char VideoEarlyStem[] = "{00000000-0000-0000-0000-00000000";
const char ServicesRoot[] = "System\\CurrentControlSet\\Services";
const char* const Services[] = {"nv4", "nv"};
// How the device map names a key under HKEY_LOCAL_MACHINE: 2000 and later as Wine does, NT 4 in
// the upper case its video port driver writes; the program takes either.
using driver_facts::MachinePathPrefix;
const char Nt4MachinePathPrefix[] = "\\REGISTRY\\Machine\\";
using driver_facts::MaxObjectNumberName;
using driver_facts::NtDisplayDriver;
const char AppDefaultsRoot[] = "Software\\Wine\\AppDefaults";
// Where the video root's own DACL waits while its access is denied.
const char KitKey[] = "Software\\Velkari Simulated Driver";
const char VideoDaclValue[] = "Video DACL";
// The kit's device map entries as entered, for KeepDeviceMap to enter again: volatile, as the map.
const char MapRecordKey[] = "Software\\Velkari Simulated Driver\\Device map";
// Every right but KEY_CREATE_LINK, which KEY_ALL_ACCESS includes: an open with full access is
// denied, while the explorer of a desktop started later can still create its adapter key below
// the root (without it no program of that desktop can make a window).
const DWORD VideoDeniedAccess = KEY_ALL_ACCESS & ~KEY_CREATE_LINK;
// The dwSignature that opens a VS_FIXEDFILEINFO; WriteVersionedFile searches the template for it.
const DWORD FixedInfoSignature = 0xFEEF04BD;
const int InstanceCount = (int)driver_facts::DisplayInstances;

// Keeps the first message only, since later failures often follow from the first. The string must
// therefore be empty at the start, which Install sees to; a null pointer means the caller wants no
// message.
void Fail(std::string* error, const std::string& what) {
    if (error != nullptr && error->empty())
        *error = what;
}

// Pads to at least four upper-case digits: 10 becomes "000A".
std::string Hex4(unsigned number) {
    char text[16];
    snprintf(text, sizeof(text), "%04X", number);
    return text;
}

// Letter case is ignored, as registry key names ignore it too.
bool IsKitVideoKey(const std::string& name) {
    for (const char* stem : {VideoLateStem, VideoEarlyStem})
        if (_strnicmp(name.c_str(), stem, strlen(stem)) == 0)
            return true;
    return false;
}

bool WriteFileBytes(const std::string& path, const void* data, DWORD size, std::string* error) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail(error, "cannot create " + path);
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, data, size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (!ok)
        Fail(error, "cannot write " + path);
    return ok;
}

// Lays out the two linked halves of a Windows 9x device: the adapter's key below Enum\PCI, whose
// "Driver" value names the display class instance, and the instance key that holds the settings.
// Instance 10 gives "Display\000A". The chain stops at the first failure, and what was made by
// then stays until Remove runs.
bool InstallWin9x(const Layout& layout, std::string* error) {
    // Remove looks only at instances below InstanceCount, so a higher one would never be cleaned
    // up.
    if (layout.instance >= (unsigned)InstanceCount) {
        Fail(error, "the display class instance must be 0 to 63");
        return false;
    }
    std::string other = std::string(PciRoot) + "\\" + OtherDevice + "\\" + PciInstance;
    std::string adapter = std::string(PciRoot) + "\\" + AdapterDevice + "\\" + PciInstance;
    std::string instance = driver_facts::InstanceKeyPath(layout.instance);
    bool ok =
        SetString(HKEY_LOCAL_MACHINE, other, "DeviceDesc", OtherDescription) &&
        SetString(HKEY_LOCAL_MACHINE, adapter, "DeviceDesc", layout.description) &&
        SetString(HKEY_LOCAL_MACHINE, adapter, "Driver", "Display\\" + Hex4(layout.instance)) &&
        SetString(HKEY_LOCAL_MACHINE, instance, "DriverDesc", layout.description) &&
        CreateKey(HKEY_LOCAL_MACHINE, instance + "\\NVIDIA\\Direct3D") &&
        CreateKey(HKEY_LOCAL_MACHINE, instance + "\\NVIDIA\\OpenGL");
    if (!ok)
        Fail(error, "cannot create the PCI and display class keys");
    return ok;
}

// An NT device key naming its device in "Device Description" and listing its display driver
// in "InstalledDisplayDrivers", a list of one; an empty description or driver leaves that
// value out, as a driver that names no device.
bool DescribedKey(const std::string& path, const std::string& description,
                  const std::string& driver, bool isVolatile) {
    if (!CreateKey(HKEY_LOCAL_MACHINE, path, isVolatile))
        return false;
    if (!description.empty() &&
        !SetString(HKEY_LOCAL_MACHINE, path, "Device Description", description, isVolatile))
        return false;
    std::string list = driver + '\0' + '\0';
    return driver.empty() ||
           SetValue(HKEY_LOCAL_MACHINE, path, driver_facts::InstalledDisplayDriversName,
                    REG_MULTI_SZ, list.data(), (DWORD)list.size(), isVolatile);
}

// The key a device map value names, under HKEY_LOCAL_MACHINE, with either prefix; empty for
// another.
std::string MappedKey(const std::string& kernelPath) {
    size_t length = strlen(MachinePathPrefix);
    if (kernelPath.size() <= length ||
        _strnicmp(kernelPath.c_str(), MachinePathPrefix, length) != 0)
        return std::string();
    return kernelPath.substr(length);
}

// Whether the key is one the kit makes: its video keys and the driver's service keys.
bool IsKitKey(const std::string& path) {
    std::string video = std::string(VideoRoot) + "\\";
    if (_strnicmp(path.c_str(), video.c_str(), video.size()) == 0)
        return IsKitVideoKey(path.substr(video.size()));
    for (const std::string& service : driver_facts::ServiceCandidates())
        if (_stricmp(path.c_str(), service.c_str()) == 0)
            return true;
    return false;
}

bool ReadMaxObjectNumber(DWORD* number) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, DeviceMapKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = sizeof(*number);
    bool read = RegQueryValueExA(key, MaxObjectNumberName, nullptr, &type, (BYTE*)number, &size) ==
                    ERROR_SUCCESS &&
                type == REG_DWORD;
    RegCloseKey(key);
    return read;
}

// The entries after those there now, and "MaxObjectNumber", when there, over them all. Wine
// writes the map volatile; made here, it is made so too.
bool EnterInDeviceMap(const Layout& layout, std::string* error) {
    unsigned number = (unsigned)DeviceMap().size();
    for (const std::string& path : LiveKeys(layout)) {
        std::string kernel = KernelPath(layout.family, path);
        if (!SetValue(HKEY_LOCAL_MACHINE, DeviceMapKey, driver_facts::DeviceMapEntryName(number),
                      REG_SZ, kernel.c_str(), (DWORD)kernel.size() + 1, true) ||
            !SetValue(HKEY_CURRENT_USER, MapRecordKey, driver_facts::DeviceMapEntryName(number),
                      REG_SZ, kernel.c_str(), (DWORD)kernel.size() + 1, true)) {
            Fail(error, std::string("cannot enter ") + path + " in " + DeviceMapKey);
            return false;
        }
        number++;
    }
    DWORD maximum;
    if (number > 0 && ReadMaxObjectNumber(&maximum) && maximum < number - 1 &&
        !SetDword(HKEY_LOCAL_MACHINE, DeviceMapKey, MaxObjectNumberName, number - 1)) {
        Fail(error, std::string("cannot raise ") + MaxObjectNumberName);
        return false;
    }
    return true;
}

// The entries that name the kit's keys, and "MaxObjectNumber", when there, lowered to the last
// entry left.
bool RemoveFromDeviceMap(std::string* error) {
    // The record first, so that a keeper enters nothing again.
    bool ok = DeleteTree(HKEY_CURRENT_USER, MapRecordKey);
    std::vector<MapEntry> entries = DeviceMap();
    unsigned left = 0;
    for (unsigned number = 0; number < entries.size(); number++) {
        if (!IsKitKey(MappedKey(entries[number].path))) {
            left = number + 1;
            continue;
        }
        if (!DeleteValue(HKEY_LOCAL_MACHINE, DeviceMapKey, entries[number].value)) {
            Fail(error, "cannot delete " + entries[number].value + " from " + DeviceMapKey);
            ok = false;
        }
    }
    DWORD maximum;
    if (left > 0 && ReadMaxObjectNumber(&maximum) && maximum > left - 1 &&
        !SetDword(HKEY_LOCAL_MACHINE, DeviceMapKey, MaxObjectNumberName, left - 1)) {
        Fail(error, std::string("cannot lower ") + MaxObjectNumberName);
        ok = false;
    }
    DeleteIfEmpty(HKEY_CURRENT_USER, KitKey);
    return ok;
}

// Wine's display code holds this mutex while it writes the device map anew and while it reads
// it back. Wine 8 names it with its terminating zero as part of the name, later versions
// without: both are taken.
std::vector<HANDLE> DisplayDeviceMutexes() {
    typedef LONG(WINAPI * CreateMutant)(HANDLE*, ACCESS_MASK, void*, BOOLEAN);
    struct Name {
        USHORT length, maximumLength;
        const wchar_t* buffer;
    };
    struct Attributes {
        ULONG length;
        HANDLE root;
        Name* name;
        ULONG attributes;
        void *descriptor, *qualityOfService;
    };
    std::vector<HANDLE> mutexes;
    CreateMutant create =
        (CreateMutant)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtCreateMutant");
    DWORD session = 0;
    if (create == nullptr || !ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return mutexes;
    std::wstring path =
        L"\\Sessions\\" + std::to_wstring(session) + L"\\BaseNamedObjects\\display_device_init";
    for (size_t characters : {path.size(), path.size() + 1}) {
        Name name = {(USHORT)(characters * 2), (USHORT)((path.size() + 1) * 2), path.c_str()};
        const ULONG OpenIf = 0x80; // OBJ_OPENIF
        Attributes attributes = {sizeof(attributes), nullptr, &name, OpenIf, nullptr, nullptr};
        HANDLE mutex;
        if (create(&mutex, MUTEX_ALL_ACCESS, &attributes, FALSE) >= 0)
            mutexes.push_back(mutex);
    }
    return mutexes;
}

// The recorded entries that the map lacks now, entered again.
void EnterRecordedEntriesAgain() {
    HKEY record;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, MapRecordKey, 0, KEY_QUERY_VALUE, &record) !=
        ERROR_SUCCESS)
        return;
    std::vector<MapEntry> entries = DeviceMap();
    for (DWORD index = 0;; index++) {
        char name[64], path[1024];
        DWORD nameSize = sizeof(name), size = sizeof(path) - 1;
        if (RegEnumValueA(record, index, name, &nameSize, nullptr, nullptr, (BYTE*)path, &size) !=
            ERROR_SUCCESS)
            break;
        path[size] = 0;
        bool there = false;
        for (const MapEntry& entry : entries)
            there = there || (entry.value == name && entry.path == path);
        if (!there)
            SetValue(HKEY_LOCAL_MACHINE, DeviceMapKey, name, REG_SZ, path, (DWORD)strlen(path) + 1,
                     true);
    }
    RegCloseKey(record);
}

// Wine's desktop writes its display devices below the video root when it starts: have it
// started, and the devices listed.
void StartWinesDisplays() {
    GetDesktopWindow();
    DISPLAY_DEVICEA device = {};
    // EnumDisplayDevicesA needs the structure's size filled in before the call. The answer is not
    // used; the call is made for its side effect.
    device.cb = sizeof(device);
    EnumDisplayDevicesA(nullptr, 0, &device, 0);
}

bool InstallNt(const Layout& layout, std::string* error) {
    // Wine's own keys first, so that the program, started later, meets the layout as laid out.
    StartWinesDisplays();
    // Below the volatile video root only volatile keys can be made.
    for (const VideoKey& video : VideoKeys(layout)) {
        std::string path = VideoKeyPath(video.name);
        if (!DescribedKey(path, video.description, video.driver, true)) {
            Fail(error, "cannot create the volatile video key " + path);
            return false;
        }
    }
    if (layout.ntKey == NtKey::Service) {
        if (layout.device > 9 || (layout.service != "nv4" && layout.service != "nv")) {
            Fail(error, "the service must be nv4 or nv and the device 0 to 9");
            return false;
        }
        std::string path = driver_facts::ServiceKeyPath(layout.service, layout.device);
        if (!DescribedKey(path, layout.description, NtDisplayDriver, false)) {
            Fail(error, "cannot create " + path);
            return false;
        }
    }
    return EnterInDeviceMap(layout, error);
}

// Assumes that Remove has already deleted both possible driver files; that is why the Missing case
// has nothing to do.
bool InstallFile(const Layout& layout, std::string* error) {
    std::string path = DriverFilePath(layout.kind);
    switch (layout.file) {
    case DriverFile::Versioned:
        return WriteVersionedFile(path, layout.fileVersionMS, layout.fileVersionLS, error);
    case DriverFile::NoVersion: {
        static const char text[] = "A driver file without a version resource.\r\n";
        // One less than the array's size, to leave the terminating zero out of the file.
        return WriteFileBytes(path, text, sizeof(text) - 1, error);
    }
    case DriverFile::Missing:
        return true;
    }
    return false;
}

// Sets *exists in every case. A missing key returns false with *exists false, so callers must look
// at both results.
bool HasContent(HKEY root, const std::string& path, bool* exists) {
    HKEY key;
    *exists = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (!*exists)
        return false;
    DWORD subkeys = 0, values = 0;
    LONG result = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                   &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    // A failed query counts as content, so that DeleteIfEmpty leaves alone a key it could not look
    // into.
    return result != ERROR_SUCCESS || subkeys != 0 || values != 0;
}
} // namespace

DriverKind DriverKindOf(int family) {
    return family == Win9x ? DriverKind::Win9x : DriverKind::Nt;
}

const WindowsVersion* WindowsVersions() {
    return Versions;
}

// Ignores letter case and returns null for an unknown name; the pointer leads into the static
// table and need not be freed.
const WindowsVersion* FindWindowsVersion(const std::string& name) {
    for (const WindowsVersion* version = Versions; version->name != nullptr; version++)
        if (_stricmp(version->name, name.c_str()) == 0)
            return version;
    return nullptr;
}

bool LayoutFor(const std::string& windowsVersion, WORD fourth, Layout* layout) {
    const WindowsVersion* version = FindWindowsVersion(windowsVersion);
    if (version == nullptr)
        return false;
    *layout = Layout();
    layout->kind = DriverKindOf(version->family);
    layout->family = version->family;
    if (layout->kind == DriverKind::Win9x)
        layout->description = "NVIDIA GeForce2 MX/MX 400";
    layout->fileVersionLS = (layout->fileVersionLS & 0xFFFF0000) | fourth;
    return true;
}

// Works from the layout alone and does not check that the key exists. For the video case it takes
// the name from VideoKeys, the same source InstallNt uses, and it returns an empty string if the
// adapter has no key there.
std::string Direct3DKeyPath(const Layout& layout) {
    if (layout.kind == DriverKind::Win9x)
        return driver_facts::InstanceKeyPath(layout.instance, driver_facts::Api::Direct3D);
    if (layout.ntKey == NtKey::Service)
        return driver_facts::ServiceKeyPath(layout.service, layout.device);
    for (const VideoKey& video : VideoKeys(layout))
        if (video.adapter)
            return VideoKeyPath(video.name);
    return std::string();
}

// Windows 9x has separate Direct3D and OpenGL keys below the instance; on NT both share one key.
std::string OpenGLKeyPath(const Layout& layout) {
    if (layout.kind == DriverKind::Win9x)
        return driver_facts::InstanceKeyPath(layout.instance, driver_facts::Api::OpenGL);
    return Direct3DKeyPath(layout);
}

std::vector<VideoKey> VideoKeys(const Layout& layout) {
    std::vector<VideoKey> keys;
    if (layout.kind != DriverKind::Nt)
        return keys;
    for (const std::string& description : layout.staleBefore)
        keys.push_back({"", description, NtDisplayDriver, false, false});
    for (const Display& display : layout.displaysBefore)
        keys.push_back({"", display.description, display.driver, false, true});
    if (layout.ntKey == NtKey::Video)
        keys.push_back({"", layout.description, NtDisplayDriver, true, true});
    for (const Display& display : layout.displaysAfter)
        keys.push_back({"", display.description, display.driver, false, true});
    for (const std::string& description : layout.staleAfter)
        keys.push_back({"", description, NtDisplayDriver, false, false});
    char name[64];
    for (size_t i = 0; i < keys.size(); i++) {
        unsigned number =
            layout.videoBeforeWine ? (unsigned)i : 0xFFFFu - (unsigned)(keys.size() - 1 - i);
        snprintf(name, sizeof(name), "%s%04X}",
                 layout.videoBeforeWine ? VideoEarlyStem : VideoLateStem, number);
        keys[i].name = name;
    }
    return keys;
}

// The settings lie in the subkey 0000 of the GUID key. Remove deletes the GUID key itself, so that
// no empty parent stays behind.
std::string VideoKeyPath(const std::string& name) {
    return std::string(VideoRoot) + "\\" + name + "\\0000";
}

std::vector<MapEntry> DeviceMap() {
    std::vector<MapEntry> entries;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, DeviceMapKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return entries;
    for (unsigned number = 0;; number++) {
        std::string name = driver_facts::DeviceMapEntryName(number);
        char path[1024];
        DWORD size = sizeof(path) - 1;
        if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, (BYTE*)path, &size) !=
            ERROR_SUCCESS)
            break;
        path[size] = 0;
        entries.push_back({name, path});
    }
    RegCloseKey(key);
    return entries;
}

std::vector<std::string> LiveKeys(const Layout& layout) {
    std::vector<std::string> keys;
    for (const VideoKey& video : VideoKeys(layout))
        if (video.live)
            keys.push_back(VideoKeyPath(video.name));
    // NT 4 runs the device from the driver's service key; from 2000 on the map names video keys
    // only, so a driver kept in its service key there has no entry.
    if (layout.kind == DriverKind::Nt && layout.ntKey == NtKey::Service &&
        layout.family == driver_facts::Nt4)
        keys.insert(keys.begin() + (long)layout.displaysBefore.size(),
                    driver_facts::ServiceKeyPath(layout.service, layout.device));
    return keys;
}

std::string KernelPath(int family, const std::string& path) {
    return (family == driver_facts::Nt4 ? Nt4MachinePathPrefix : MachinePathPrefix) + path;
}

// The release is the fourth version part without its last two digits: 4523 belongs to release 45.
int GenerationOf(WORD fourth) {
    return (int)driver_facts::GenerationOfRelease(fourth / 100u);
}

// The reverse of GenerationOf: takes the first table row of the generation and multiplies its
// release by 100, so release 45 gives 4500. If no row matches, *fourth is left unchanged.
bool FirstFourthOf(int generation, WORD* fourth) {
    for (const driver_facts::ReleaseRange& row : driver_facts::ReleaseRanges)
        if (row.generation == generation) {
            *fourth = (WORD)(row.firstRelease * 100);
            return true;
        }
    return false;
}

// A file without a version, or no file at all, gives the generation for unreadable versions,
// whatever fileVersionLS holds.
int LayoutGeneration(const Layout& layout) {
    if (layout.file != DriverFile::Versioned)
        return (int)driver_facts::UnreadableGeneration;
    return GenerationOf((WORD)(layout.fileVersionLS & 0xFFFF));
}

driver_facts::Names DriverValueNames(DriverKind kind, int generation) {
    return driver_facts::NamesFor(kind == DriverKind::Nt ? driver_facts::Nt5 : driver_facts::Win9x,
                                  generation);
}

// Both types hold the same four bytes when written through SetDword, which takes the type as a
// parameter for this reason.
DWORD DriverValueType(DriverKind kind) {
    return kind == DriverKind::Win9x ? REG_DWORD : REG_BINARY;
}

std::string DriverFilePath(DriverKind kind) {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, sizeof(directory));
    // GetSystemDirectoryA returns 0 on failure and the size it needs when the buffer is too small,
    // so both mean there is no usable path.
    if (length == 0 || length >= sizeof(directory))
        return std::string();
    std::string path = directory;
    // The system directory normally comes without a trailing backslash, but a root directory has
    // one. The length test above ensures that the string is not empty here.
    if (path.back() != '\\')
        path += '\\';
    return path +
           (kind == DriverKind::Win9x ? driver_facts::Win9xDriverFile : driver_facts::NtDriverFile);
}

bool WriteVersionedFile(const std::string& path, DWORD fileVersionMS, DWORD fileVersionLS,
                        std::string* error) {
    // A private copy, because the template itself is constant and each call may set another
    // version.
    std::vector<unsigned char> bytes(DriverTemplateBytes,
                                     DriverTemplateBytes + DriverTemplateBytesSize);
    size_t at = 0;
    // Steps by four because version resources are aligned to 32 bits. The bound leaves room for
    // the 16 bytes patched below, so the loop ends either on the signature or with too few bytes
    // left; the test after it tells the two apart.
    for (; at + 16 <= bytes.size(); at += 4) {
        DWORD word;
        memcpy(&word, &bytes[at], 4);
        if (word == FixedInfoSignature)
            break;
    }
    if (at + 16 > bytes.size()) {
        Fail(error, "the template has no VS_FIXEDFILEINFO");
        return false;
    }
    // dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS.
    memcpy(&bytes[at + 8], &fileVersionMS, 4);
    memcpy(&bytes[at + 12], &fileVersionLS, 4);
    return WriteFileBytes(path, bytes.data(), (DWORD)bytes.size(), error);
}

// Clears the old installation first, so that nothing of an earlier layout mixes with the new one.
// After a failure the parts already made stay in place until Remove runs.
bool Install(const Layout& layout, std::string* error) {
    if (error != nullptr)
        error->clear();
    if (!Remove(error))
        return false;
    bool keys =
        layout.kind == DriverKind::Win9x ? InstallWin9x(layout, error) : InstallNt(layout, error);
    // The access is denied last, once the video keys have been created. A layout with videoAccess
    // set skips that step.
    return keys && InstallFile(layout, error) && (layout.videoAccess || DenyVideoAccess(error));
}

bool Remove(std::string* error) {
    bool ok = RestoreVideoAccess(error);
    ok = RemoveFromDeviceMap(error) && ok;
    auto tree = [&](const std::string& path) {
        if (!DeleteTree(HKEY_LOCAL_MACHINE, path)) {
            Fail(error, "cannot delete " + path);
            ok = false;
        }
    };
    tree(std::string(PciRoot) + "\\" + OtherDevice);
    tree(std::string(PciRoot) + "\\" + AdapterDevice);
    DeleteIfEmpty(HKEY_LOCAL_MACHINE, PciRoot);
    DeleteIfEmpty(HKEY_LOCAL_MACHINE, "Enum");
    for (int n = 0; n < InstanceCount; n++) {
        std::string instance = driver_facts::InstanceKeyPath(n);
        if (!KeyExists(HKEY_LOCAL_MACHINE, instance))
            continue;
        tree(instance + "\\NVIDIA");
        // The kit's own description value; other values mean the key is not only ours.
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, instance.c_str(), 0, KEY_ALL_ACCESS, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, "DriverDesc");
            RegCloseKey(key);
        }
        DeleteIfEmpty(HKEY_LOCAL_MACHINE, instance);
    }
    DeleteIfEmpty(HKEY_LOCAL_MACHINE, ClassDisplayRoot);
    DeleteIfEmpty(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class");
    for (const std::string& name : SubkeyNames(HKEY_LOCAL_MACHINE, VideoRoot))
        if (IsKitVideoKey(name))
            tree(std::string(VideoRoot) + "\\" + name);
    for (const char* service : Services) {
        for (unsigned device = 0; device <= 9; device++)
            tree(driver_facts::ServiceKeyPath(service, device));
        DeleteIfEmpty(HKEY_LOCAL_MACHINE, std::string(ServicesRoot) + "\\" + service);
    }
    for (DriverKind kind : {DriverKind::Win9x, DriverKind::Nt}) {
        std::string path = DriverFilePath(kind);
        if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
            Fail(error, "cannot delete " + path);
            ok = false;
        }
    }
    return ok;
}

void KeepDeviceMap() {
    std::vector<HANDLE> mutexes = DisplayDeviceMutexes();
    // Wine empties the display devices' own keys first, the map after them: watching both
    // queues this process for the mutex well before the writer lets it go.
    const char* const watched[] = {DeviceMapKey, "System\\CurrentControlSet\\Enum\\DISPLAY"};
    HKEY keys[2] = {};
    HANDLE events[2] = {};
    DWORD count = 0;
    for (const char* path : watched) {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_NOTIFY, &keys[count]) != ERROR_SUCCESS)
            continue;
        events[count++] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    for (;;) {
        for (DWORD i = 0; i < count; i++)
            RegNotifyChangeKeyValue(keys[i], TRUE,
                                    REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, events[i],
                                    TRUE);
        for (HANDLE mutex : mutexes)
            WaitForSingleObject(mutex, INFINITE);
        EnterRecordedEntriesAgain();
        for (HANDLE mutex : mutexes)
            ReleaseMutex(mutex);
        if (count == 0 || WaitForMultipleObjects(count, events, FALSE, INFINITE) == WAIT_FAILED)
            Sleep(100);
    }
}

// Wine's displays must have been started first, or its keys might not be there to list.
std::vector<std::string> WinesVideoKeys() {
    StartWinesDisplays();
    std::vector<std::string> names;
    for (const std::string& name : SubkeyNames(HKEY_LOCAL_MACHINE, VideoRoot))
        if (!IsKitVideoKey(name))
            names.push_back(name);
    return names;
}

// Saves the root's DACL below HKEY_CURRENT_USER, replaces it with one that grants everyone
// VideoDeniedAccess only, and then checks that the registry obeys it. RestoreVideoAccess reverses
// this.
bool DenyVideoAccess(std::string* error) {
    // Before the root turns read-only.
    StartWinesDisplays();
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, VideoRoot, 0, READ_CONTROL | WRITE_DAC, &key) !=
        ERROR_SUCCESS) {
        Fail(error, std::string("cannot open ") + VideoRoot + " to change its DACL");
        return false;
    }
    // The original, unless an earlier denial already kept it.
    bool ok = true;
    HKEY kit;
    bool kept = false;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KitKey, 0, KEY_QUERY_VALUE, &kit) == ERROR_SUCCESS) {
        kept = RegQueryValueExA(kit, VideoDaclValue, nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
        RegCloseKey(kit);
    }
    // Saving again after an earlier denial would store the restricted DACL as the original, and
    // the real one would be lost.
    if (!kept) {
        DWORD size = 0;
        // The call without a buffer only asks for the size. Its result is ignored because a size
        // still at 0 shows the failure.
        RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
        std::vector<BYTE> original(size);
        ok = size != 0 &&
             RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, original.data(), &size) ==
                 ERROR_SUCCESS &&
             SetValue(HKEY_CURRENT_USER, KitKey, VideoDaclValue, REG_BINARY, original.data(), size,
                      false);
        if (!ok)
            Fail(error, std::string("cannot keep the DACL of ") + VideoRoot);
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    // One entry is all it holds: 8 bytes of ACL header, 8 of entry header and mask, and 12 for the
    // SID with its single subauthority, 28 in all.
    BYTE aclBytes[128];
    PACL acl = (PACL)aclBytes;
    SECURITY_DESCRIPTOR descriptor;
    // The DACL is replaced only if the original is kept, since otherwise it could not be put back.
    if (ok) {
        // No deny entry is needed: a right that the one allow entry does not list is refused, and
        // so is any open that asks for it.
        ok = AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                      &everyone) &&
             InitializeAcl(acl, sizeof(aclBytes), ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, VideoDeniedAccess, everyone) &&
             InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
             RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
        if (!ok)
            Fail(error, std::string("cannot set the DACL of ") + VideoRoot);
    }
    if (everyone != nullptr)
        FreeSid(everyone);
    RegCloseKey(key);
    // Tests with a fresh open, because a handle keeps the rights it was opened with. If full
    // access still works, the simulation would prove nothing, so this counts as a failure.
    if (ok && VideoFullyAccessible()) {
        Fail(error, std::string("the registry does not enforce the DACL of ") + VideoRoot);
        ok = false;
    }
    return ok;
}

// Does nothing and succeeds if the kit's key is absent, so Remove can call it whether or not
// access was denied.
bool RestoreVideoAccess(std::string* error) {
    HKEY kit;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KitKey, 0, KEY_ALL_ACCESS, &kit) != ERROR_SUCCESS)
        return true;
    DWORD size = 0;
    bool kept =
        RegQueryValueExA(kit, VideoDaclValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    std::vector<BYTE> original(size);
    bool ok = true;
    if (kept && size != 0 &&
        RegQueryValueExA(kit, VideoDaclValue, nullptr, nullptr, original.data(), &size) ==
            ERROR_SUCCESS) {
        HKEY key;
        // Asks for WRITE_DAC alone: the restricted DACL still grants that, while an open with full
        // access would be refused.
        ok = RegOpenKeyExA(HKEY_LOCAL_MACHINE, VideoRoot, 0, WRITE_DAC, &key) == ERROR_SUCCESS;
        if (ok) {
            ok =
                RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, original.data()) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
        if (!ok)
            Fail(error, std::string("cannot give ") + VideoRoot + " its DACL back");
    }
    // The saved DACL is dropped only after success, so that a failed restore can be tried again.
    if (ok)
        RegDeleteValueA(kit, VideoDaclValue);
    RegCloseKey(kit);
    if (ok)
        DeleteIfEmpty(HKEY_CURRENT_USER, KitKey);
    return ok;
}

// Also false when the video root does not exist.
bool VideoFullyAccessible() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, VideoRoot, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Makes Wine report the given Windows version to one program, by its file name, for the current
// user. The table's spelling is written and not the caller's, so "WinXP" is stored as "winxp".
bool SetAppVersion(const std::string& exeName, const std::string& windowsVersion,
                   std::string* error) {
    const WindowsVersion* version = FindWindowsVersion(windowsVersion);
    if (version == nullptr) {
        Fail(error, "unknown Windows version " + windowsVersion);
        return false;
    }
    std::string path = std::string(AppDefaultsRoot) + "\\" + exeName;
    if (!SetValue(HKEY_CURRENT_USER, path, "Version", REG_SZ, version->name,
                  (DWORD)strlen(version->name) + 1, false)) {
        Fail(error, "cannot write " + path);
        return false;
    }
    return true;
}

// Removes only the Version value and drops the program's key if nothing else is left in it. A key
// or value that is already gone counts as success.
bool ClearAppVersion(const std::string& exeName) {
    std::string path = std::string(AppDefaultsRoot) + "\\" + exeName;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return true;
    LONG result = RegDeleteValueA(key, "Version");
    RegCloseKey(key);
    DeleteIfEmpty(HKEY_CURRENT_USER, path);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// Creates the key if needed. isVolatile matters only then: a key that already exists keeps the
// kind it was made with.
bool SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
              const void* data, DWORD size, bool isVolatile) {
    HKEY key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr,
                        isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExA(key, name.c_str(), 0, type, (const BYTE*)data, size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Succeeds for a key that already exists and leaves its contents alone.
bool CreateKey(HKEY root, const std::string& path, bool isVolatile) {
    HKEY key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr,
                        isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text,
               bool isVolatile) {
    // The size includes the terminating zero, as REG_SZ data should.
    return SetValue(root, path, name, REG_SZ, text.c_str(), (DWORD)text.size() + 1, isVolatile);
}

bool SetDword(HKEY root, const std::string& path, const std::string& name, DWORD number,
              DWORD type) {
    return SetValue(root, path, name, type, &number, 4, false);
}

// The wanted end state is that the value is gone, so a missing key or value is a success. A key
// that can be read but not opened for writing is a failure.
bool DeleteValue(HKEY root, const std::string& path, const std::string& name) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return !KeyExists(root, path);
    LONG result = RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// Asks whether the key can be opened for reading, so one that refuses this counts as absent too.
bool KeyExists(HKEY root, const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A key that cannot be opened gives an empty list, the same as one without subkeys.
std::vector<std::string> SubkeyNames(HKEY root, const std::string& path) {
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; index++) {
        char name[256];
        // Must be set again for every call, because RegEnumKeyExA overwrites it with the length of
        // the name found.
        DWORD size = sizeof(name);
        if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    RegCloseKey(key);
    return names;
}

// Children go first because RegDeleteKeyA refuses a key that still has subkeys. Results on the way
// down are not checked: a child that stays keeps its parents in place, and the last test finds
// that out.
bool DeleteTree(HKEY root, const std::string& path) {
    if (!KeyExists(root, path))
        return true;
    std::vector<std::string> children = SubkeyNames(root, path);
    for (const std::string& child : children)
        DeleteTree(root, path + "\\" + child);
    RegDeleteKeyA(root, path.c_str());
    return !KeyExists(root, path);
}

void DeleteIfEmpty(HKEY root, const std::string& path) {
    bool exists;
    // HasContent must run first, because it is what sets exists.
    if (!HasContent(root, path, &exists) && exists)
        RegDeleteKeyA(root, path.c_str());
}

} // namespace simdriver
