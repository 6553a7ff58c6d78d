// Where the display driver keeps its Direct3D and OpenGL settings.
#include "driver/driver.h"
#include "common/basics.h"
#include "common/registry.h"
#include "common/state.h"
#include "common/text.h"

const char Direct3DKeyTemplate[] =
    "System\\CurrentControlSet\\Services\\Class\\Display\\%04X\\NVIDIA\\Direct3D";
const char OpenGLKeyTemplate[] =
    "System\\CurrentControlSet\\Services\\Class\\Display\\%04X\\NVIDIA\\OpenGL";
static const char PciRoot[] = "Enum\\PCI";
static const char PciDeviceTemplate[] = "Enum\\PCI\\%s";
static const char PciInstanceTemplate[] = "%s\\%s";
static const char VideoRoot[] = "System\\CurrentControlSet\\Control\\Video";
static const char VideoCandidateTemplate[] = "%s\\%s\\0000";
// The service device keys; the last character is replaced by the device digit.
static const char* const ServiceCandidates[] = {
    "System\\CurrentControlSet\\Services\\nv4\\Device0",
    "System\\CurrentControlSet\\Services\\nv\\Device0",
};
static const char* const AdapterNames[] = {"geforce", "quadro"};
static const char DisplayClassWord[] = "Display";
// The driver's display driver file, without ".dll", as a device key lists it (lower case).
static const char DisplayDriverName[] = "nv4_disp";
// The device map: a value per live video device, each a kernel path to that device's key.
static const char DeviceMapKey[] = "HARDWARE\\DEVICEMAP\\VIDEO";
static const char MapEntryNamePrefix[] = "\\Device\\Video";
static const char MapKeyPrefix[] = "\\Registry\\Machine\\";

const DWORD Win9xSubkeyNameSize = 255; // names up to 254 characters
const DWORD NtSubkeyNameSize = 256;    // names up to 255 characters
const DWORD DescriptionSize = 63;      // a value longer than this, terminator included, is missing
const int ServiceDeviceCount = 10;
// The video port numbers a device map entry for each head of each adapter, the VGA-compatible
// device and each mirror driver: far fewer than 32 on any machine. The bound keeps a broken
// "MaxObjectNumber" from costing more than a few dozen reads.
const unsigned MapEntryCount = 32;
const size_t MapEntryNameSize = sizeof(MapEntryNamePrefix) + 2; // two digits at most
static_assert(MapEntryCount <= 100, "entry numbers of two digits at most");
// A kernel path whose part after the prefix fits a key path.
const DWORD MapEntrySize = sizeof(MapKeyPrefix) - 1 + KeyPathSize;
// Room for far more display drivers than a device loads (one, or on NT 4 a few); a longer
// value counts as missing, since what the platform leaves in the buffer then is undefined.
const DWORD DisplayDriversSize = 256;

// An identifying text value, up to its first zero and never beyond the 63 bytes read. A value
// that does not fit counts as missing: what the platform left in the buffer then is undefined.
static bool ReadDescription(HKEY key, const char* name, char text[DescriptionSize + 1]) {
    BYTE buffer[DescriptionSize];
    DWORD size = DescriptionSize;
    if (RegQueryValueExA(key, name, NULL, NULL, buffer, &size) != ERROR_SUCCESS)
        return false;
    DWORD length = 0;
    for (; length < size && length < DescriptionSize && buffer[length] != 0; length++)
        text[length] = (char)buffer[length];
    text[length] = 0;
    return true;
}

static char LowerLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

static bool NamesThisDriver(const char* description) {
    char lower[DescriptionSize + 1];
    size_t length = 0;
    for (; description[length] != 0 && length < DescriptionSize; length++)
        lower[length] = LowerLetter(description[length]);
    lower[length] = 0;
    for (size_t i = 0; i < COUNT_OF(AdapterNames); i++)
        if (FindInText(lower, AdapterNames[i]) != NULL)
            return true;
    return false;
}

// "Display\<instance>", the word compared without regard to letter case.
static bool NamesDisplayClass(const char* driver) {
    if (FindCharacter(driver, '\\') == NULL)
        return false;
    for (size_t i = 0; DisplayClassWord[i] != 0; i++)
        if (LowerLetter(driver[i]) != LowerLetter(DisplayClassWord[i]))
            return false;
    return true;
}

static int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerLetter(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A hexadecimal number as the "%x" input conversion reads it: leading white space, an optional
// sign and "0x", then the digits; 0 when there is no digit. Written out rather than taken from
// the run-time library, whose static scanf replacement the product does not link.
static unsigned ReadHexNumber(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && HexDigitValue(text[2]) >= 0)
        text += 2;
    unsigned number = 0;
    for (; HexDigitValue(*text) >= 0; text++)
        number = number * 16 + (unsigned)HexDigitValue(*text);
    return negative ? 0u - number : number;
}

