// Settings key discovery against the stand-in registry: the PCI search, the key validation,
// the instance scan, the NT video and service searches, and what faults do to them.
#include "common/state.h"
#include "driver/driver.h"
#include "driver_facts.h"
#include "fake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using driver_facts::VideoRoot;
const char PciRoot[] = "Enum\\PCI";
const char Adapter[] = "Enum\\PCI\\VEN_10DE&DEV_0110&SUBSYS_00000000&REV_B2";

std::string D3D(int instance) {
    return driver_facts::InstanceKeyPath(instance, driver_facts::Api::Direct3D);
}
std::string Ogl(int instance) {
    return driver_facts::InstanceKeyPath(instance, driver_facts::Api::OpenGL);
}
void AddClassKeys(int instance) {
    fake::AddKey(D3D(instance));
    fake::AddKey(Ogl(instance));
}

// A PCI instance key with the values given (nullptr: value absent).
void AddPciInstance(const std::string& device, const std::string& instance, const char* description,
                    const char* driver) {
    std::string path = device + "\\" + instance;
    fake::AddKey(path);
    if (description != nullptr)
        fake::SetString(path, "DeviceDesc", description);
    if (driver != nullptr)
        fake::SetString(path, "Driver", driver);
}

std::string ServiceKey(const char* service, int device) {
    return driver_facts::ServiceKeyPath(service, device);
}

class Discovery : public testing::Test {
  protected:
    void SetUp() override {
        fake::Reset();
        OsFamily = Win9x;
        // Left over from nothing: the search must start from empty paths.
        std::strcpy(Direct3DKeyPath, "stale");
        std::strcpy(OpenGLKeyPath, "stale");
    }
    void TearDown() override {
        EXPECT_EQ(fake::OpenKeyCount(), 0) << "a key was left open";
        EXPECT_EQ(fake::CreatedKeyCount(), 0);
        EXPECT_TRUE(fake::RegCalls("RegSetValueExA").empty());
        EXPECT_TRUE(fake::RegCalls("RegDeleteValueA").empty());
        for (const fake::RegCall& open : fake::RegCalls("RegOpenKeyExA"))
            EXPECT_EQ(open.access, (REGSAM)KEY_ALL_ACCESS) << open.path;
        EXPECT_LT(std::strlen(Direct3DKeyPath), (size_t)KeyPathSize);
        EXPECT_LT(std::strlen(OpenGLKeyPath), (size_t)KeyPathSize);
    }
    void Discover(int family) {
        OsFamily = family;
        DiscoverSettingsKeys();
    }
    std::vector<std::string> OpenedPaths() {
        std::vector<std::string> paths;
        for (const fake::RegCall& open : fake::RegCalls("RegOpenKeyExA"))
            paths.push_back(open.path);
        return paths;
    }
};

// ---- Windows 95/98/Me ----

struct DriverValueCase {
    const char* driver; // nullptr: no "Driver" value
    int instance;       // the class instance the paths must name
};

TEST_F(Discovery, Win9xDriverValueNamesTheClassInstance) {
    const DriverValueCase cases[] = {
        {"Display\\0001", 1},
        {"DISPLAY\\000a", 0x0A},
        {"display\\3F", 0x3F},
        // Validation decides: the scan would take 0x3F, and a decimal reading 10.
        {"Display\\0010", 0x10},
        {"Display\\", 0},
        {"Display\\xyz", 0},
        {"Video\\0001", 0},
        {"Display0001", 0},
        {"Displ\\0001", 0},
        {nullptr, 0},
        {"Display\\a\\0002", 2}, // the number after the last backslash
        // As the "%x" input conversion reads it: blanks, a sign and "0x" before the digits.
        {"Display\\ 0x2", 2},
        {"Display\\+000A", 0x0A},
        {"Display\\2z", 2},
        {"Display\\0x", 0},
    };
    for (const DriverValueCase& c : cases) {
        SCOPED_TRACE(c.driver ? c.driver : "(no Driver value)");
        fake::Reset();
        // Keys at every instance the cases name, so that validation decides nothing here.
        for (int instance : {0, 1, 2, 0x0A, 0x10, 0x3F})
            AddClassKeys(instance);
        AddPciInstance(Adapter, "000800", "NVIDIA GeForce2 MX", c.driver);
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, D3D(c.instance));
        EXPECT_EQ(OpenGLKeyPath, Ogl(c.instance));
        EXPECT_EQ(fake::OpenKeyCount(), 0);
    }
}

