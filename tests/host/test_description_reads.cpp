// The NT search's reads of text values, past what the platform wrote. A value without a zero
// that is shorter than the program's buffer leaves the rest of that buffer as it was: bytes of
// earlier calls' stack frames inside the program's own frame, where AddressSanitizer sees
// nothing. A copy that runs on past the data, or a lower-cased copy that loses its terminator,
// reads them.
//
// To make those bytes say something, the stack must hold a marker where the search's buffers
// go. Filling it before the search is not enough: every platform call the search makes runs
// in that same stack, and the stand-in's frames leave pointers and zeros where the next buffer
// is made. So the search's source is compiled here once more, in a namespace of its own, with
// each registry call it makes followed by a fill of the stack that call used: a platform whose
// calls leave the marker behind, as Windows' calls leave their own bytes. Its only other
// writers are the search's own frames. The marker is a letter and a zero, over and over; each
// value below lacks just that letter at its end to name what the search looks for, so a read
// of the marker changes what is found.
#include "common/basics.h"
#include "common/registry.h"
#include "common/state.h"
#include "common/text.h"
#include "driver/driver.h"
#include "driver_facts.h"
#include "fake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The letter of the marker now; the byte after each is a zero.
char markerLetter = 'e';
const size_t StackFill = 16384;

// Below its caller's frame, the stack holds the marker; AddressSanitizer's red zones around the
// area would keep older bytes, so it has none.
[[gnu::noinline]] __attribute__((no_sanitize("address"))) void FillStack() {
    volatile char area[StackFill];
    for (size_t i = 0; i < sizeof(area); i++)
        area[i] = i % 2 == 0 ? markerLetter : 0;
}

// A platform call's result, passed on once the stack the call used holds the marker.
template <typename Result> Result LeaveMarker(Result result) {
    FillStack();
    return result;
}

} // namespace

// The search, with its registry calls so followed.
#define OpenMachineKey(...) LeaveMarker(OpenMachineKey(__VA_ARGS__))
#define MachineKeyOpens(...) LeaveMarker(MachineKeyOpens(__VA_ARGS__))
#define ListSubkey(...) LeaveMarker(ListSubkey(__VA_ARGS__))
#define RegQueryValueExA(...) LeaveMarker(RegQueryValueExA(__VA_ARGS__))
#define RegCloseKey(...) LeaveMarker(RegCloseKey(__VA_ARGS__))
namespace marked {
#include "driver/settings_keys.cpp"
} // namespace marked
#undef OpenMachineKey
#undef MachineKeyOpens
#undef ListSubkey
#undef RegQueryValueExA
#undef RegCloseKey

namespace {

using driver_facts::DeviceMapEntryName;
using driver_facts::DeviceMapKey;
using driver_facts::MachinePathPrefix;

// A text value's bytes without a zero, in the type given.
void SetUnterminated(const std::string& key, const std::string& name, DWORD type,
                     const std::string& text) {
    fake::SetValue(key, name, type, std::vector<uint8_t>(text.begin(), text.end()));
}

// `length` bytes ending in `end`, padded in front.
std::string Padded(size_t length, const std::string& end) {
    return std::string(length - end.size(), 'x') + end;
}

const std::string VideoKey = std::string(driver_facts::VideoRoot) + "\\{0A0A0A0A}\\0000";
const std::string MappedKey = "System\\CurrentControlSet\\Services\\nvx\\Device0";

void MapEntry(const std::string& key) {
    fake::SetString(DeviceMapKey, DeviceMapEntryName(0), MachinePathPrefix + key);
}

// One text value the search reads, laid out `length` bytes long without a zero, ending in
// `end`: the case's word, which makes it the driver's, or the word without its last letter,
// which leaves nothing on the machine the driver's. The key found with the word is returned.
struct Case {
    const char* name;
    std::string word;
    size_t firstLength, lastLength;
    std::string (*layOut)(size_t length, const std::string& end);
};

const Case Cases[] = {
    // "Device Description" of an adapter key under the video root.
    {"VideoKeyDescription", "GeForce", 7, 62,
     [](size_t length, const std::string& end) {
         SetUnterminated(VideoKey, "Device Description", REG_SZ, Padded(length, end));
         return VideoKey;
     }},
    // ... of the driver's first service device key, with no video root.
    {"ServiceKeyDescription", "GeForce", 7, 62,
     [](size_t length, const std::string& end) {
         std::string key = driver_facts::ServiceKeyPath("nv4", 0);
         SetUnterminated(key, "Device Description", REG_BINARY, Padded(length, end));
         return key;
     }},
    // ... of a key the device map names.
    {"MappedKeyDescription", "GeForce", 7, 62,
     [](size_t length, const std::string& end) {
         MapEntry(MappedKey);
         SetUnterminated(MappedKey, "Device Description", REG_SZ, Padded(length, end));
         return MappedKey;
     }},
    // A mapped key's display drivers: another entry, then the last one unterminated. Without
    // the driver's own they are other drivers only, and start-up refuses.
    {"MappedKeyDisplayDrivers", driver_facts::NtDisplayDriver, 10, 80,
     [](size_t length, const std::string& end) {
         MapEntry(MappedKey);
         std::string list =
             std::string(length - 9, 'x') + '\0' + end; // a first entry of one letter or more
         SetUnterminated(MappedKey, driver_facts::InstalledDisplayDriversName, REG_MULTI_SZ,
                         Padded(length, list));
         return MappedKey;
     }},
    // A device map entry's path to the driver's key.
    {"MapEntryPath", "\\Device", 20, 80,
     [](size_t length, const std::string& end) {
         std::string parent(length, 'x');
         std::string key = parent + "\\Device";
         fake::SetString(key, "Device Description", "NVIDIA GeForce4 Ti 4600");
         SetUnterminated(DeviceMapKey, DeviceMapEntryName(0), REG_SZ,
                         MachinePathPrefix + parent + end);
         return key;
     }},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class TextReads : public testing::TestWithParam<Case> {};

// Every length of the table: the search finds nothing, whatever the stack held past the data;
// with the missing letter in the value it finds the driver's key, so that each case can fail.
TEST_P(TextReads, BytesPastTheValueAreNeverRead) {
    const Case& c = GetParam();
    markerLetter = c.word.back();
    std::string unfinished = c.word.substr(0, c.word.size() - 1);
    for (size_t length = c.firstLength; length <= c.lastLength; length++) {
        for (bool complete : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << length << " bytes" << (complete ? ", complete" : ""));
            fake::Reset();
            OsFamily = Nt5;
            std::string key = c.layOut(length, complete ? c.word : unfinished);
            FillStack();
            marked::DiscoverSettingsKeys();
            EXPECT_EQ(Direct3DKeyPath, complete ? key : "");
            EXPECT_EQ(OpenGLKeyPath, complete ? key : "");
            EXPECT_EQ(fake::OpenKeyCount(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, TextReads, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