static void ClearKeyPaths() {
    Direct3DKeyPath[0] = 0;
    OpenGLKeyPath[0] = 0;
}

static bool HaveBothKeyPaths() {
    return Direct3DKeyPath[0] != 0 && OpenGLKeyPath[0] != 0;
}

// Both paths name the keys of one display class instance, or neither is set.
static void SetInstanceKeyPaths(unsigned instance) {
    if (!FormatText(Direct3DKeyPath, KeyPathSize, Direct3DKeyTemplate, instance) ||
        !FormatText(OpenGLKeyPath, KeyPathSize, OpenGLKeyTemplate, instance))
        ClearKeyPaths();
}

// The instances of one PCI device: the first whose description names the driver sets the
// paths to instance 0, and the first usable "Driver" value among them to its class instance.
static void SearchPciDevice(HKEY device, const char* devicePath) {
    char name[Win9xSubkeyNameSize];
    for (DWORD index = 0; ListSubkey(device, index, name, sizeof(name)); index++) {
        char instancePath[KeyPathSize];
        if (!FormatText(instancePath, sizeof(instancePath), PciInstanceTemplate, devicePath, name))
            continue; // a path that does not fit names no key we could open
        HKEY instance;
        if (!OpenMachineKey(instancePath, instance))
            continue;
        char text[DescriptionSize + 1];
        if (!ReadDescription(instance, "DeviceDesc", text) || !NamesThisDriver(text)) {
            RegCloseKey(instance);
            continue;
        }
        SetInstanceKeyPaths(0);
        bool haveDriver = ReadDescription(instance, "Driver", text);
        RegCloseKey(instance);
        if (!haveDriver || !NamesDisplayClass(text))
            continue;
        SetInstanceKeyPaths(ReadHexNumber(FindLastCharacter(text, '\\') + 1));
        return;
    }
}

static void SearchPciTree() {
    HKEY pci;
    if (!OpenMachineKey(PciRoot, pci))
        return;
    char name[Win9xSubkeyNameSize];
    for (DWORD index = 0; ListSubkey(pci, index, name, sizeof(name)); index++) {
        char devicePath[KeyPathSize];
        if (!FormatText(devicePath, sizeof(devicePath), PciDeviceTemplate, name))
            continue;
        HKEY device;
        if (!OpenMachineKey(devicePath, device))
            continue;
        SearchPciDevice(device, devicePath);
        RegCloseKey(device);
        // The first device with a matching adapter decides, usable "Driver" value or not.
        if (HaveBothKeyPaths())
            break;
    }
    RegCloseKey(pci);
}

// The highest display class instance whose key of this template opens, into `path`.
static void ScanInstances(const char* keyTemplate, char* path) {
    for (int instance = DisplayInstanceCount - 1; instance >= 0; instance--) {
        char candidate[KeyPathSize];
        if (!FormatText(candidate, sizeof(candidate), keyTemplate, (unsigned)instance))
            continue;
        if (MachineKeyOpens(candidate)) {
            CopyText(path, KeyPathSize, candidate);
            return;
        }
    }
}

static void DiscoverWin9xKeys() {
    SearchPciTree();
    if (HaveBothKeyPaths()) {
        bool direct3DOpens = MachineKeyOpens(Direct3DKeyPath);
        bool openGLOpens = MachineKeyOpens(OpenGLKeyPath);
        if (direct3DOpens && openGLOpens)
            return;
    }
    ClearKeyPaths();
    ScanInstances(Direct3DKeyTemplate, Direct3DKeyPath);
    ScanInstances(OpenGLKeyTemplate, OpenGLKeyPath);
}

static void SetNtKeyPaths(const char* path) {
    if (!CopyText(Direct3DKeyPath, KeyPathSize, path) ||
        !CopyText(OpenGLKeyPath, KeyPathSize, path))
        ClearKeyPaths();
}

// The display drivers a device key lists in "InstalledDisplayDrivers", the file names its
// device's display drivers are loaded by: a REG_MULTI_SZ list, ended by an empty entry as the
// system reads it, or a REG_SZ list of one. The data are taken within their size alone, so an
// entry left unterminated ends there.
enum ListedDrivers { NoDriverListed, OtherDriversListed, ThisDriverListed };

static bool IsThisDisplayDriver(const BYTE* entry, DWORD length) {
    if (length != sizeof(DisplayDriverName) - 1)
        return false;
    for (DWORD i = 0; i < length; i++)
        if (LowerLetter((char)entry[i]) != DisplayDriverName[i])
            return false;
    return true;
}

