// Settings key discovery against the stand-in registry: the PCI search, the key validation,
// the instance scan, the NT device map, video and service searches, and what faults do to them.
#include "common/state.h"
#include "driver/driver.h"
#include "driver_checks.h"
#include "driver_facts.h"
#include "fake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using driver_facts::DeviceMapKey;
using driver_facts::PciRoot;
using driver_facts::VideoRoot;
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

// A text value's bytes: as a string with its zero, or as binary data without one.
std::vector<uint8_t> Text(const std::string& text, bool withTerminator) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (withTerminator)
        bytes.push_back(0);
    return bytes;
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
    // Class keys at instances 0, 1, 2 and 5, the first candidate as `first` makes it, then a
    // second, usable one in the adapter's device naming instance 2: discovery must end on
    // `instance` (2 when the first fails a check, 0 when the instance scan decides).
    void DiscoverPastFirstCandidate(const std::function<void()>& first, const char* secondInstance,
                                    const char* secondDescription, int instance) {
        fake::Reset();
        for (int classInstance : {0, 1, 2, 5})
            AddClassKeys(classInstance);
        first();
        AddPciInstance(Adapter, secondInstance, secondDescription, "Display\\0002");
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, D3D(instance));
        EXPECT_EQ(OpenGLKeyPath, Ogl(instance));
    }
    std::vector<std::string> OpenedPaths() {
        std::vector<std::string> paths;
        for (const fake::RegCall& open : fake::RegCalls("RegOpenKeyExA"))
            paths.push_back(open.path);
        return paths;
    }
};

// A lower-case word with each of its letters in upper case (accepted), and with each letter,
// in either case, replaced by its neighbours in the character set (refused).
void AddLetterByLetter(const std::string& word, std::vector<std::pair<std::string, bool>>& cases) {
    for (size_t i = 0; i < word.size(); i++) {
        const char upper = (char)(word[i] - 'a' + 'A');
        std::string one = word;
        one[i] = upper;
        cases.push_back({one, true});
        for (char letter : {word[i], upper})
            for (int step : {-1, 1}) {
                std::string beside = word;
                beside[i] = (char)(letter + step);
                cases.push_back({beside, false});
            }
    }
}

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

// The number after the backslash over the whole alphabet of "%x": each digit and letter in
// both cases, the first and last of each range, the characters just beside them, blanks,
// signs, "0x" and the largest numbers. Keys exist at the right instance and at a scan
// instance only, so any other reading ends on the scan's key.
TEST_F(Discovery, Win9xDriverNumberOverTheWholeHexAlphabet) {
    struct NumberCase {
        std::string text; // after "Display\"
        unsigned instance;
    };
    std::vector<NumberCase> cases;
    for (char c = '0'; c <= '9'; c++)
        cases.push_back({std::string(1, c), (unsigned)(c - '0')});
    for (char c = 'a'; c <= 'f'; c++) {
        cases.push_back({std::string(1, c), (unsigned)(c - 'a' + 10)});
        cases.push_back({std::string(1, (char)(c - 'a' + 'A')), (unsigned)(c - 'a' + 10)});
    }
    // Just beside the ranges: no digit at all, or the end of the number.
    for (char c : {'/', ':', '@', 'G', '`', 'g', '\x80', '\xFF'}) {
        cases.push_back({std::string(1, c), 0});
        cases.push_back({std::string("1") + c + "1", 1});
    }
    const NumberCase more[] = {
        {"09", 0x09},
        {"90", 0x90},
        {"0F", 0x0F},
        {"F0", 0xF0},
        {"a0", 0xA0},
        {"fA", 0xFA},
        {"Af", 0xAF},
        {"3f", 0x3F},
        {"00000001", 1},
        {"7FFFFFFF", 0x7FFFFFFFu},
        {"80000000", 0x80000000u},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"ffffffff", 0xFFFFFFFFu},
        {"000000000000002A", 0x2A},
        // A sign, then "0x", each at most once and in that order.
        {"-1", 0xFFFFFFFFu},
        {"-0", 0},
        {"+F", 0x0F},
        {"-", 0},
        {"--1", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"-0x10", 0xFFFFFFF0u},
        {"0x1F", 0x1F},
        {"0X1f", 0x1F},
        {"0x", 0},
        {"0xg", 0},
        {"0x0x1", 0},
        {"x1", 0},
        {"00x1", 0},
        // White space before it: blank, tab to carriage return, and not their neighbours.
        {" 5", 5},
        {"\t5", 5},
        {"\n5", 5},
        {"\v5", 5},
        {"\f5", 5},
        {"\r5", 5},
        {" \t\r 0x5", 5},
        {"\b5", 0},
        {"\x0E"
         "5",
         0},
        {"\xA0"
         "5",
         0},
        {"5 6", 5},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // The table is what the C library's "%x" reads.
        unsigned scanned = 0;
        std::sscanf(c.text.c_str(), "%x", &scanned);
        EXPECT_EQ(scanned, c.instance) << "the case disagrees with the C library";
        fake::Reset();
        unsigned scan = c.instance == 0x3E ? 0x3D : 0x3E;
        for (unsigned instance : {c.instance, scan}) {
            fake::AddKey(driver_facts::InstanceKeyPath(instance, driver_facts::Api::Direct3D));
            fake::AddKey(driver_facts::InstanceKeyPath(instance, driver_facts::Api::OpenGL));
        }
        AddPciInstance(Adapter, "000800", "GeForce", ("Display\\" + c.text).c_str());
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath,
                  driver_facts::InstanceKeyPath(c.instance, driver_facts::Api::Direct3D));
        EXPECT_EQ(OpenGLKeyPath,
                  driver_facts::InstanceKeyPath(c.instance, driver_facts::Api::OpenGL));
    }
}