TEST_F(Discovery, Win9xDescriptionMatch) {
    const struct {
        const char* description;
        bool matches;
    } cases[] = {
        {"NVIDIA GeForce2 MX", true},
        {"NVIDIA QUADRO4 900 XGL", true},
        {"geforce", true},
        {"xxQuadroxx", true},
        {"NVIDIA RIVA TNT2", false},
        {"Geforc e", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        fake::Reset();
        AddClassKeys(2);
        AddClassKeys(5); // what the instance scan would find
        AddPciInstance(Adapter, "000800", c.description, "Display\\0002");
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, D3D(c.matches ? 2 : 5));
    }
}

// A description is read into 63 bytes: 62 characters and the terminator fit, 63 do not, and
// what the platform leaves in the buffer then must not be taken for the text.
TEST_F(Discovery, Win9xDescriptionOfSixtyThreeCharactersIsPassedOver) {
    const struct {
        size_t length;
        bool terminated;
        bool read;
    } cases[] = {
        {62, true, true},   {63, true, false},  {63, false, true},
        {64, false, false}, {200, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.terminated ? " terminated" : " bare"));
        fake::Reset();
        AddClassKeys(2);
        AddClassKeys(5);
        std::string description = "GeForce" + std::string(c.length - 7, 'x');
        fake::AddKey(std::string(Adapter) + "\\000800");
        fake::SetString(std::string(Adapter) + "\\000800", "DeviceDesc", description, c.terminated);
        fake::SetString(std::string(Adapter) + "\\000800", "Driver", "Display\\0002");
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, D3D(c.read ? 2 : 5));
    }
}

TEST_F(Discovery, Win9xTextIsTakenUpToItsFirstZero) {
    AddClassKeys(0);
    AddClassKeys(2);
    std::string path = std::string(Adapter) + "\\000800";
    fake::SetValue(path, "DeviceDesc", REG_SZ,
                   {'R', 'i', 'v', 'a', 0, 'G', 'e', 'F', 'o', 'r', 'c', 'e', 0});
    fake::SetString(path, "Driver", "Display\\0000");
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(2)); // the scan: "Riva" names no adapter of this driver

    fake::Reset();
    AddClassKeys(0);
    AddClassKeys(2);
    AddClassKeys(3);
    fake::SetString(path, "DeviceDesc", "GeForce");
    fake::SetValue(path, "Driver", REG_SZ, {'D', 'i', 's', 'p', 'l', 'a', 'y', '\\', '2', 0, '3'});
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(2));
}

TEST_F(Discovery, Win9xTooLongDriverValueCountsAsMissing) {
    AddClassKeys(0);
    AddClassKeys(3);
    std::string driver = "Display\\" + std::string(60, '0') + "3"; // 70 bytes with terminator
    AddPciInstance(Adapter, "000800", "GeForce", driver.c_str());
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(0));
    EXPECT_EQ(OpenGLKeyPath, Ogl(0));
}

TEST_F(Discovery, Win9xLaterMatchingInstanceOfTheSameDeviceGivesTheDriverValue) {
    AddClassKeys(0);
    AddClassKeys(2);
    AddPciInstance(Adapter, "000800", "GeForce", nullptr);
    AddPciInstance(Adapter, "000900", "Monitor", "Display\\0001");
    AddPciInstance(Adapter, "000A00", "GeForce", "Display\\0002");
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(2));
    EXPECT_EQ(OpenGLKeyPath, Ogl(2));
}

TEST_F(Discovery, Win9xFirstMatchingDeviceEndsTheDeviceLoop) {
    AddClassKeys(0);
    AddClassKeys(3);
    AddPciInstance("Enum\\PCI\\VEN_1039&DEV_0008", "000000", "PCI standard ISA bridge", nullptr);
    AddPciInstance("Enum\\PCI\\VEN_10DE&DEV_0110", "000800", "GeForce", nullptr);
    AddPciInstance("Enum\\PCI\\VEN_10DE&DEV_0200", "000800", "GeForce3", "Display\\0003");
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(0));
    for (const std::string& path : OpenedPaths())
        EXPECT_EQ(path.find("DEV_0200"), std::string::npos) << "a later device was examined";
}

