// Key discovery and driver generation on the real registry and version functions under Wine,
// against the simulated driver: what the platform itself decides (listing order, buffer
// sizes, strings without terminator, letter case, the version block of a real file).
#include "common/state.h"
#include "driver/driver.h"
#include "driver_facts.h"
#include "simdriver.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using driver_facts::VideoRoot;
const char AdapterInstance[] = "Enum\\PCI\\VEN_10DE&DEV_0110&SUBSYS_00000000&REV_B2\\000800";

class Detection : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(simdriver::Remove()); }
    void TearDown() override { EXPECT_TRUE(simdriver::Remove()); }
    simdriver::Layout Install(const char* windowsVersion, unsigned instance = 0) {
        simdriver::Layout layout;
        EXPECT_TRUE(simdriver::LayoutFor(windowsVersion, 2300, &layout));
        layout.instance = instance;
        EXPECT_TRUE(simdriver::Install(layout));
        return layout;
    }
    void Discover(int family) {
        OsFamily = family;
        DiscoverSettingsKeys();
    }
};

TEST_F(Detection, Win9xFindsTheInstanceThePciTreeNames) {
    for (unsigned instance : {0u, 1u, 10u, 63u}) {
        SCOPED_TRACE(instance);
        simdriver::Layout layout = Install("win98", instance);
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, simdriver::Direct3DKeyPath(layout));
        EXPECT_EQ(OpenGLKeyPath, simdriver::OpenGLKeyPath(layout));
        EXPECT_EQ(Direct3DKeyPath,
                  driver_facts::InstanceKeyPath(instance, driver_facts::Api::Direct3D));
        EXPECT_EQ(OpenGLKeyPath,
                  driver_facts::InstanceKeyPath(instance, driver_facts::Api::OpenGL));
    }
}

// Value and key names are compared without regard to letter case by the registry itself.
TEST_F(Detection, Win9xDriverValueInAnyLetterCase) {
    simdriver::Layout layout = Install("win98", 10);
    // What the scan would find, were the value refused: instance 10 alone would be found so too.
    simdriver::Layout scan = layout;
    scan.instance = 0x3E;
    ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(scan)));
    ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::OpenGLKeyPath(scan)));
    ASSERT_TRUE(
        simdriver::SetString(HKEY_LOCAL_MACHINE, AdapterInstance, "DRIVER", "DISPLAY\\000a"));
    Discover(Win9x);
    EXPECT_EQ(Direct3DKeyPath, simdriver::Direct3DKeyPath(layout));
}