static ListedDrivers ReadDisplayDrivers(HKEY key) {
    BYTE buffer[DisplayDriversSize];
    DWORD size = DisplayDriversSize;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, "InstalledDisplayDrivers", NULL, &type, buffer, &size) !=
            ERROR_SUCCESS ||
        size > DisplayDriversSize || (type != REG_MULTI_SZ && type != REG_SZ))
        return NoDriverListed;
    ListedDrivers listed = NoDriverListed;
    for (DWORD start = 0; start < size;) {
        DWORD end = start;
        while (end < size && buffer[end] != 0)
            end++;
        if (end == start)
            break;
        if (IsThisDisplayDriver(buffer + start, end - start))
            return ThisDriverListed;
        listed = OtherDriversListed;
        if (type == REG_SZ)
            break;
        start = end + 1;
    }
    return listed;
}

// What a device key's own values say of its device: whether the device is this driver's (its
// display driver is listed, or its description names the driver's adapters), whether it lists
// display drivers at all, and whether it has a description. A key that does not open says
// nothing.
struct DeviceAccount {
    bool thisDriver;
    bool listsDrivers;
    bool described;
};

static DeviceAccount ReadDeviceAccount(const char* path) {
    DeviceAccount account = {false, false, false};
    HKEY key;
    if (!OpenMachineKey(path, key))
        return account;
    ListedDrivers listed = ReadDisplayDrivers(key);
    account.listsDrivers = listed != NoDriverListed;
    account.thisDriver = listed == ThisDriverListed;
    char text[DescriptionSize + 1];
    if (!account.thisDriver && ReadDescription(key, "Device Description", text)) {
        account.described = true;
        account.thisDriver = NamesThisDriver(text);
    }
    RegCloseKey(key);
    return account;
}

// The first service device key that opens decides: it is the driver's when its description
// names it.
static void SearchServiceKeys() {
    for (int device = 0; device < ServiceDeviceCount; device++) {
        for (size_t i = 0; i < COUNT_OF(ServiceCandidates); i++) {
            char candidate[KeyPathSize];
            if (!CopyText(candidate, sizeof(candidate), ServiceCandidates[i]))
                continue;
            candidate[TextLength(candidate) - 1] = (char)('0' + device);
            HKEY key;
            if (!OpenMachineKey(candidate, key))
                continue;
            char text[DescriptionSize + 1];
            if (ReadDescription(key, "Device Description", text) && NamesThisDriver(text))
                SetNtKeyPaths(candidate);
            RegCloseKey(key);
            return;
        }
    }
}

// The "0000" key below one adapter key of the video root; false when the path does not fit,
// as it then names no key.
static bool FormatVideoCandidate(char candidate[KeyPathSize], const char* adapter) {
    return FormatText(candidate, KeyPathSize, VideoCandidateTemplate, VideoRoot, adapter);
}

// The video root lists one adapter key per display device the machine has ever run: ours, and
// often a mirror or remote-desktop driver or another maker's adapter, each naming itself in its
// description. The one that is the driver's is taken, the last listed first. When none is, a
// last key that names no device at all is taken untested, as drivers that leave no description
// need; when the video keys name other devices only, the driver's own service keys decide.
static void SearchVideoKeys() {
    HKEY video;
    if (!OpenMachineKey(VideoRoot, video)) {
        SearchServiceKeys();
        return;
    }
    char lastName[NtSubkeyNameSize] = "";
    char name[NtSubkeyNameSize];
    DWORD count = 0;
    for (; ListSubkey(video, count, name, sizeof(name)); count++)
        CopyText(lastName, sizeof(lastName), name);
    if (lastName[0] == 0) {
        RegCloseKey(video);
        return;
    }
    char lastCandidate[KeyPathSize];
    bool lastFits = FormatVideoCandidate(lastCandidate, lastName);
    DeviceAccount last = {false, false, false};
    if (lastFits)
        last = ReadDeviceAccount(lastCandidate);
    char found[KeyPathSize] = "";
    if (last.thisDriver)
        CopyText(found, sizeof(found), lastCandidate);
    // Then the others, `back` places before the last (index count - 1), down to the first.
    for (DWORD back = 1; found[0] == 0 && back < count; back++) {
        char candidate[KeyPathSize];
        if (ListSubkey(video, count - 1 - back, name, sizeof(name)) &&
            FormatVideoCandidate(candidate, name) && ReadDeviceAccount(candidate).thisDriver)
            CopyText(found, sizeof(found), candidate);
    }
    RegCloseKey(video);
    if (found[0] != 0)
        SetNtKeyPaths(found);
    else if (!last.described) {
        if (lastFits)
            SetNtKeyPaths(lastCandidate);
    } else
        SearchServiceKeys();
}

