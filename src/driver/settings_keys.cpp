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

const DWORD Win9xSubkeyNameSize = 255; // names up to 254 characters
const DWORD NtSubkeyNameSize = 256;    // names up to 255 characters
const DWORD DescriptionSize = 63;      // a value longer than this, terminator included, is missing
const int ServiceDeviceCount = 10;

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

// What a video candidate's "Device Description" says of the device it belongs to.
enum CandidateDescription { NoDescription, OtherDevice, ThisDriver };

static CandidateDescription DescribeVideoCandidate(const char* candidate) {
    HKEY key;
    if (!OpenMachineKey(candidate, key))
        return NoDescription;
    char text[DescriptionSize + 1];
    CandidateDescription description = NoDescription;
    if (ReadDescription(key, "Device Description", text))
        description = NamesThisDriver(text) ? ThisDriver : OtherDevice;
    RegCloseKey(key);
    return description;
}

// The "0000" key below one adapter key of the video root; false when the path does not fit,
// as it then names no key.
static bool FormatVideoCandidate(char candidate[KeyPathSize], const char* adapter) {
    return FormatText(candidate, KeyPathSize, VideoCandidateTemplate, VideoRoot, adapter);
}

// The video root lists one adapter key per display device: ours, and often a mirror or
// remote-desktop driver or another maker's adapter, each naming itself in its description.
// The one that names this driver is taken, the last listed first. When none does, a last key
// that names no device at all is taken untested, as drivers that leave no description need;
// when the video keys name other devices only, the driver's own service keys decide.
static void DiscoverNtKeys() {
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
    CandidateDescription last = lastFits ? DescribeVideoCandidate(lastCandidate) : NoDescription;
    char found[KeyPathSize] = "";
    if (last == ThisDriver)
        CopyText(found, sizeof(found), lastCandidate);
    for (DWORD index = count - 1; found[0] == 0 && index > 0; index--) {
        char candidate[KeyPathSize];
        if (ListSubkey(video, index - 1, name, sizeof(name)) &&
            FormatVideoCandidate(candidate, name) &&
            DescribeVideoCandidate(candidate) == ThisDriver)
            CopyText(found, sizeof(found), candidate);
    }
    RegCloseKey(video);
    if (found[0] != 0)
        SetNtKeyPaths(found);
    else if (last == NoDescription) {
        if (lastFits)
            SetNtKeyPaths(lastCandidate);
    } else
        SearchServiceKeys();
}

void DiscoverSettingsKeys() {
    ClearKeyPaths();
    if (OsFamily == Win9x)
        DiscoverWin9xKeys();
    else
        DiscoverNtKeys();
}