// Key and value names the driver spelt in another letter case than the program asks for: the
// registry matches them all the same. On Win9x a key at instance 003E stands ready for the
// scan, so a PCI result refused for its spelling would end there.
TEST_F(Detection, NamesInAnotherLetterCaseOnTheRealRegistry) {
    const std::string instanceKey = driver_facts::InstanceKeyPath(10);
    const struct {
        const char* name;
        bool nt;
        std::function<void(const simdriver::Layout&)> respell;
    } cases[] = {
        {"Win9x value names", false,
         [](const simdriver::Layout& layout) {
             ASSERT_TRUE(simdriver::DeleteValue(HKEY_LOCAL_MACHINE, AdapterInstance, "DeviceDesc"));
             ASSERT_TRUE(simdriver::DeleteValue(HKEY_LOCAL_MACHINE, AdapterInstance, "Driver"));
             ASSERT_TRUE(simdriver::SetString(HKEY_LOCAL_MACHINE, AdapterInstance, "DEVICEDESC",
                                              layout.description));
             ASSERT_TRUE(
                 simdriver::SetString(HKEY_LOCAL_MACHINE, AdapterInstance, "dRIVER", "dIsPlAy\\a"));
         }},
        {"Win9x class keys", false,
         [&](const simdriver::Layout&) {
             ASSERT_TRUE(simdriver::DeleteTree(HKEY_LOCAL_MACHINE, instanceKey));
             std::string lower = std::string(driver_facts::ClassDisplayRoot) + "\\000a\\nvidia\\";
             ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, lower + "direct3d"));
             ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, lower + "OPENGL"));
         }},
        {"NT service key and value names", true,
         [](const simdriver::Layout& layout) {
             std::string device = driver_facts::ServiceKeyPath("nv4", 0);
             ASSERT_TRUE(simdriver::DeleteTree(HKEY_LOCAL_MACHINE, device));
             std::string respelt = "SYSTEM\\currentcontrolset\\SERVICES\\NV4\\dEVICE0";
             ASSERT_TRUE(simdriver::SetString(HKEY_LOCAL_MACHINE, respelt, "DEVICE DESCRIPTION",
                                              layout.description));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(simdriver::Remove());
        simdriver::Layout layout;
        ASSERT_TRUE(simdriver::LayoutFor(c.nt ? "winxp" : "win98", 2300, &layout));
        layout.instance = 10;
        if (c.nt) {
            layout.ntKey = simdriver::NtKey::Service;
            layout.videoAccess = false;
        }
        ASSERT_TRUE(simdriver::Install(layout));
        if (!c.nt) {
            simdriver::Layout scan = layout;
            scan.instance = 0x3E;
            ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(scan)));
            ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::OpenGLKeyPath(scan)));
        }
        c.respell(layout);
        if (HasFatalFailure())
            return;
        Discover(c.nt ? Nt5 : Win9x);
        // The paths are spelt as the program composes them.
        std::string d3d = c.nt ? driver_facts::ServiceKeyPath("nv4", 0)
                               : driver_facts::InstanceKeyPath(10, driver_facts::Api::Direct3D);
        std::string ogl = c.nt ? d3d : driver_facts::InstanceKeyPath(10, driver_facts::Api::OpenGL);
        EXPECT_EQ(Direct3DKeyPath, d3d);
        EXPECT_EQ(OpenGLKeyPath, ogl);
    }
}

// What the real RegQueryValueExA does with a 63-byte buffer: 62 characters and a terminator
// fit, 63 characters and a terminator do not, and 63 bytes stored without terminator do.
TEST_F(Detection, Win9xDescriptionSizesOnTheRealRegistry) {
    const struct {
        size_t length;
        bool terminated;
        bool found;
    } cases[] = {{62, true, true}, {63, true, false}, {63, false, true}, {64, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.terminated ? " terminated" : " bare"));
        simdriver::Layout layout = Install("win98", 2);
        // The byte after a bare text is not zero: the platform adds a terminator that the
        // caller "forgot" when one follows the data in memory.
        std::string description = "GeForce" + std::string(c.length - 7, 'x') +
                                  (c.terminated ? std::string(1, '\0') : std::string("!"));
        ASSERT_TRUE(simdriver::SetValue(HKEY_LOCAL_MACHINE, AdapterInstance, "DeviceDesc", REG_SZ,
                                        description.data(),
                                        (DWORD)c.length + (c.terminated ? 1 : 0)));
        // Instance 5 is what the scan finds when the PCI search finds nothing.
        simdriver::Layout other = layout;
        other.instance = 5;
        ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(other)));
        ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::OpenGLKeyPath(other)));
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, simdriver::Direct3DKeyPath(c.found ? layout : other));
    }
}