TEST_F(Discovery, Win9xPciPathsWhoseKeysDoNotBothOpenGiveWayToTheScan) {
    fake::AddKey(D3D(2)); // no OpenGL key at instance 2
    fake::AddKey(D3D(7));
    AddClassKeys(1);
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(7));
    EXPECT_EQ(OpenGLKeyPath, Ogl(1));
}

TEST_F(Discovery, Win9xValidatedPciPathsEndTheSearch) {
    AddClassKeys(2);
    AddClassKeys(9);
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(2));
    for (const std::string& path : OpenedPaths())
        EXPECT_EQ(path.find("0009"), std::string::npos) << "the scan ran";
}

TEST_F(Discovery, Win9xScanTakesTheHighestInstanceForEachApiApart) {
    const struct {
        std::vector<int> direct3D, openGL;
        int expectD3D, expectOgl; // -1: empty
    } cases[] = {
        {{1, 3}, {1}, 3, 1}, {{0, 63}, {0, 63}, 63, 63}, {{5}, {}, 5, -1}, {{}, {4}, -1, 4},
        {{}, {}, -1, -1},    {{64}, {64}, -1, -1}, // instance 64 is beyond the 64 instances 0 to 63
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Direct3D keys at " + testing::PrintToString(c.direct3D) +
                     ", OpenGL keys at " + testing::PrintToString(c.openGL));
        fake::Reset();
        for (int n : c.direct3D)
            fake::AddKey(D3D(n));
        for (int n : c.openGL)
            fake::AddKey(Ogl(n));
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, c.expectD3D < 0 ? std::string() : D3D(c.expectD3D));
        EXPECT_EQ(OpenGLKeyPath, c.expectOgl < 0 ? std::string() : Ogl(c.expectOgl));
    }
}

TEST_F(Discovery, Win9xScanTriesEveryInstanceFromTheTopDown) {
    Discover(Win9x);
    std::vector<std::string> expected = {PciRoot};
    for (int n = 63; n >= 0; n--)
        expected.push_back(D3D(n));
    for (int n = 63; n >= 0; n--)
        expected.push_back(Ogl(n));
    EXPECT_EQ(OpenedPaths(), expected);
}

TEST_F(Discovery, Win9xKeysThatRefuseFullAccessCountAsMissing) {
    AddClassKeys(2);
    AddClassKeys(4);
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0004");
    fake::DenyWriteAccess(Ogl(4)); // validation fails, and the scan passes over it
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(4));
    EXPECT_EQ(OpenGLKeyPath, Ogl(2));

    fake::Reset();
    AddClassKeys(2);
    AddClassKeys(4);
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
    fake::DenyWriteAccess(PciRoot);
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(4));

    fake::Reset();
    AddClassKeys(2);
    AddClassKeys(4);
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
    fake::DenyWriteAccess(std::string(Adapter) + "\\000800");
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(4));
}

// Listing stops at the first failure, whatever its reason; a name too long for the buffer is one.
TEST_F(Discovery, Win9xListingStopsAtTheFirstFailure) {
    AddClassKeys(2);
    AddClassKeys(4);
    AddPciInstance("Enum\\PCI\\VEN_0001", "000000", "PCI bridge", nullptr);
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
    // Listings: Enum\PCI #0, its instances #0 and #1, then Enum\PCI #1, which fails.
    fake::FailCall("RegEnumKeyExA", ERROR_ACCESS_DENIED, 4);
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(4));

    fake::Reset();
    AddClassKeys(2);
    AddClassKeys(4);
    AddPciInstance("Enum\\PCI\\" + std::string(255, '0'), "000000", "PCI bridge", nullptr);
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(4));
}

// A name that fits the listing buffer can still make a path too long for its 256 bytes: that
// device or instance is passed over, never opened under a path cut short.
TEST_F(Discovery, Win9xPathsThatDoNotFitArePassedOver) {
    AddClassKeys(2);
    AddClassKeys(4);
    AddPciInstance("Enum\\PCI\\" + std::string(254, '0'), "000000", "GeForce", "Display\\0004");
    AddPciInstance(Adapter, std::string(220, '0'), "GeForce", "Display\\0004");
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(2));
    for (const std::string& path : OpenedPaths())
        EXPECT_LE(path.size(), 255u);
}