// "Display" in any letter case, letter by letter, and not with a letter's neighbours: a
// refused value leaves the instance 0 paths, an accepted one names instance 2.
TEST_F(Discovery, Win9xDisplayWordLetterByLetter) {
    std::vector<std::pair<std::string, bool>> cases = {
        {"Display", true},   {"display", true},  {"DISPLAY", true},
        {"Displa", false},   {"Displayy", true}, // the first seven characters decide
        {"XDisplay", false}, {"", false},
    };
    AddLetterByLetter("display", cases);
    for (const auto& [text, accepted] : cases) {
        SCOPED_TRACE(text);
        fake::Reset();
        AddClassKeys(0);
        AddClassKeys(2);
        AddClassKeys(5);
        AddPciInstance(Adapter, "000800", "GeForce", (text + "\\0002").c_str());
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, D3D(accepted ? 2 : 0));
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
    std::vector<std::pair<std::string, bool>> all;
    for (const auto& c : cases)
        all.push_back({c.description, c.matches});
    // Every letter of both names in either case, and not with a letter's neighbours.
    all.push_back({"NVIDIA GEFORCE", true});
    all.push_back({"NVIDIA QUADRO", true});
    AddLetterByLetter("geforce", all);
    AddLetterByLetter("quadro", all);
    for (const auto& [description, matches] : all) {
        SCOPED_TRACE(description);
        fake::Reset();
        AddClassKeys(2);
        AddClassKeys(5); // what the instance scan would find
        AddPciInstance(Adapter, "000800", description.c_str(), "Display\\0002");
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, D3D(matches ? 2 : 5));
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
        fake::SetValue(std::string(Adapter) + "\\000800", "DeviceDesc",
                       c.terminated ? REG_SZ : REG_BINARY, Text(description, c.terminated));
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

// The instance loop stops at its first usable "Driver" value: a first instance that fails
// at any of its checks leaves the choice to the second, which matches too; a first that
// passes them all is taken and the second is not opened.
TEST_F(Discovery, Win9xInstanceSearchGoesOnPastEachFailingCheck) {
    const std::string first = std::string(Adapter) + "\\000800";
    const struct {
        const char* check;
        std::function<void()> make; // the first instance
        int instance;
    } cases[] = {
        {"path does not fit",
         [] { AddPciInstance(Adapter, std::string(220, '0'), "GeForce", "Display\\0001"); }, 2},
        {"does not open",
         [&] {
             AddPciInstance(Adapter, "000800", "GeForce", "Display\\0001");
             fake::DenyWriteAccess(first);
         },
         2},
        {"no description", [] { AddPciInstance(Adapter, "000800", nullptr, "Display\\0001"); }, 2},
        {"description does not fit",
         [] {
             std::string text = "GeForce" + std::string(56, 'x');
             AddPciInstance(Adapter, "000800", text.c_str(), "Display\\0001");
         },
         2},
        {"another adapter", [] { AddPciInstance(Adapter, "000800", "RIVA TNT2", "Display\\0001"); },
         2},
        {"no Driver value", [] { AddPciInstance(Adapter, "000800", "GeForce", nullptr); }, 2},
        {"Driver value does not fit",
         [] {
             std::string text = "Display\\" + std::string(54, '0') + "1";
             AddPciInstance(Adapter, "000800", "GeForce", text.c_str());
         },
         2},
        {"not the display class",
         [] { AddPciInstance(Adapter, "000800", "GeForce", "Video\\0001"); }, 2},
        {"no backslash", [] { AddPciInstance(Adapter, "000800", "GeForce", "Display0001"); }, 2},
        {"usable", [] { AddPciInstance(Adapter, "000800", "GeForce", "Display\\0001"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        DiscoverPastFirstCandidate(c.make, "000900", "Quadro", c.instance);
        bool secondOpened = false;
        for (const std::string& path : OpenedPaths())
            secondOpened |= path.find("000900") != std::string::npos;
        EXPECT_EQ(secondOpened, c.instance == 2);
    }
}

// The device loop stops at the first device with a matching adapter: a first device that
// fails at any of its checks leaves the choice to the second.
TEST_F(Discovery, Win9xDeviceSearchGoesOnPastEachFailingCheck) {
    // Listed before the adapter's device, whose name begins "VEN_10DE".
    const std::string device = "Enum\\PCI\\VEN_1000";
    const struct {
        const char* check;
        std::function<void()> make; // the first device
        int instance;
    } cases[] = {
        {"path does not fit",
         [] {
             AddPciInstance("Enum\\PCI\\" + std::string(254, '0'), "000000", "GeForce",
                            "Display\\0001");
         },
         2},
        {"does not open",
         [&] {
             AddPciInstance(device, "000000", "GeForce", "Display\\0001");
             fake::DenyWriteAccess(device);
         },
         2},
        {"no instances", [&] { fake::AddKey(device); }, 2},
        {"no matching adapter",
         [&] { AddPciInstance(device, "000000", "PCI standard ISA bridge", "Display\\0001"); }, 2},
        {"matching adapter without Driver value",
         [&] { AddPciInstance(device, "000000", "GeForce", nullptr); }, 0},
        {"matching adapter", [&] { AddPciInstance(device, "000000", "GeForce", "Display\\0001"); },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        DiscoverPastFirstCandidate(c.make, "000800", "GeForce", c.instance);
    }
}

// An instance name of 254 characters is listed and passed over, its path being too long; one
// of 255 does not fit the listing buffer and ends the device's listing.
TEST_F(Discovery, Win9xInstanceNamesAtTheListingBuffersSize) {
    for (size_t length : {254u, 255u}) {
        SCOPED_TRACE(length);
        fake::Reset();
        AddClassKeys(2);
        AddClassKeys(4);
        AddPciInstance(Adapter, std::string(length, '0'), "GeForce", "Display\\0004");
        AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, D3D(length == 254 ? 2 : 4));
    }
}

// The paths from the PCI search are kept only when both keys open; either failing, in
// either way, hands the choice to the scan.
TEST_F(Discovery, Win9xValidationFailsOnEitherKey) {
    // The scan takes the highest instance whose key opens: 2 where it still does, else 1.
    const struct {
        const char* name;
        std::function<void()> spoil; // what happens to the instance 2 keys
        int direct3D, openGL;        // the instances the paths name; -1: none
        bool scanned;
    } cases[] = {
        {"both open", [] {}, 2, 2, false},
        {"no Direct3D key", [] { fake::RemoveKey(D3D(2)); }, 1, 2, true},
        {"no OpenGL key", [] { fake::RemoveKey(Ogl(2)); }, 2, 1, true},
        {"neither", [] { fake::RemoveKey(D3D(2)), fake::RemoveKey(Ogl(2)); }, 1, 1, true},
        {"Direct3D key refuses full access", [] { fake::DenyWriteAccess(D3D(2)); }, 1, 2, true},
        {"OpenGL key refuses full access", [] { fake::DenyWriteAccess(Ogl(2)); }, 2, 1, true},
        // The scan then finds no key for one of the two: that path stays empty, and start-up
        // refuses, rather than keeping the path that did not open.
        {"no Direct3D key anywhere", [] { fake::RemoveKey(D3D(2)), fake::RemoveKey(D3D(1)); }, -1,
         2, true},
        {"no OpenGL key anywhere", [] { fake::RemoveKey(Ogl(2)), fake::RemoveKey(Ogl(1)); }, 2, -1,
         true},
        {"Direct3D key refuses full access, none other",
         [] { fake::DenyWriteAccess(D3D(2)), fake::RemoveKey(D3D(1)); }, -1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Reset();
        AddClassKeys(1);
        AddClassKeys(2);
        c.spoil();
        AddPciInstance(Adapter, "000800", "GeForce", "Display\\0002");
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, c.direct3D < 0 ? "" : D3D(c.direct3D));
        EXPECT_EQ(OpenGLKeyPath, c.openGL < 0 ? "" : Ogl(c.openGL));
        bool scanned = false;
        for (const std::string& path : OpenedPaths())
            scanned |= path == D3D(63);
        EXPECT_EQ(scanned, c.scanned);
    }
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

// One display device below the video root: its adapter key and what that key's "0000" key
// holds.
struct VideoDevice {
    const char* name;
    const char* description; // nullptr: no "Device Description"
    enum { Opens, Denied, Missing } key = Opens;
    bool bare = false;            // the description as binary data without a terminating zero
    const char* driver = nullptr; // the one display driver its "InstalledDisplayDrivers" lists
};

void AddVideoDevices(const std::vector<VideoDevice>& devices) {
    for (const VideoDevice& device : devices) {
        std::string adapter = std::string(VideoRoot) + "\\" + device.name;
        fake::AddKey(adapter);
        if (device.key == VideoDevice::Missing)
            continue;
        fake::AddKey(adapter + "\\0000");
        if (device.description != nullptr)
            fake::SetValue(adapter + "\\0000", "Device Description",
                           device.bare ? REG_BINARY : REG_SZ,
                           Text(device.description, !device.bare));
        if (device.driver != nullptr)
            fake::SetValue(adapter + "\\0000", driver_facts::InstalledDisplayDriversName,
                           REG_MULTI_SZ, Text(std::string(device.driver) + '\0', true));
        if (device.key == VideoDevice::Denied)
            fake::DenyWriteAccess(adapter + "\\0000");
    }
}

std::string VideoCandidate(const char* name) {
    return std::string(VideoRoot) + "\\" + name + "\\0000";
}

// The video root lists one key per display device; the one whose description names the driver
// is taken, the last listed first, then the others from last to first. When none does, an
// undescribed last key is taken untested; video keys that name other devices only leave the
// choice to the service keys, and without those start-up has no key.
TEST_F(Discovery, NtVideoKeyOfTheDeviceThatNamesTheDriver) {
    const std::string geforce62 = "NVIDIA GeForce" + std::string(48, 'x');
    const std::string geforce63 = geforce62 + "x";
    const std::string geforce64 = geforce63 + "x";
    const std::string geforceBeyond63 = std::string(63, ' ') + "GeForce";
    const char mirror[] = "RDPDD Chained DD";
    const char other[] = "ATI RADEON 9700 PRO";
    const struct {
        const char* name;
        std::vector<VideoDevice> devices; // in the order the video root lists them
        bool service;                     // a matching nv4\Device0 key too
        std::string expected;
    } cases[] = {
        {"ours last", {{"A", mirror}, {"B", "NVIDIA GeForce4 Ti 4600"}}, true, VideoCandidate("B")},
        {"ours first",
         {{"A", "NVIDIA GeForce4 Ti 4600"}, {"B", mirror}},
         true,
         VideoCandidate("A")},
        {"ours in the middle",
         {{"A", other}, {"B", "Quadro FX"}, {"C", mirror}},
         true,
         VideoCandidate("B")},
        {"two of ours: the last", {{"A", "GeForce"}, {"B", "Quadro"}}, false, VideoCandidate("B")},
        {"after the last, from last to first",
         {{"A", "GeForce"}, {"B", "Quadro"}, {"C", mirror}},
         false,
         VideoCandidate("B")},
        {"an undescribed device between",
         {{"A", "GeForce"}, {"B", nullptr}, {"C", mirror}},
         false,
         VideoCandidate("A")},
        {"upper case", {{"A", "NVIDIA GEFORCE FX 5900"}, {"B", other}}, false, VideoCandidate("A")},
        {"ours without full access is passed over",
         {{"A", "GeForce"}, {"B", "GeForce", VideoDevice::Denied}, {"C", mirror}},
         false,
         VideoCandidate("A")},
        {"ours without a 0000 key",
         {{"A", "GeForce", VideoDevice::Missing}, {"B", other}},
         true,
         ServiceKey("nv4", 0)},
        {"62 characters", {{"A", geforce62.c_str()}, {"B", other}}, true, VideoCandidate("A")},
        {"63 characters", {{"A", geforce63.c_str()}, {"B", other}}, true, ServiceKey("nv4", 0)},
        {"64 characters", {{"A", geforce64.c_str()}, {"B", other}}, true, ServiceKey("nv4", 0)},
        {"63 bytes without a zero",
         {{"A", geforce63.c_str(), VideoDevice::Opens, true}, {"B", other}},
         true,
         VideoCandidate("A")},
        {"64 bytes without a zero",
         {{"A", geforce64.c_str(), VideoDevice::Opens, true}, {"B", other}},
         true,
         ServiceKey("nv4", 0)},
        {"the name beyond 63 characters",
         {{"A", geforceBeyond63.c_str()}, {"B", other}},
         true,
         ServiceKey("nv4", 0)},
        // None names the driver: the last key decides between taking it and the service keys.
        {"others only, service key", {{"A", other}, {"B", mirror}}, true, ServiceKey("nv4", 0)},
        {"others only, no service key", {{"A", other}, {"B", mirror}}, false, ""},
        {"last undescribed", {{"A", other}, {"B", nullptr}}, true, VideoCandidate("B")},
        {"last without a 0000 key",
         {{"A", other}, {"B", nullptr, VideoDevice::Missing}},
         true,
         VideoCandidate("B")},
        {"last without full access",
         {{"A", other}, {"B", "GeForce", VideoDevice::Denied}},
         true,
         VideoCandidate("B")},
        {"last description too long",
         {{"A", other}, {"B", geforce64.c_str()}},
         true,
         VideoCandidate("B")},
        {"last described, one before undescribed",
         {{"A", nullptr}, {"B", mirror}},
         true,
         ServiceKey("nv4", 0)},
        // A key that lists the driver's display driver is the driver's, whatever its name.
        {"a board maker's name, listing the driver",
         {{"A", "Deluxe V8460 Ultra", VideoDevice::Opens, false, "nv4_disp"}, {"B", mirror}},
         true,
         VideoCandidate("A")},
        {"listing the driver, undescribed",
         {{"A", nullptr, VideoDevice::Opens, false, "NV4_DISP"}, {"B", other}},
         true,
         VideoCandidate("A")},
        {"listing the driver, without full access",
         {{"A", "Deluxe", VideoDevice::Denied, false, "nv4_disp"}, {"B", other}},
         true,
         ServiceKey("nv4", 0)},
        // Another display driver listed is no description: an undescribed last key is taken.
        {"last listing another driver, undescribed",
         {{"A", other}, {"B", nullptr, VideoDevice::Opens, false, "RDPDD"}},
         true,
         VideoCandidate("B")},
    };
    for (int family : {Nt4, Nt5}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << driver_facts::FamilyName(family) << ": " << c.name);
            fake::Reset();
            AddVideoDevices(c.devices);
            if (c.service)
                fake::SetString(ServiceKey("nv4", 0), "Device Description", "GeForce");
            Discover(family);
            EXPECT_EQ(Direct3DKeyPath, c.expected);
            EXPECT_EQ(OpenGLKeyPath, c.expected);
        }
    }
}

// The last key is tried first, so that a machine where it is the driver's opens nothing more
// than that key; the service keys are not tried once a video key is taken.
TEST_F(Discovery, NtVideoCandidatesFromTheLastListed) {
    AddVideoDevices({{"A", "GeForce"}, {"B", nullptr}, {"C", "GeForce"}});
    fake::SetString(ServiceKey("nv4", 0), "Device Description", "GeForce");
    Discover(Nt5);
    EXPECT_EQ(OpenedPaths(),
              (std::vector<std::string>{DeviceMapKey, VideoRoot, VideoCandidate("C")}));

    fake::Reset();
    AddVideoDevices({{"A", "GeForce"}, {"B", nullptr}, {"C", "RDPDD Chained DD"}});
    Discover(Nt5);
    EXPECT_EQ(OpenedPaths(), (std::vector<std::string>{DeviceMapKey, VideoRoot, VideoCandidate("C"),
                                                       VideoCandidate("B"), VideoCandidate("A")}));
}

TEST_F(Discovery, NtVideoRootWithoutSubkeysEndsTheSearch) {
    fake::AddKey(VideoRoot);
    fake::SetString(ServiceKey("nv4", 0), "Device Description", "GeForce");
    Discover(Nt5);
    EXPECT_STREQ(Direct3DKeyPath, "");
    EXPECT_STREQ(OpenGLKeyPath, "");
    EXPECT_EQ(OpenedPaths(), (std::vector<std::string>{DeviceMapKey, VideoRoot}));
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
    std::vector<std::string> expected = {DeviceMapKey, VideoRoot};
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
        // The last of the 20 candidates, on its own and behind the last but one.
        {{{ServiceKey("nv", 9), "GeForce"}}, ServiceKey("nv", 9)},
        {{{ServiceKey("nv4", 9), "GeForce"}, {ServiceKey("nv", 9), "GeForce"}},
         ServiceKey("nv4", 9)},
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

// A first candidate that does not open with full access is passed over like a missing one,
// and the next that opens decides.
TEST_F(Discovery, NtServiceKeyWithoutFullAccessIsPassedOver) {
    for (const std::string& denied : {ServiceKey("nv4", 0), ServiceKey("nv", 0)}) {
        SCOPED_TRACE(denied);
        fake::Reset();
        for (const std::string& key :
             {ServiceKey("nv4", 0), ServiceKey("nv", 0), ServiceKey("nv4", 1)})
            fake::SetString(key, "Device Description", "GeForce");
        fake::DenyWriteAccess(denied);
        Discover(Nt4);
        std::string expected =
            denied == ServiceKey("nv4", 0) ? ServiceKey("nv", 0) : ServiceKey("nv4", 0);
        EXPECT_EQ(Direct3DKeyPath, expected);
        EXPECT_EQ(OpenGLKeyPath, expected);
    }
}

// An adapter name of 255 characters fits the NT listing buffer and becomes the last name (its
// candidate is then too long to store); one of 256 ends the listing, leaving the name before.
TEST_F(Discovery, NtVideoNamesAtTheListingBuffersSize) {
    for (size_t length : {255u, 256u}) {
        SCOPED_TRACE(length);
        fake::Reset();
        fake::AddKey(std::string(VideoRoot) + "\\A");
        fake::AddKey(std::string(VideoRoot) + "\\" + std::string(length, 'F'));
        Discover(Nt5);
        EXPECT_EQ(Direct3DKeyPath, length == 255 ? "" : std::string(VideoRoot) + "\\A\\0000");
    }
}

// 63 bytes are read: 62 characters and their zero, or 63 without one; more count as missing.
TEST_F(Discovery, NtServiceDescriptionThatDoesNotFitCountsAsMissing) {
    const struct {
        size_t length;
        bool terminated;
        bool read;
    } cases[] = {{62, true, true}, {63, false, true}, {63, true, false}, {64, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.terminated ? " terminated" : " bare"));
        fake::Reset();
        fake::SetValue(ServiceKey("nv4", 0), "Device Description",
                       c.terminated ? REG_SZ : REG_BINARY,
                       Text("GeForce" + std::string(c.length - 7, ' '), c.terminated));
        Discover(Nt5);
        EXPECT_EQ(Direct3DKeyPath, c.read ? ServiceKey("nv4", 0) : "");
    }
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

// ---- Windows NT 4, 2000 and later: the device map ----

// One value of the device map: "\Device\Video<number>", of a type, with these bytes.
struct MapValue {
    unsigned number;
    DWORD type;
    std::string data;
};
// An entry as the video port writes it: the kernel path of a key under HKEY_LOCAL_MACHINE.
MapValue Names(unsigned number, const std::string& key,
               const std::string& prefix = driver_facts::MachinePathPrefix) {
    return {number, REG_SZ, prefix + key + '\0'};
}
fake::Value Dword(DWORD number) {
    return {REG_DWORD,
            {(uint8_t)number, (uint8_t)(number >> 8), (uint8_t)(number >> 16),
             (uint8_t)(number >> 24)}};
}
fake::Value Drivers(const std::string& bytes, DWORD type = REG_MULTI_SZ) {
    return {type, Text(bytes, false)};
}

// A machine after a card swap: Wine's own adapter, the live GeForce, a mirror, another maker's
// card, an NVIDIA adapter under a board maker's name, and the old card's key listed last,
// which the video search takes. Each key names its device as the driver installed it.
const std::string WineKey = VideoCandidate("{0-wine}");
const std::string Live = VideoCandidate("{1-live}");
const std::string Mirror = VideoCandidate("{2-mirror}");
const std::string Other = VideoCandidate("{3-other}");
const std::string Board = VideoCandidate("{4-board}");
const std::string Stale = VideoCandidate("{9-stale}");
const std::string Denied = "Software\\Test\\Denied";   // the driver's, without full access
const std::string Missing = "Software\\Test\\Missing"; // no such key
const std::string Device = "Software\\Test\\Device";   // what a case makes of it
// Keys whose paths, after the 18-character prefix, take 255 and 256 characters.
const std::string Fits = "Software\\Test\\" + std::string(241, 'F');
const std::string TooLong = "Software\\Test\\" + std::string(242, 'L');

void AddDeviceKey(const std::string& path, const char* drivers, const char* description) {
    fake::AddKey(path);
    if (drivers != nullptr)
        fake::SetValue(path, driver_facts::InstalledDisplayDriversName, REG_MULTI_SZ,
                       Text(std::string(drivers) + '\0', true));
    if (description != nullptr)
        fake::SetString(path, "Device Description", description);
}

void AddSwappedMachine() {
    AddDeviceKey(WineKey, nullptr, nullptr);
    fake::SetString(WineKey, "DriverDesc", "Wine Adapter");
    AddDeviceKey(Live, "nv4_disp", "NVIDIA GeForce4 Ti 4600");
    AddDeviceKey(Mirror, "RDPDD", "RDPDD Chained DD");
    AddDeviceKey(Other, "ati2dvag", "RADEON 9700 PRO");
    AddDeviceKey(Board, "nv4_disp", "Deluxe V8460 Ultra");
    AddDeviceKey(Stale, "nv4_disp", "NVIDIA GeForce2 MX");
    AddDeviceKey(Denied, "nv4_disp", "GeForce");
    fake::DenyWriteAccess(Denied);
    AddDeviceKey(Fits, "nv4_disp", nullptr);
    AddDeviceKey(TooLong, "nv4_disp", nullptr);
}

// The device map names the live devices' keys: the first of the driver's is taken; keys of
// other display drivers alone refuse; a map that tells nothing leaves it to the video search
// (which takes the stale key here). Every key opened is closed, nothing is written.
TEST_F(Discovery, NtDeviceMapNamesTheLiveAdapter) {
    const std::string prefix = driver_facts::MachinePathPrefix;
    const std::string lastFits = prefix + Fits; // 273 characters
    const std::string description63 = "GeForce" + std::string(56, ' ');
    // "InstalledDisplayDrivers" of 256 bytes, the buffer's size, and of 257.
    const std::string filled = std::string(247, 'x') + '\0' + "nv4_disp";
    const struct {
        const char* name;
        std::vector<MapValue> entries;
        std::optional<fake::Value> max; // "MaxObjectNumber"
        std::string expected;           // "": start-up refuses
        // The Device key's "InstalledDisplayDrivers" and "Device Description", where a case
        // names it.
        std::optional<fake::Value> drivers = std::nullopt;
        const char* description = nullptr;
    } cases[] = {
        // The map's order and its numbers.
        {"the live adapter after Wine's", {Names(0, WineKey), Names(1, Live)}, {}, Live},
        {"a mirror first", {Names(0, Mirror), Names(1, Live)}, {}, Live},
        {"the first of the driver's", {Names(0, Board), Names(1, Live)}, {}, Board},
        {"the first of the driver's, either way", {Names(0, Live), Names(1, Board)}, {}, Live},
        {"under a board maker's name",
         {Names(0, WineKey), Names(1, Mirror), Names(2, Board)},
         {},
         Board},
        {"the entries in any order of writing",
         {Names(2, Live), Names(1, Other), Names(0, WineKey)},
         {},
         Live},
        {"a missing number ends the map", {Names(0, WineKey), Names(2, Live)}, {}, Stale},
        {"no Video0", {Names(1, Live)}, {}, Stale},
        {"MaxObjectNumber reaches past a missing number",
         {Names(0, WineKey), Names(2, Live)},
         Dword(2),
         Live},
        {"MaxObjectNumber without Video0", {Names(1, Live)}, Dword(1), Live},
        {"MaxObjectNumber 0: only Video0", {Names(0, Mirror), Names(1, Live)}, Dword(0), ""},
        {"MaxObjectNumber 0, Wine's only", {Names(0, WineKey), Names(1, Live)}, Dword(0), Stale},
        {"MaxObjectNumber 1 stops before 2",
         {Names(0, WineKey), Names(1, Other), Names(2, Live)},
         Dword(1),
         ""},
        {"MaxObjectNumber huge: 31 is read",
         {Names(0, WineKey), Names(31, Live)},
         Dword(0xFFFFFFFF),
         Live},
        {"MaxObjectNumber 32: 32 is past the bound",
         {Names(0, WineKey), Names(32, Live)},
         Dword(32),
         Stale},
        {"MaxObjectNumber of another type is absent",
         {Names(0, WineKey), Names(2, Live)},
         fake::Value{REG_BINARY, {2, 0, 0, 0}},
         Stale},
        {"MaxObjectNumber of two bytes is absent",
         {Names(0, WineKey), Names(2, Live)},
         fake::Value{REG_DWORD, {2, 0}},
         Stale},
        // The entries' types, prefix and length.
        {"REG_EXPAND_SZ names nothing", {{0, REG_EXPAND_SZ, prefix + Live + '\0'}}, {}, Stale},
        {"REG_MULTI_SZ names nothing",
         {{0, REG_MULTI_SZ, prefix + Live + '\0' + '\0'}, Names(1, Live)},
         {},
         Live},
        {"REG_BINARY names nothing", {{0, REG_BINARY, prefix + Other + '\0'}}, {}, Stale},
        {"a type refused is no missing number",
         {{0, REG_BINARY, prefix + Other + '\0'}, Names(1, Live)},
         {},
         Live},
        {"the prefix in upper case", {Names(0, Live, "\\REGISTRY\\MACHINE\\")}, {}, Live},
        {"the prefix as NT 4 writes it", {Names(0, Live, "\\REGISTRY\\Machine\\")}, {}, Live},
        {"the prefix in lower case", {Names(0, Mirror, "\\registry\\machine\\")}, {}, ""},
        {"no prefix", {Names(0, Mirror, "")}, {}, Stale},
        {"the user's root", {Names(0, Mirror, "\\Registry\\User\\")}, {}, Stale},
        {"the prefix without its backslash",
         {Names(0, Mirror, "\\Registry\\Machine"), Names(1, Live)},
         {},
         Live},
        {"a backslash short", {Names(0, Mirror, "Registry\\Machine\\")}, {}, Stale},
        {"the prefix alone", {{0, REG_SZ, prefix + '\0'}, Names(1, Live)}, {}, Live},
        {"empty", {{0, REG_SZ, ""}, Names(1, Live)}, {}, Live},
        {"not terminated", {{0, REG_SZ, prefix + Live}}, {}, Live},
        {"up to its first zero", {{0, REG_SZ, prefix + Live + '\0' + "\\Sub" + '\0'}}, {}, Live},
        {"a path of 255 characters", {Names(0, Fits)}, {}, Fits},
        {"a path of 255 characters, not terminated", {{0, REG_SZ, lastFits}}, {}, Fits},
        {"a path of 256 characters", {Names(0, TooLong), Names(1, Live)}, {}, Live},
        {"a path of 256 characters, not terminated",
         {{0, REG_SZ, prefix + TooLong}, Names(1, Live)},
         {},
         Live},
        {"a short path with more data than fit",
         {{0, REG_SZ, prefix + Live + '\0' + std::string(300, 'x')}},
         {},
         Stale},
        // Keys that do not open: passed over, and no reason to refuse.
        {"without full access", {Names(0, Denied), Names(1, Live)}, {}, Live},
        {"without full access, and a mirror", {Names(0, Denied), Names(1, Mirror)}, {}, ""},
        {"without full access only", {Names(0, Denied)}, {}, Stale},
        {"a key that is not there", {Names(0, Missing), Names(1, Live)}, {}, Live},
        {"keys that are not there only", {Names(0, Missing), Names(1, Missing)}, {}, Stale},
        // "InstalledDisplayDrivers".
        {"one of REG_MULTI_SZ", {Names(0, Device)}, {}, Device, Drivers("nv4_disp\0\0"s)},
        {"one of REG_SZ", {Names(0, Device)}, {}, Device, Drivers("nv4_disp\0"s, REG_SZ)},
        {"REG_SZ is a list of one",
         {Names(0, Device)},
         {},
         "",
         Drivers("RDPDD\0nv4_disp\0"s, REG_SZ)},
        {"the driver second of several",
         {Names(0, Device)},
         {},
         Device,
         Drivers("RDPDD\0nv4_disp\0\0"s)},
        {"several, none the driver", {Names(0, Device)}, {}, "", Drivers("vga\0vga256\0\0"s)},
        {"upper case", {Names(0, Device)}, {}, Device, Drivers("NV4_DISP\0\0"s)},
        {"mixed case", {Names(0, Device)}, {}, Device, Drivers("Nv4_Disp\0\0"s)},
        {"a longer name", {Names(0, Device)}, {}, "", Drivers("nv4_disp2\0\0"s)},
        {"a longer name before", {Names(0, Device)}, {}, "", Drivers("xnv4_disp\0\0"s)},
        {"with its extension", {Names(0, Device)}, {}, "", Drivers("nv4_disp.dll\0\0"s)},
        {"a shorter name", {Names(0, Device)}, {}, "", Drivers("nv4_dis\0\0"s)},
        {"an empty entry ends the list",
         {Names(0, Device)},
         {},
         "",
         Drivers("RDPDD\0\0nv4_disp\0"s)},
        {"an empty entry first", {Names(0, Device)}, {}, Stale, Drivers("\0nv4_disp\0\0"s)},
        {"empty", {Names(0, Device)}, {}, Stale, Drivers("\0\0"s)},
        {"no bytes", {Names(0, Device)}, {}, Stale, Drivers("")},
        {"empty REG_SZ", {Names(0, Device)}, {}, Stale, Drivers("\0"s, REG_SZ)},
        {"not terminated", {Names(0, Device)}, {}, Device, Drivers("RDPDD\0nv4_disp"s)},
        {"not terminated, REG_SZ", {Names(0, Device)}, {}, Device, Drivers("nv4_disp", REG_SZ)},
        {"not terminated, shorter", {Names(0, Device)}, {}, "", Drivers("nv4_dis")},
        {"256 bytes, not terminated", {Names(0, Device)}, {}, Device, Drivers(filled)},
        {"257 bytes count as missing", {Names(0, Device)}, {}, Stale, Drivers(filled + '\0')},
        {"REG_BINARY lists nothing",
         {Names(0, Device)},
         {},
         Stale,
         Drivers("nv4_disp\0"s, REG_BINARY)},
        {"REG_EXPAND_SZ lists nothing",
         {Names(0, Device)},
         {},
         Stale,
         Drivers("RDPDD\0"s, REG_EXPAND_SZ)},
        // "Device Description", read as the video search reads it, names the driver too.
        {"no drivers listed, described", {Names(0, Device)}, {}, Device, {}, "NVIDIA Quadro FX"},
        {"another driver listed, described",
         {Names(0, Device)},
         {},
         Device,
         Drivers("RDPDD\0"s),
         "NVIDIA GeForce"},
        {"another's description only", {Names(0, Device)}, {}, Stale, {}, "RADEON 9700 PRO"},
        {"a description of 63 characters",
         {Names(0, Device)},
         {},
         Stale,
         {},
         description63.c_str()},
        // The fallbacks and the refusal.
        {"no values", {}, {}, Stale},
        {"Wine's own adapter only", {Names(0, WineKey)}, {}, Stale},
        {"a mirror only", {Names(0, WineKey), Names(1, Mirror)}, {}, ""},
        {"a card swapped away", {Names(0, WineKey), Names(1, Other)}, {}, ""},
        {"the stale key is not in the map", {Names(0, Other), Names(1, Mirror)}, {}, ""},
    };
    for (int family : {Nt4, Nt5}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << driver_facts::FamilyName(family) << ": " << c.name);
            fake::Reset();
            AddSwappedMachine();
            fake::AddKey(DeviceMapKey);
            for (const MapValue& entry : c.entries)
                fake::SetValue(DeviceMapKey, driver_facts::DeviceMapEntryName(entry.number),
                               entry.type, Text(entry.data, false));
            if (c.max)
                fake::SetValue(DeviceMapKey, driver_facts::MaxObjectNumberName, c.max->type,
                               c.max->data);
            if (c.drivers || c.description != nullptr)
                fake::AddKey(Device);
            if (c.drivers)
                fake::SetValue(Device, driver_facts::InstalledDisplayDriversName, c.drivers->type,
                               c.drivers->data);
            if (c.description != nullptr)
                fake::SetString(Device, "Device Description", c.description);
            fake::Snapshot before = fake::TakeSnapshot();
            Discover(family);
            EXPECT_EQ(Direct3DKeyPath, c.expected);
            EXPECT_EQ(OpenGLKeyPath, c.expected);
            EXPECT_EQ(fake::TakeSnapshot(), before);
            // The shared check knows every key the map may give.
            checks::KeyOpener keys{&before, {checks::Lower(Denied)}};
            EXPECT_EQ(checks::CheckFoundPaths(family, Direct3DKeyPath, OpenGLKeyPath, keys,
                                              checks::VideoSubkeys(before)),
                      "");
        }
    }
}

// Without a map the video search decides, as it did before there was one.
TEST_F(Discovery, NtWithoutDeviceMapTheVideoSearchDecides) {
    AddSwappedMachine();
    Discover(Nt5);
    EXPECT_EQ(Direct3DKeyPath, Stale);

    fake::Reset();
    AddSwappedMachine();
    fake::SetValue(DeviceMapKey, driver_facts::DeviceMapEntryName(0), REG_SZ,
                   Text(driver_facts::MachinePathPrefix + Mirror, true));
    fake::DenyWriteAccess(DeviceMapKey);
    Discover(Nt5);
    EXPECT_EQ(Direct3DKeyPath, Stale) << "a map that does not open with full access is none";
}

// The map costs a few reads: its entries up to the driver's key, that key's, and nothing of
// the video root. An entry past the bound is never read.
TEST_F(Discovery, NtDeviceMapReadsStopAtTheDriversKey) {
    AddSwappedMachine();
    for (unsigned number = 0; number < 40; number++)
        fake::SetValue(DeviceMapKey, driver_facts::DeviceMapEntryName(number), REG_SZ,
                       Text(driver_facts::MachinePathPrefix + (number == 2 ? Live : Mirror), true));
    Discover(Nt5);
    EXPECT_EQ(Direct3DKeyPath, Live);
    EXPECT_EQ(OpenedPaths(), (std::vector<std::string>{DeviceMapKey, Mirror, Mirror, Live}));

    fake::Reset();
    AddSwappedMachine();
    fake::SetDword(DeviceMapKey, driver_facts::MaxObjectNumberName, 0xFFFFFFFF);
    Discover(Nt5);
    std::vector<std::string> read;
    for (const fake::RegCall& query : fake::RegCalls("RegQueryValueExA"))
        if (query.path == DeviceMapKey)
            read.push_back(query.name);
    std::vector<std::string> expected = {driver_facts::MaxObjectNumberName};
    for (unsigned number = 0; number < driver_facts::DeviceMapEntryCount; number++)
        expected.push_back(driver_facts::DeviceMapEntryName(number));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(Direct3DKeyPath, Stale);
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
    // The live adapter third in the map, after Wine's and a mirror's, and no "MaxObjectNumber":
    // an entry that cannot be read ends the map. The stale key is listed last below the video
    // root.
    auto ntMapMachine = [] {
        AddDeviceKey(WineKey, nullptr, nullptr);
        AddDeviceKey(Mirror, "RDPDD", "RDPDD Chained DD");
        AddDeviceKey(Live, "nv4_disp", "NVIDIA GeForce4 Ti 4600");
        AddDeviceKey(Stale, "nv4_disp", "NVIDIA GeForce2 MX");
        unsigned number = 0;
        for (const std::string& key : {WineKey, Mirror, Live})
            fake::SetValue(DeviceMapKey, driver_facts::DeviceMapEntryName(number++), REG_SZ,
                           Text(driver_facts::MachinePathPrefix + key, true));
    };
    const std::function<void()> machines[] = {win9xMachine, ntMachine, ntMapMachine};
    for (size_t machine = 0; machine < std::size(machines); machine++) {
        const int family = machine == 0 ? Win9x : Nt5;
        fake::Reset();
        machines[machine]();
        Discover(family);
        int calls = fake::PlatformCallCount();
        ASSERT_GT(calls, 0);
        for (LONG error : {ERROR_ACCESS_DENIED, ERROR_MORE_DATA, ERROR_FILE_NOT_FOUND}) {
            for (int nth = 1; nth <= calls; nth++) {
                SCOPED_TRACE(testing::Message()
                             << "machine " << machine << " call " << nth << " error " << error);
                fake::Reset();
                machines[machine]();
                fake::FailNthPlatformCall(nth, error);
                Discover(family);
                EXPECT_EQ(fake::OpenKeyCount(), 0);
                EXPECT_EQ(fake::CreatedKeyCount(), 0);
                std::string d3d = Direct3DKeyPath, ogl = OpenGLKeyPath;
                if (family == Win9x) {
                    EXPECT_TRUE(d3d.empty() || d3d == D3D(1) || d3d == D3D(3)) << d3d;
                    EXPECT_TRUE(ogl.empty() || ogl == Ogl(1) || ogl == Ogl(3)) << ogl;
                } else if (machine == 2) {
                    EXPECT_EQ(d3d, ogl);
                    EXPECT_TRUE(d3d.empty() || d3d == Live || d3d == Stale) << d3d;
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