// A device map value's name: "\Device\Video" and the number in decimal.
static void FormatMapEntryName(char name[MapEntryNameSize], unsigned number) {
    CopyText(name, MapEntryNameSize, MapEntryNamePrefix);
    size_t length = TextLength(name);
    if (number >= 10)
        name[length++] = (char)('0' + number / 10);
    name[length++] = (char)('0' + number % 10);
    name[length] = 0;
}

enum MapEntry { EntryMissing, EntryNamesNothing, EntryNamesKey };

// One device map value: a REG_SZ kernel path to a key under HKEY_LOCAL_MACHINE, whose part after
// the prefix, as a key path below HKEY_LOCAL_MACHINE, goes into `path`. A value too long for
// the buffer cannot be a path that fits, and names nothing.
static MapEntry ReadMapEntry(HKEY map, unsigned number, char path[KeyPathSize]) {
    char name[MapEntryNameSize];
    FormatMapEntryName(name, number);
    BYTE buffer[MapEntrySize];
    DWORD size = MapEntrySize;
    DWORD type = REG_NONE;
    LONG result = RegQueryValueExA(map, name, NULL, &type, buffer, &size);
    if (result == ERROR_MORE_DATA)
        return EntryNamesNothing;
    if (result != ERROR_SUCCESS)
        return EntryMissing;
    if (type != REG_SZ || size > MapEntrySize)
        return EntryNamesNothing;
    DWORD length = 0;
    while (length < size && buffer[length] != 0)
        length++;
    const DWORD prefixLength = sizeof(MapKeyPrefix) - 1;
    if (length <= prefixLength || length - prefixLength >= KeyPathSize)
        return EntryNamesNothing;
    for (DWORD i = 0; i < prefixLength; i++)
        if (LowerLetter((char)buffer[i]) != LowerLetter(MapKeyPrefix[i]))
            return EntryNamesNothing;
    for (DWORD i = prefixLength; i < length; i++)
        path[i - prefixLength] = (char)buffer[i];
    path[length - prefixLength] = 0;
    return EntryNamesKey;
}

// The highest entry number to read: "MaxObjectNumber" when it is a REG_DWORD, never beyond the
// bound; `stopAtGap` tells, when it is absent, that the first missing number ends the entries.
static unsigned ReadLastMapEntry(HKEY map, bool& stopAtGap) {
    DWORD number = 0;
    DWORD size = sizeof(number);
    DWORD type = REG_NONE;
    stopAtGap = RegQueryValueExA(map, "MaxObjectNumber", NULL, &type, (BYTE*)&number, &size) !=
                    ERROR_SUCCESS ||
                type != REG_DWORD || size != sizeof(number);
    if (stopAtGap || number >= MapEntryCount)
        return MapEntryCount - 1;
    return (unsigned)number;
}

// What the device map says of the driver.
enum MapFinding { MapSaysNothing, MapNamesTheDriver, MapNamesOtherDrivers };

// The device map, made anew at every boot, names the key of each live video device. The first
// of them that is the driver's goes into `found`. Keys that list other display drivers only
// mean the driver runs no device; a key that lists none (as Wine's own adapter's) says nothing.
static MapFinding SearchDeviceMap(char found[KeyPathSize]) {
    HKEY map;
    if (!OpenMachineKey(DeviceMapKey, map))
        return MapSaysNothing;
    bool stopAtGap;
    unsigned lastEntry = ReadLastMapEntry(map, stopAtGap);
    MapFinding finding = MapSaysNothing;
    for (unsigned number = 0; number <= lastEntry; number++) {
        char path[KeyPathSize];
        MapEntry entry = ReadMapEntry(map, number, path);
        if (entry == EntryMissing && stopAtGap)
            break;
        if (entry != EntryNamesKey)
            continue;
        DeviceAccount account = ReadDeviceAccount(path);
        if (account.thisDriver) {
            CopyText(found, KeyPathSize, path);
            finding = MapNamesTheDriver;
            break;
        }
        if (account.listsDrivers)
            finding = MapNamesOtherDrivers;
    }
    RegCloseKey(map);
    return finding;
}

// The device map decides when it names a key of the driver's, or keys of other drivers only;
// otherwise the video keys and the service keys are searched.
static void DiscoverNtKeys() {
    char found[KeyPathSize];
    MapFinding finding = SearchDeviceMap(found);
    if (finding == MapNamesTheDriver)
        SetNtKeyPaths(found);
    else if (finding == MapSaysNothing)
        SearchVideoKeys();
}

void DiscoverSettingsKeys() {
    ClearKeyPaths();
    if (OsFamily == Win9x)
        DiscoverWin9xKeys();
    else
        DiscoverNtKeys();
}
