// The simulated driver kit itself: what it lays out is what the real platform reports.
#include "driver_facts.h"
#include "simdriver.h"
#include "support/support.h"

#include <gtest/gtest.h>

namespace {

// The file version as the platform's version functions read it back.
bool ReadFileVersion(const std::string& path, DWORD* ms, DWORD* ls) {
    // The version functions ask for this handle but make no use of it. A size of 0 means that the
    // file is missing or has no version data; the outputs are then left as they were.
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return false;
    std::vector<char> block(size);
    // VerQueryValueA returns a pointer into the block and not a copy, so the two numbers have to
    // be taken out before the block goes at the end of the function. The path "\\" asks for the
    // fixed part, which does not depend on a language.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()) ||
        !VerQueryValueA(block.data(), "\\", (void**)&info, &length) || info == nullptr)
        return false;
    *ms = info->dwFileVersionMS;
    *ls = info->dwFileVersionLS;
    return true;
}

// Removal runs before each test as well as after it, so a layout left by a run that was cut short
// does not count. Remove must therefore succeed when nothing is installed.
class SimDriver : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(simdriver::Remove()); }
    void TearDown() override { EXPECT_TRUE(simdriver::Remove()); }
};

TEST_F(SimDriver, DriverFileCarriesTheChosenVersion) {
    for (simdriver::DriverKind kind : {simdriver::DriverKind::Win9x, simdriver::DriverKind::Nt}) {
        std::string path = simdriver::DriverFilePath(kind);
        // Each number holds two parts of the version: 0x0006000E is 6 and 14, and 0x000A0000 |
        // 2300 is 10 and 2300, together 6.14.10.2300. All ones and all zeros show that no bit is
        // lost. The same path is written each time, so replacing an existing file is tested too.
        for (DWORD ls : {0x000A0000u | 2300, 0x000A0000u | 499, 0xFFFFFFFFu, 0u}) {
            ASSERT_TRUE(simdriver::WriteVersionedFile(path, 0x0006000E, ls));
            DWORD readMS = 0, readLS = 0;
            ASSERT_TRUE(ReadFileVersion(path, &readMS, &readLS)) << path;
            EXPECT_EQ(readMS, 0x0006000Eu);
            EXPECT_EQ(readLS, ls);
        }
    }
}

TEST_F(SimDriver, Win9xLayoutAndItsRemoval) {
    simdriver::Layout layout;
    ASSERT_TRUE(simdriver::LayoutFor("win98", 600, &layout));
    // 10 becomes "000A" in the key's name: four digits, hexadecimal, upper case. An instance below
    // 10 would look the same in decimal and prove nothing about that.
    layout.instance = 10;
    ASSERT_TRUE(simdriver::Install(layout));
    EXPECT_EQ(simdriver::Direct3DKeyPath(layout),
              driver_facts::InstanceKeyPath(10, driver_facts::Api::Direct3D));
    EXPECT_EQ(simdriver::OpenGLKeyPath(layout),
              driver_facts::InstanceKeyPath(10, driver_facts::Api::OpenGL));
    EXPECT_TRUE(simdriver::KeyExists(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(layout)));
    EXPECT_TRUE(simdriver::KeyExists(HKEY_LOCAL_MACHINE, simdriver::OpenGLKeyPath(layout)));
    // The PCI device entry points to its class instance through this value. A program that starts
    // from the hardware needs it to get to the right display key.
    std::optional<support::RegistryValue> driver =
        support::ReadValue(HKEY_LOCAL_MACHINE,
                           "Enum\\PCI\\VEN_10DE&DEV_0110&SUBSYS_00000000&REV_B2\\000800", "Driver");
    ASSERT_TRUE(driver);
    // Reading the bytes as a C string relies on the terminating null being stored with the value.
    EXPECT_EQ(std::string((const char*)driver->data.data()), "Display\\000A");
    DWORD ms, ls;
    ASSERT_TRUE(ReadFileVersion(simdriver::DriverFilePath(simdriver::DriverKind::Win9x), &ms, &ls));
    // The fourth part of the version, which LayoutFor was given as 600, is the low word; the high
    // word holds the third part.
    EXPECT_EQ(ls & 0xFFFF, 600u);

    // Removed here and not left to TearDown, so that the result can be checked. TearDown then
    // removes once more with nothing installed, which must succeed as well.
    ASSERT_TRUE(simdriver::Remove());
    EXPECT_FALSE(simdriver::KeyExists(HKEY_LOCAL_MACHINE, "Enum\\PCI"));
    EXPECT_FALSE(simdriver::KeyExists(HKEY_LOCAL_MACHINE, driver_facts::ClassDisplayRoot));
    EXPECT_EQ(GetFileAttributesA(simdriver::DriverFilePath(simdriver::DriverKind::Win9x).c_str()),
              INVALID_FILE_ATTRIBUTES);
}