TEST_F(Discovery, Win9xGarbageFromAFailedListingIsNeverUsed) {
    AddClassKeys(2);
    AddClassKeys(4);
    AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
    fake::FailCall("RegEnumKeyExA", ERROR_MORE_DATA, 1);
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, D3D(4));
    for (const std::string& path : OpenedPaths())
        EXPECT_EQ(path.find("XXXX"), std::string::npos);
}

// ---- Windows NT 4, 2000 and later ----

TEST_F(Discovery, NtTakesTheLastVideoSubkeyUntested) {
    for (int family : {Nt4, Nt5}) {
        SCOPED_TRACE(driver_facts::FamilyName(family));
        fake::Reset();
        fake::AddKey(std::string(VideoRoot) + "\\A\\0000");
        fake::AddKey(std::string(VideoRoot) + "\\B"); // no 0000 below it
        fake::SetString(ServiceKey("nv4", 0), "Device Description", "GeForce");
        Discover(family);
        std::string expected = std::string(VideoRoot) + "\\B\\0000";
        EXPECT_EQ(Direct3DKeyPath, expected);
        EXPECT_EQ(OpenGLKeyPath, expected);
        EXPECT_EQ(OpenedPaths(), std::vector<std::string>{VideoRoot});
    }
}

TEST_F(Discovery, NtVideoRootWithoutSubkeysEndsTheSearch) {
    fake::AddKey(VideoRoot);
    fake::SetString(ServiceKey("nv4", 0), "Device Description", "GeForce");
    Discover(Nt5);
    EXPECT_STREQ(Direct3DKeyPath, "");
    EXPECT_STREQ(OpenGLKeyPath, "");
    EXPECT_EQ(OpenedPaths(), std::vector<std::string>{VideoRoot});
}

TEST_F(Discovery, NtVideoListingStopsAtTheFirstFailure) {
    for (LONG error : {ERROR_ACCESS_DENIED, ERROR_MORE_DATA}) {
        SCOPED_TRACE("error " + std::to_string(error));
        fake::Reset();
        for (const char* name : {"A", "B", "C"})
            fake::AddKey(std::string(VideoRoot) + "\\" + name);
        fake::FailCall("RegEnumKeyExA", error, 2);
        Discover(Nt5);
        EXPECT_EQ(Direct3DKeyPath, std::string(VideoRoot) + "\\A\\0000");
    }
}

// The video root, a backslash, the name and "\0000" fill 255 characters with a 211-character
// name; a longer name would give a path cut short, so no path is stored.
TEST_F(Discovery, NtVideoCandidateThatDoesNotFitIsNotStored) {
    for (size_t length : {211u, 212u, 255u}) {
        SCOPED_TRACE(length);
        fake::Reset();
        std::string name(length, 'F');
        fake::AddKey(std::string(VideoRoot) + "\\" + name);
        fake::SetString(ServiceKey("nv4", 0), "Device Description", "GeForce");
        Discover(Nt5);
        std::string expected = length <= 211 ? std::string(VideoRoot) + "\\" + name + "\\0000" : "";
        EXPECT_EQ(Direct3DKeyPath, expected);
        EXPECT_EQ(OpenGLKeyPath, expected);
    }
}

TEST_F(Discovery, NtServiceCandidatesInTheirOrder) {
    Discover(Nt4);
    std::vector<std::string> expected = {VideoRoot};
    for (const std::string& candidate : driver_facts::ServiceCandidates())
        expected.push_back(candidate);
    EXPECT_EQ(OpenedPaths(), expected);
    EXPECT_STREQ(Direct3DKeyPath, "");
}