// A device name of 255 characters does not fit the 255-character listing buffer on the real
// registry either, which ends the listing; one of 254 fits but makes a device path too long
// to open, which passes over that device only. (Wine refuses absolute paths this long, so the
// keys are made and removed relative to Enum\PCI.)
TEST_F(Detection, Win9xLongDeviceNamesOnTheRealRegistry) {
    const struct {
        size_t length;
        bool found;
    } cases[] = {{254, true}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        simdriver::Layout layout = Install("win98", 2);
        simdriver::Layout other = layout;
        other.instance = 5;
        ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(other)));
        ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::OpenGLKeyPath(other)));
        HKEY pci;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Enum\\PCI", 0, KEY_ALL_ACCESS, &pci),
                  ERROR_SUCCESS);
        // Listed first: "0..." comes before "VEN_...".
        std::string device(c.length, '0');
        HKEY deviceKey;
        ASSERT_EQ(RegCreateKeyExA(pci, device.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &deviceKey, nullptr),
                  ERROR_SUCCESS);
        EXPECT_TRUE(simdriver::SetString(deviceKey, "000000", "DeviceDesc", "GeForce"));
        Discover(Win9x);
        EXPECT_EQ(Direct3DKeyPath, simdriver::Direct3DKeyPath(c.found ? layout : other));
        RegDeleteKeyA(deviceKey, "000000");
        RegCloseKey(deviceKey);
        RegDeleteKeyA(pci, device.c_str());
        RegCloseKey(pci);
    }
}

TEST_F(Detection, NtTakesTheSimulatedAdapterListedLast) {
    for (int family : {Nt4, Nt5}) {
        simdriver::Layout layout = Install(family == Nt4 ? "nt40" : "winxp");
        Discover(family);
        EXPECT_EQ(Direct3DKeyPath, simdriver::Direct3DKeyPath(layout));
        EXPECT_EQ(OpenGLKeyPath, simdriver::Direct3DKeyPath(layout));
    }
}

// Wine lists display adapter keys of its own below the video root, whose "0000" keys name no
// device: a DriverDesc "Wine Adapter" on one, the graphics driver's name on the other, and no
// "Device Description" on either. So on NT under Wine, without the simulated adapter, the last
// of them is taken untested, as a video key that names no device is.
TEST_F(Detection, NtWithoutTheSimulatedAdapterTakesWinesOwn) {
    simdriver::Layout layout;
    ASSERT_TRUE(simdriver::LayoutFor("win2k", 2300, &layout));
    layout.ntKey = simdriver::NtKey::Service;
    ASSERT_TRUE(simdriver::Install(layout));
    std::vector<std::string> wines = simdriver::WinesVideoKeys();
    ASSERT_FALSE(wines.empty());
    EXPECT_EQ(simdriver::SubkeyNames(HKEY_LOCAL_MACHINE, VideoRoot), wines);
    for (const std::string& name : wines) {
        std::string candidate = std::string(VideoRoot) + "\\" + name + "\\0000";
        EXPECT_TRUE(simdriver::KeyExists(HKEY_LOCAL_MACHINE, candidate)) << name;
        EXPECT_FALSE(support::ReadValue(HKEY_LOCAL_MACHINE, candidate, "Device Description"))
            << name;
    }
    Discover(Nt5);
    EXPECT_EQ(Direct3DKeyPath, std::string(VideoRoot) + "\\" + wines.back() + "\\0000");
    EXPECT_STREQ(OpenGLKeyPath, Direct3DKeyPath);
}

