// The NT search's reads of a description, past what the platform wrote. A value without a zero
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
// writers are the search's own frames. The marker completes the descriptions below to a name
// of the driver's, so a read of it changes what is found.
#include "common/basics.h"
#include "common/registry.h"
#include "common/state.h"
#include "common/text.h"
#include "driver/driver.h"
#include "driver_facts.h"
#include "fake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char Marker = 'e';
const char Unfinished[] = "GeForc";
const size_t StackFill = 16384;

// Below its caller's frame, the stack holds the marker; AddressSanitizer's red zones around the
// area would keep older bytes, so it has none.
[[gnu::noinline]] __attribute__((no_sanitize("address"))) void FillStack() {
    volatile char area[StackFill];
    for (size_t i = 0; i < sizeof(area); i++)
        area[i] = Marker;
}

// A platform call's result, passed on once the stack the call used holds the marker.
template <typename Result>
[[gnu::noinline]] __attribute__((no_sanitize("address"))) Result LeaveMarker(Result result) {
    volatile char area[StackFill];
    for (size_t i = 0; i < sizeof(area); i++)
        area[i] = Marker;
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

// A description of `length` bytes without a zero, ending in "GeForc": it names no device the
// program knows unless a byte past it is read as its "e".
std::vector<uint8_t> UnfinishedName(size_t length) {
    std::string text(length - std::strlen(Unfinished), 'x');
    text += Unfinished;
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The key whose "Device Description" the search reads: an adapter key under the video root, or
// the driver's first service device key where there is no video root.
struct Layout {
    const char* name;
    std::string key;
};

class DescriptionReads : public testing::TestWithParam<Layout> {};

// Every length from the unfinished name alone to one short of the 63 bytes read, as a string
// and as binary data: the search finds nothing.
TEST_P(DescriptionReads, BytesPastTheValueAreNeverRead) {
    const Layout& layout = GetParam();
    for (size_t length = std::strlen(Unfinished); length < 63; length++) {
        for (DWORD type : {REG_SZ, REG_BINARY}) {
            SCOPED_TRACE(testing::Message() << length << " bytes, type " << type);
            fake::Reset();
            OsFamily = Nt5;
            fake::SetValue(layout.key, "Device Description", type, UnfinishedName(length));
            FillStack();
            marked::DiscoverSettingsKeys();
            EXPECT_STREQ(Direct3DKeyPath, "");
            EXPECT_STREQ(OpenGLKeyPath, "");
            EXPECT_EQ(fake::OpenKeyCount(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DescriptionReads,
    testing::Values(Layout{"VideoKey", std::string(driver_facts::VideoRoot) + "\\{0A0A0A0A}\\0000"},
                    Layout{"ServiceKey", driver_facts::ServiceKeyPath("nv4", 0)}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

} // namespace