TEST_F(Discovery, NtFirstServiceKeyThatOpensDecides) {
    const struct {
        std::vector<std::pair<std::string, const char*>> keys; // path, description (or none)
        std::string expected;
    } cases[] = {
        {{{ServiceKey("nv", 3), "NVIDIA GeForce4 Ti 4600"}}, ServiceKey("nv", 3)},
        {{{ServiceKey("nv4", 0), "NVIDIA Quadro FX"}}, ServiceKey("nv4", 0)},
        {{{ServiceKey("nv4", 0), "NVIDIA RIVA TNT"},
          {ServiceKey("nv", 0), "GeForce"},
          {ServiceKey("nv4", 1), "GeForce"}},
         ""},
        {{{ServiceKey("nv4", 2), nullptr}, {ServiceKey("nv", 2), "GeForce"}}, ""},
        {{{ServiceKey("nv4", 10), "GeForce"}}, ""}, // Device10 is never a candidate
        {{{ServiceKey("nv4", 5), "GeForce"}, {ServiceKey("nv", 4), "Quadro"}}, ServiceKey("nv", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fake::Reset();
        for (const auto& [path, description] : c.keys) {
            fake::AddKey(path);
            if (description != nullptr)
                fake::SetString(path, "Device Description", description);
        }
        Discover(Nt5);
        EXPECT_EQ(Direct3DKeyPath, c.expected);
        EXPECT_EQ(OpenGLKeyPath, c.expected);
        EXPECT_EQ(fake::OpenKeyCount(), 0);
    }
}

TEST_F(Discovery, NtServiceDescriptionThatDoesNotFitCountsAsMissing) {
    fake::SetString(ServiceKey("nv4", 0), "Device Description", "GeForce" + std::string(60, ' '));
    Discover(Nt5);
    EXPECT_STREQ(Direct3DKeyPath, "");
}

TEST_F(Discovery, NtVideoRootWithoutFullAccessLeadsToTheServiceKeys) {
    fake::AddKey(std::string(VideoRoot) + "\\A\\0000");
    fake::DenyWriteAccess(VideoRoot);
    fake::SetString(ServiceKey("nv", 1), "Device Description", "GeForce");
    Discover(Nt5);
    EXPECT_EQ(Direct3DKeyPath, ServiceKey("nv", 1));

    fake::Reset();
    fake::AddKey(std::string(VideoRoot) + "\\A\\0000");
    fake::DenyWriteAccess(VideoRoot);
    fake::SetString(ServiceKey("nv", 1), "Device Description", "GeForce");
    fake::DenyWriteAccess(ServiceKey("nv", 1));
    Discover(Nt5);
    EXPECT_STREQ(Direct3DKeyPath, "");
}

// ---- Any call failing ----

// Whichever platform call fails, and however, every key is closed, nothing is written, and
// the paths are either empty or what the search can give.
TEST_F(Discovery, EveryFailingCallLeavesKeysClosedAndPathsWhole) {
    auto win9xMachine = [] {
        AddClassKeys(1);
        AddClassKeys(3);
        AddPciInstance("Enum\\PCI\\VEN_0001", "000000", "PCI bridge", nullptr);
        AddPciInstance(Adapter, "000800", "GeForce", nullptr);
        AddPciInstance(Adapter, "000900", "GeForce", "Display\\0003");
    };
    auto ntMachine = [] {
        fake::AddKey(std::string(VideoRoot) + "\\A\\0000");
        fake::AddKey(std::string(VideoRoot) + "\\B\\0000");
        fake::SetString(ServiceKey("nv", 1), "Device Description", "GeForce");
    };
    for (int family : {Win9x, Nt5}) {
        fake::Reset();
        family == Win9x ? win9xMachine() : ntMachine();
        Discover(family);
        int calls = fake::PlatformCallCount();
        ASSERT_GT(calls, 0);
        for (LONG error : {ERROR_ACCESS_DENIED, ERROR_MORE_DATA, ERROR_FILE_NOT_FOUND}) {
            for (int nth = 1; nth <= calls; nth++) {
                SCOPED_TRACE(testing::Message()
                             << "family " << family << " call " << nth << " error " << error);
                fake::Reset();
                family == Win9x ? win9xMachine() : ntMachine();
                fake::FailNthPlatformCall(nth, error);
                Discover(family);
                EXPECT_EQ(fake::OpenKeyCount(), 0);
                EXPECT_EQ(fake::CreatedKeyCount(), 0);
                std::string d3d = Direct3DKeyPath, ogl = OpenGLKeyPath;
                if (family == Win9x) {
                    EXPECT_TRUE(d3d.empty() || d3d == D3D(1) || d3d == D3D(3)) << d3d;
                    EXPECT_TRUE(ogl.empty() || ogl == Ogl(1) || ogl == Ogl(3)) << ogl;
                } else {
                    EXPECT_EQ(d3d, ogl);
                    EXPECT_TRUE(d3d.empty() || d3d == std::string(VideoRoot) + "\\A\\0000" ||
                                d3d == std::string(VideoRoot) + "\\B\\0000" ||
                                d3d == ServiceKey("nv", 1))
                        << d3d;
                }
            }
        }
    }
}

} // namespace