// The live adapter on the real registry of NT 4, 2000 and XP, beside Wine's own video keys and
// its own device map entry, which names a key that lists no display driver. The device map
// names the live devices' keys: the first that is the driver's is taken, wherever it lists and
// whatever it is called; a stale key of an earlier card never is. When the map names only
// other drivers' devices, start-up finds nothing; when it names none that lists a display
// driver, the video keys are searched as before, an adapter's display driver naming it too.
TEST_F(Detection, NtTakesTheLiveAdapter) {
    using simdriver::Display;
    using simdriver::Layout;
    using simdriver::NtKey;
    const Display mirror = {"RDPDD Chained DD", "RDPDD"}, other = "Matrox Millennium G450",
                  ati = {"ATI RADEON 9200", "ati2dvag"};
    const char quadro[] = "NVIDIA Quadro4 900 XGL", renamed[] = "Deluxe V8460 Ultra";
    const char oldCard[] = "NVIDIA GeForce2 MX/MX 400";
    // The adapter's key, the stale key listed last, Wine's key listed last, none; or, on NT 4
    // alone, the adapter's service key.
    enum Expected { Adapter, LastStale, WinesLast, Nothing, ServiceOnNt4 };
    // Its display drivers written anew, as a driver may spell them.
    auto drivers = [](DWORD type, std::string list) {
        return [=](const Layout& layout) {
            ASSERT_TRUE(simdriver::SetValue(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(layout),
                                            driver_facts::InstalledDisplayDriversName, type,
                                            list.data(), (DWORD)list.size()));
        };
    };
    const struct {
        const char* name;
        std::function<void(Layout&)> shape;
        Expected expected;
        std::function<void(const Layout&)> after = nullptr; // a change once laid out
    } cases[] = {
        {"last, a mirror driver before it", [&](Layout& l) { l.displaysBefore = {mirror}; },
         Adapter},
        {"in the middle",
         [&](Layout& l) {
             l.description = quadro;
             l.displaysBefore = {mirror};
             l.displaysAfter = {other};
         },
         Adapter},
        {"first, before Wine's own",
         [&](Layout& l) {
             l.displaysAfter = {other};
             l.videoBeforeWine = true;
         },
         Adapter},
        {"undescribed, listed last",
         [&](Layout& l) {
             l.description = "";
             l.displaysBefore = {mirror};
         },
         Adapter},
        {"undescribed, another maker's after it",
         [&](Layout& l) {
             l.description = "";
             l.displaysAfter = {other};
         },
         Adapter},
        {"under another name, a mirror driver before it",
         [&](Layout& l) {
             l.description = renamed;
             l.displaysBefore = {mirror};
         },
         Adapter},
        {"under another name, its display driver a REG_SZ",
         [&](Layout& l) {
             l.description = renamed;
             l.staleAfter = {oldCard};
         },
         Adapter, drivers(REG_SZ, std::string("nv4_disp\0", 9))},
        {"under another name, its display drivers several in upper case",
         [&](Layout& l) {
             l.description = renamed;
             l.staleAfter = {oldCard};
         },
         Adapter, drivers(REG_MULTI_SZ, std::string("RDPDD\0NV4_DISP\0\0", 16))},
        {"a stale key listed last, a mirror driver before it",
         [&](Layout& l) {
             l.displaysBefore = {mirror};
             l.staleAfter = {oldCard};
         },
         Adapter},
        {"a stale key listed first", [&](Layout& l) { l.staleBefore = {oldCard}; }, Adapter},
        {"a stale key listed last, the device map read to its entry for Wine's adapter only",
         [&](Layout& l) { l.staleAfter = {oldCard}; }, LastStale,
         [](const Layout&) {
             ASSERT_TRUE(simdriver::SetDword(HKEY_LOCAL_MACHINE, simdriver::DeviceMapKey,
                                             driver_facts::MaxObjectNumberName, 0));
         }},
        {"swapped away: a stale key, another maker's card live",
         [&](Layout& l) {
             l.ntKey = NtKey::None;
             l.staleBefore = {oldCard};
             l.displaysAfter = {ati};
         },
         Nothing},
        {"under another name, its display driver named only inside a longer name",
         [&](Layout& l) { l.description = renamed; }, Nothing,
         drivers(REG_MULTI_SZ, std::string("nv4_display\0\0", 13))},
        {"none, another maker's last",
         [&](Layout& l) {
             l.ntKey = NtKey::None;
             l.displaysAfter = {other};
         },
         Nothing},
        {"none, another maker's before Wine's",
         [&](Layout& l) {
             l.ntKey = NtKey::None;
             l.displaysBefore = {other};
             l.videoBeforeWine = true;
         },
         Nothing},
        {"none, another maker's listing no display driver, before Wine's",
         [&](Layout& l) {
             l.ntKey = NtKey::None;
             l.displaysBefore = {{other.description, ""}};
             l.videoBeforeWine = true;
         },
         WinesLast},
        {"in the service key, a mirror driver and another maker's in the map",
         [&](Layout& l) {
             l.ntKey = NtKey::Service;
             l.displaysBefore = {mirror};
             l.displaysAfter = {other};
         },
         ServiceOnNt4},
    };
    std::vector<std::string> wines = simdriver::WinesVideoKeys();
    ASSERT_FALSE(wines.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* version : {"nt40", "win2k", "winxp"}) {
            SCOPED_TRACE(version);
            ASSERT_TRUE(simdriver::Remove());
            Layout layout;
            ASSERT_TRUE(simdriver::LayoutFor(version, 2300, &layout));
            c.shape(layout);
            ASSERT_TRUE(simdriver::Install(layout));
            if (c.after)
                c.after(layout);
            if (HasFatalFailure())
                return;
            std::string expected;
            if (c.expected == Adapter || (c.expected == ServiceOnNt4 && layout.family == Nt4))
                expected = simdriver::Direct3DKeyPath(layout);
            else if (c.expected == LastStale)
                expected = simdriver::VideoKeyPath(simdriver::VideoKeys(layout).back().name);
            else if (c.expected == WinesLast)
                expected = simdriver::VideoKeyPath(wines.back());
            Discover(layout.family);
            EXPECT_EQ(Direct3DKeyPath, expected);
            EXPECT_STREQ(OpenGLKeyPath, Direct3DKeyPath);
        }
    }
    EXPECT_TRUE(simdriver::DeleteValue(HKEY_LOCAL_MACHINE, simdriver::DeviceMapKey,
                                       driver_facts::MaxObjectNumberName));
}