TEST_F(SimDriver, NtVideoKeyIsVolatileAndListedLast) {
    simdriver::Layout layout;
    ASSERT_TRUE(simdriver::LayoutFor("winxp", 2300, &layout));
    ASSERT_TRUE(simdriver::Install(layout));
    const char* const videoRoot = driver_facts::VideoRoot;
    std::vector<std::string> names = simdriver::SubkeyNames(HKEY_LOCAL_MACHINE, videoRoot);
    ASSERT_FALSE(names.empty());
    // The name made up of F digits puts the simulated adapter behind Wine's own keys, so a search
    // that goes through the list in order meets those first.
    std::string last = names.back();
    EXPECT_EQ(last, "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
    EXPECT_TRUE(simdriver::KeyExists(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(layout)));
    // The adapter names itself there, as in its service key.
    std::optional<support::RegistryValue> description = support::ReadValue(
        HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(layout), "Device Description");
    ASSERT_TRUE(description);
    EXPECT_EQ(std::string((const char*)description->data.data()), layout.description);
    // Below a volatile key, a key that would outlive the server cannot be made.
    EXPECT_FALSE(
        simdriver::CreateKey(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(layout) + "\\Lasting"));
    ASSERT_TRUE(simdriver::Remove());
    EXPECT_FALSE(simdriver::KeyExists(HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(layout)));
}

// Other display devices' video keys list where the layout puts them, around the adapter's and
// after Wine's own adapter keys or before them; each names its device, and all go on removal
// while Wine's stay.
TEST_F(SimDriver, NtOtherDisplaysListInTheirPlaces) {
    const char* const videoRoot = driver_facts::VideoRoot;
    // Taken before anything is installed: it serves as Wine's share of the expected order and as
    // the state that each removal must bring back.
    std::vector<std::string> wines = simdriver::WinesVideoKeys();
    ASSERT_FALSE(wines.empty());
    for (bool beforeWine : {false, true}) {
        for (simdriver::NtKey ntKey : {simdriver::NtKey::Video, simdriver::NtKey::None}) {
            SCOPED_TRACE(std::string(beforeWine ? "before" : "after") + " Wine's, " +
                         (ntKey == simdriver::NtKey::None ? "no adapter" : "the adapter"));
            simdriver::Layout layout;
            ASSERT_TRUE(simdriver::LayoutFor("winxp", 2300, &layout));
            layout.ntKey = ntKey;
            layout.displaysBefore = {"RDPDD Chained DD", "Matrox Millennium G450"};
            layout.displaysAfter = {"ATI RADEON 9200"};
            layout.videoBeforeWine = beforeWine;
            ASSERT_TRUE(simdriver::Install(layout));
            // The expected order within the kit's own keys: the displays before, the adapter if
            // there is one, then the displays after.
            std::vector<std::string> descriptions = {"RDPDD Chained DD", "Matrox Millennium G450"};
            if (ntKey == simdriver::NtKey::Video)
                descriptions.push_back(layout.description);
            descriptions.push_back("ATI RADEON 9200");
            std::vector<std::string> listed, expected;
            for (const std::string& name : simdriver::SubkeyNames(HKEY_LOCAL_MACHINE, videoRoot)) {
                std::optional<support::RegistryValue> description = support::ReadValue(
                    HKEY_LOCAL_MACHINE, std::string(videoRoot) + "\\" + name + "\\0000",
                    "Device Description");
                // A key that describes no device, as Wine's own do, is listed under its key name
                // and the others under their description. One comparison then checks both place
                // and identity: with the adapter, after Wine's, the list is Wine's names, RDPDD,
                // Matrox, the adapter, ATI.
                listed.push_back(description ? (const char*)description->data.data() : name);
            }
            if (!beforeWine)
                expected = wines;
            expected.insert(expected.end(), descriptions.begin(), descriptions.end());
            if (beforeWine)
                expected.insert(expected.end(), wines.begin(), wines.end());
            EXPECT_EQ(listed, expected);
            std::vector<simdriver::VideoKey> keys = simdriver::VideoKeys(layout);
            ASSERT_EQ(keys.size(), descriptions.size());
            for (size_t i = 0; i < keys.size(); i++) {
                EXPECT_EQ(keys[i].description, descriptions[i]);
                // Two displays come before the adapter, so it has index 2. Without an adapter,
                // index 2 is the ATI display, and no key may be marked.
                EXPECT_EQ(keys[i].adapter, ntKey == simdriver::NtKey::Video && i == 2);
            }
            // A layout without an adapter has no driver key, and its path is the empty string.
            EXPECT_EQ(simdriver::Direct3DKeyPath(layout),
                      ntKey == simdriver::NtKey::None
                          ? std::string()
                          : std::string(videoRoot) + "\\" + keys[2].name + "\\0000");
            // Removing inside the loop lets the next combination start from Wine's keys alone; the
            // following line also checks that those came through unharmed.
            ASSERT_TRUE(simdriver::Remove());
            EXPECT_EQ(simdriver::SubkeyNames(HKEY_LOCAL_MACHINE, videoRoot), wines);
        }
    }
}

TEST_F(SimDriver, NtServiceKeyHoldsTheDescription) {
    simdriver::Layout layout;
    ASSERT_TRUE(simdriver::LayoutFor("win2k", 1200, &layout));
    // The three fields together choose the path Services\nv\Device3. The same description that a
    // video key would carry has to be found there.
    layout.ntKey = simdriver::NtKey::Service;
    layout.service = "nv";
    layout.device = 3;
    ASSERT_TRUE(simdriver::Install(layout));
    EXPECT_EQ(simdriver::Direct3DKeyPath(layout), driver_facts::ServiceKeyPath("nv", 3));
    std::optional<support::RegistryValue> description = support::ReadValue(
        HKEY_LOCAL_MACHINE, simdriver::Direct3DKeyPath(layout), "Device Description");
    ASSERT_TRUE(description);
    EXPECT_EQ(std::string((const char*)description->data.data()), layout.description);
    ASSERT_TRUE(simdriver::Remove());
    EXPECT_FALSE(
        simdriver::KeyExists(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\nv"));
}

// The Windows version Wine reports follows the AppDefaults entry of the program's name.
TEST(WindowsVersions, EachGivesItsPlatformFamily) {
    // The table ends with an entry whose name is null.
    for (const simdriver::WindowsVersion* version = simdriver::WindowsVersions();
         version->name != nullptr; version++) {
        support::Process probe;
        // The probe reports the platform family it sees as its exit code. Starting it under a
        // version's name sets the entry that Wine looks up for that program, so one executable
        // serves for every version.
        ASSERT_TRUE(probe.Start(support::BesideTests("os_family_probe.exe"), version->name));
        DWORD exitCode = 0xDEAD;
        ASSERT_TRUE(probe.WaitForExit(&exitCode)) << version->name;
        EXPECT_EQ(exitCode, (DWORD)version->family) << version->name;
    }
    // Takes away the entry left by the last version, which would otherwise go on applying to the
    // probe.
    simdriver::ClearAppVersion("os_family_probe.exe");
}

// The video root made unopenable with full access and given back: Wine enforces the DACL,
// reads still work, and the original DACL returns byte for byte.
TEST_F(SimDriver, VideoAccessDeniedAndRestored) {
    const char* const videoRoot = driver_facts::VideoRoot;
    auto dacl = [&] {
        std::vector<BYTE> bytes;
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, videoRoot, 0, READ_CONTROL, &key) != ERROR_SUCCESS)
            return bytes;
        // The first call has no buffer and just reports how many bytes are needed; the second
        // fetches them. A failure gives an empty vector, and the check on the original below keeps
        // two failed reads from passing as equal.
        DWORD size = 0;
        RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
        bytes.resize(size);
        if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, bytes.data(), &size) != ERROR_SUCCESS)
            bytes.clear();
        RegCloseKey(key);
        return bytes;
    };
    std::vector<BYTE> original = dacl();
    ASSERT_FALSE(original.empty());
    // Without full access at the start, the refusal tested below would say nothing about the
    // denial.
    ASSERT_TRUE(simdriver::VideoFullyAccessible());

    std::string error;
    ASSERT_TRUE(simdriver::DenyVideoAccess(&error)) << error;
    // A second denial keeps the first original.
    ASSERT_TRUE(simdriver::DenyVideoAccess(&error)) << error;
    HKEY key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, videoRoot, 0, KEY_ALL_ACCESS, &key),
              ERROR_ACCESS_DENIED);
    // Reading must go on working: the program still lists the root's subkeys, and at least Wine's
    // own key has to turn up in the enumeration.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, videoRoot, 0, KEY_READ, &key), ERROR_SUCCESS);
    char name[256];
    DWORD length = sizeof(name);
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // A desktop's explorer started now still makes its adapter key there, in one call as Wine
    // makes it, or no program of that desktop could make a window.
    const std::string adapter = std::string(videoRoot) + "\\{00000000-0000-0000-0000-0000000000AD}";
    HKEY made;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (adapter + "\\0000").c_str(), 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    // Takes the made key away together with its 0000 subkey, so that it is not listed among Wine's
    // adapters in later tests.
    EXPECT_TRUE(simdriver::DeleteTree(HKEY_LOCAL_MACHINE, adapter));

    // Remove gives it back, as the fixtures' tear-down relies on.
    ASSERT_TRUE(simdriver::Remove(&error)) << error;
    EXPECT_TRUE(simdriver::VideoFullyAccessible());
    // The denial was made twice. Had the second saved the DACL it found, the restored bytes would
    // be those of the denial and not the original ones.
    EXPECT_EQ(dacl(), original);
    EXPECT_FALSE(simdriver::KeyExists(HKEY_CURRENT_USER, "Software\\Velkari Simulated Driver"));
    EXPECT_TRUE(simdriver::RestoreVideoAccess(&error)) << "nothing to give back: " << error;
}

} // namespace