// The generation from the version block of a real file, through the real version functions.
TEST_F(Detection, GenerationFromTheDriverFilesVersion) {
    for (int family : {Win9x, Nt5}) {
        simdriver::DriverKind files =
            family == Win9x ? simdriver::DriverKind::Win9x : simdriver::DriverKind::Nt;
        for (const driver_facts::VersionCase& c : driver_facts::VersionBoundaries()) {
            SCOPED_TRACE(driver_facts::FamilyName(family) + ", fourth number " +
                         std::to_string(c.fourth));
            ASSERT_TRUE(simdriver::WriteVersionedFile(simdriver::DriverFilePath(files), 0x0006000E,
                                                      0x000A0000 | c.fourth));
            OsFamily = family;
            EXPECT_EQ(DetectDriverGeneration(), c.generation);
        }
    }
}

TEST_F(Detection, UnreadableVersionGivesTwelve) {
    for (simdriver::DriverFile file :
         {simdriver::DriverFile::Missing, simdriver::DriverFile::NoVersion}) {
        for (const char* windowsVersion : {"win98", "winxp"}) {
            SCOPED_TRACE(windowsVersion);
            simdriver::Layout layout;
            ASSERT_TRUE(simdriver::LayoutFor(windowsVersion, 400, &layout));
            layout.file = file;
            ASSERT_TRUE(simdriver::Install(layout));
            OsFamily = layout.kind == simdriver::DriverKind::Win9x ? Win9x : Nt5;
            EXPECT_EQ(DetectDriverGeneration(), driver_facts::UnreadableGeneration);
        }
    }
}

// The file a Windows 98 program looks for is not the NT one, and the other way round.
TEST_F(Detection, EachFamilyReadsItsOwnDriverFile) {
    ASSERT_TRUE(simdriver::WriteVersionedFile(
        simdriver::DriverFilePath(simdriver::DriverKind::Win9x), 0x0006000E, 600));
    ASSERT_TRUE(simdriver::WriteVersionedFile(simdriver::DriverFilePath(simdriver::DriverKind::Nt),
                                              0x0006000E, 2300));
    OsFamily = Win9x;
    EXPECT_EQ(DetectDriverGeneration(), 6);
    OsFamily = Nt4;
    EXPECT_EQ(DetectDriverGeneration(), 23);
}

} // namespace
