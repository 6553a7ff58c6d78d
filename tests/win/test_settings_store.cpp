// The settings store against the real registry: the types and sizes it stores, what it reads
// back from oversized and short values, and the mode sequence, for both platform families.
// The settings keys are made here and removed afterwards.
#include "driver_facts.h"
#include "registry_checks.h"
#include "common/state.h"
#include "settings/settings_store.h"
#include "simdriver.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {
using driver_facts::Families;
using driver_facts::FamilyName;
using driver_facts::ModeGenerations;
using driver_facts::ModeRows;
using driver_facts::Names;
using driver_facts::NamesFor;

// SetUp notes whether this key and the display key existed, so that TearDown can take away the
// topmost one the test had to make.
const char ClassKey[] = "System\\CurrentControlSet\\Services\\Class";
const char* const DisplayKey = driver_facts::ClassDisplayRoot;
const char ScratchRoot[] = "Software\\VelkariStoreTest";
// It lies below ScratchRoot, so deleting that root removes it too. On NT the Direct3D and the
// OpenGL values share this one key.
const char NtKey[] = "Software\\VelkariStoreTest\\Services\\nv\\Device0";
// The gap from 2 to 9 matters as well: the write tests expect values in all three instances, so
// the store has to get past missing ones to reach 10.
const int Instances[] = {0, 1, 10}; // 10 checks the upper-case hexadecimal "000A"

std::string InstanceKey(int instance) {
    return driver_facts::InstanceKeyPath(instance);
}
std::string D3DPath(int instance) {
    return driver_facts::InstanceKeyPath(instance, driver_facts::Api::Direct3D);
}
std::string OglPath(int instance) {
    return driver_facts::InstanceKeyPath(instance, driver_facts::Api::OpenGL);
}

bool KeyExists(const std::string& path) {
    return simdriver::KeyExists(HKEY_LOCAL_MACHINE, path);
}

// A failed ASSERT leaves just this helper, not the test that called it, so the caller runs on with
// the failure recorded.
void CreateKey(const std::string& path) {
    ASSERT_TRUE(simdriver::CreateKey(HKEY_LOCAL_MACHINE, path)) << path;
}

void DeleteTree(const std::string& path) {
    simdriver::DeleteTree(HKEY_LOCAL_MACHINE, path);
}

using support::FourBytes;
using support::RegistryValue;

std::optional<RegistryValue> GetValue(const std::string& path, const std::string& name) {
    return support::ReadValue(HKEY_LOCAL_MACHINE, path, name);
}

// The key must exist already, since it is opened and not created. A failed open returns before
// there is a handle to close; a failed write is an EXPECT, so the handle is still closed.
void SetValue(const std::string& path, const std::string& name, DWORD type,
              const std::vector<BYTE>& data) {
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(registry_checks::Set(key, name.c_str(), type, data), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The names the registry holds in a key, with their letter case.
std::vector<std::string> ValueNames(const std::string& path) {
    std::vector<std::string> names;
    HKEY key;
    // A key that does not open gives an empty list, the same result as a key without values.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    char name[256];
    for (DWORD index = 0;; index++) {
        // The call takes the buffer size in this variable and overwrites it with the length of the
        // name, so it has to be set again for every index.
        DWORD length = sizeof(name);
        // Any error ends the list, not just the end of the values: a name that does not fit in 256
        // bytes with its terminator would cut it short.
        if (RegEnumValueA(key, index, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    RegCloseKey(key);
    return names;
}

class SettingsStore : public testing::Test {
  protected:
    void SetUp() override {
        // Taken before a test makes any key; afterwards the test's own parents could not be told
        // from ones that were there before.
        classExisted = KeyExists(ClassKey);
        displayExisted = KeyExists(DisplayKey);
        for (int instance = 0; instance < 64; instance++)
            ASSERT_FALSE(KeyExists(InstanceKey(instance)))
                << "a display class instance is there already; not touching it";
        ASSERT_FALSE(KeyExists(ScratchRoot));
    }
    void TearDown() override {
        // The highest key that was missing at SetUp goes with its whole tree. If Class was there
        // but its display key was not, the display key goes and Class stays; if both were there,
        // just the instances in Instances are deleted.
        if (!classExisted)
            DeleteTree(ClassKey);
        else if (!displayExisted)
            DeleteTree(DisplayKey);
        else
            for (int instance : Instances)
                DeleteTree(InstanceKey(instance));
        DeleteTree(ScratchRoot);
        EXPECT_FALSE(KeyExists(ScratchRoot));
        EXPECT_FALSE(KeyExists(InstanceKey(0)));
    }

    // Fresh settings keys for a platform family and generation, and the globals start-up sets.
    void UsePlatform(int os, LONG generation) {
        // Tests call this repeatedly in their loops, so the keys are emptied first. Leftover
        // values would hide a missing write, and a leftover name would keep its old spelling when
        // written under another letter case.
        for (int instance : Instances)
            DeleteTree(InstanceKey(instance));
        DeleteTree(ScratchRoot);
        // D3DKeys, OglKeys and Type read OsFamily too, so they give the right answer for a
        // platform only after this call.
        OsFamily = os;
        DriverGeneration = generation;
        if (os == Win9x) {
            for (int instance : Instances) {
                CreateKey(D3DPath(instance));
                CreateKey(OglPath(instance));
            }
            // The global paths name instance 0 alone, yet the write tests expect the values in
            // instances 1 and 10 as well. Tests of reading therefore place their values in the
            // first key of the lists.
            std::strcpy(Direct3DKeyPath, D3DPath(0).c_str());
            std::strcpy(OpenGLKeyPath, OglPath(0).c_str());
        } else {
            CreateKey(NtKey);
            // Both paths name the same key, so a value written for one interface can be seen, or
            // disturbed, by work on the other.
            std::strcpy(Direct3DKeyPath, NtKey);
            std::strcpy(OpenGLKeyPath, NtKey);
        }
    }
    // The first entry is the key that Direct3DKeyPath names after UsePlatform; tests that plant a
    // value for reading rely on that order.
    std::vector<std::string> D3DKeys() const {
        std::vector<std::string> keys;
        if (OsFamily != Win9x)
            return {NtKey};
        for (int instance : Instances)
            keys.push_back(D3DPath(instance));
        return keys;
    }
    std::vector<std::string> OglKeys() const {
        std::vector<std::string> keys;
        if (OsFamily != Win9x)
            return {NtKey};
        for (int instance : Instances)
            keys.push_back(OglPath(instance));
        return keys;
    }
    // Both types hold the number in four bytes, so the expectations can pair either one with
    // FourBytes.
    DWORD Type() const { return OsFamily == Win9x ? REG_DWORD : REG_BINARY; }

    bool classExisted = false;
    bool displayExisted = false;
};

TEST_F(SettingsStore, RegistryBehaviour) {
    CreateKey(std::string(ScratchRoot) + "\\Facts");
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(ScratchRoot) + "\\Facts").c_str(), 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    CHECK_REGISTRY_BEHAVIOUR(key);
    RegCloseKey(key);
    EXPECT_FALSE(KeyExists(std::string(ScratchRoot) + "\\Facts\\Missing"));
}

// Overwriting a value under another letter case: which spelling the registry keeps.
TEST_F(SettingsStore, OverwriteKeepsTheFirstSpelling) {
    CreateKey(NtKey);
    SetValue(NtKey, "D3d_D3D_00762911", REG_BINARY, FourBytes(1));
    SetValue(NtKey, "D3D_D3d_00762911", REG_BINARY, FourBytes(2));
    // One name is left, in the spelling of the first write, while the data below are those of the
    // second. The read there uses a third spelling, because value names are matched without regard
    // to case.
    EXPECT_EQ(ValueNames(NtKey), (std::vector<std::string>{"D3d_D3D_00762911"}));
    EXPECT_EQ(GetValue(NtKey, "d3d_d3d_00762911"), (RegistryValue{REG_BINARY, FourBytes(2)}));
}

// Every value of the catalogue, written for on and for off, lands with the platform's type,
// four bytes and the driver's number, in every key that holds it; and reads back.
TEST_F(SettingsStore, SwitchesOnTheRealRegistry) {
    for (const driver_facts::SwitchNumbers& n : driver_facts::SwitchRows) {
        for (int os : Families) {
            for (bool on : {true, false}) {
                SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(n.generation) +
                             (on ? ", on" : ", off"));
                UsePlatform(os, n.generation);
                Names names = NamesFor(os, n.generation);
                // The result is what the store reads back after writing, which is not the number
                // written: the expected values further down are worked out separately.
                AaSwitches readBack = WriteAaSwitches(on, on);
                for (const std::string& key : D3DKeys()) {
                    EXPECT_EQ(GetValue(key, names.d3dSwitch),
                              (RegistryValue{Type(), FourBytes(on ? n.switchOn : n.switchOff)}));
                    EXPECT_EQ(GetValue(key, names.d3dEnable),
                              (RegistryValue{Type(), FourBytes(on ? n.enableOn : n.enableOff)}));
                }
                for (const std::string& key : OglKeys()) {
                    std::string switchKey = os == Win9x ? key : NtKey;
                    // Below generation 12 OpenGL has a switch of its own, 1 or 0, and switching it
                    // on also supplies a quality of 1 where the fresh key has none. From 12 on
                    // this call must leave both names absent.
                    if (n.generation < 12) {
                        EXPECT_EQ(GetValue(switchKey, names.oglSwitch),
                                  (RegistryValue{Type(), FourBytes(on ? 1 : 0)}));
                        if (on)
                            EXPECT_EQ(GetValue(key, names.oglQuality),
                                      (RegistryValue{Type(), FourBytes(1)}));
                        else
                            EXPECT_FALSE(GetValue(key, names.oglQuality));
                    } else {
                        EXPECT_FALSE(GetValue(switchKey, names.oglSwitch));
                        EXPECT_FALSE(GetValue(key, names.oglQuality));
                    }
                }
                // The names are stored letter for letter (the key held none before).
                if (os != Win9x && n.generation == 23) {
                    // NT keeps both interfaces in one key, so this list would show any stray
                    // OpenGL name. Exactly two names are expected, compared with their letter
                    // case; sorting makes the order of enumeration irrelevant.
                    std::vector<std::string> stored = ValueNames(NtKey);
                    std::sort(stored.begin(), stored.end());
                    EXPECT_EQ(stored, (std::vector<std::string>{names.d3dEnable, names.d3dSwitch}));
                }
                // On reads back as 8 up to generation 6 and as 1 above it. The shown state has
                // another boundary: 8 below generation 12 and 4 from there on, so a generation 10
                // would read back 1 but show 8.
                LONG expectD3D = on ? (n.generation <= 6 ? 8 : 1) : 0;
                // This holds for generation 12 and up too, where the checks above found neither
                // the OpenGL switch nor its quality in the key.
                LONG expectOgl = on ? 1 : 0;
                EXPECT_EQ(readBack.d3d, expectD3D);
                EXPECT_EQ(readBack.ogl, expectOgl);
                EXPECT_EQ(ShownState.d3d, on ? (n.generation < 12 ? 8 : 4) : 0);
                EXPECT_EQ(ShownState.ogl, expectOgl);
                // No instance key was made by the writes.
                EXPECT_FALSE(KeyExists(InstanceKey(2)));
                EXPECT_FALSE(KeyExists(InstanceKey(63)));
            }
        }
    }
}

TEST_F(SettingsStore, PlainQualitiesOnTheRealRegistry) {
    // In these generations a quality is stored as the plain number, 6 as 6, without the
    // translation through ModeRows that the mode generations need.
    for (LONG generation : {5, 6}) {
        for (int os : Families) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
            UsePlatform(os, generation);
            Names names = NamesFor(os, generation);
            WriteD3DQuality(6);
            WriteOglQuality(2);
            for (const std::string& key : D3DKeys()) {
                EXPECT_EQ(GetValue(key, names.d3dQuality), (RegistryValue{Type(), FourBytes(6)}));
                // Writing a quality alone must not bring the switch into being.
                EXPECT_FALSE(GetValue(key, names.d3dSwitch));
            }
            for (const std::string& key : OglKeys())
                EXPECT_EQ(GetValue(key, names.oglQuality), (RegistryValue{Type(), FourBytes(2)}));
            // Read from values set here, not by the writes above.
            SetValue(D3DKeys()[0], names.d3dQuality, Type(), FourBytes(5));
            SetValue(OglKeys()[0], names.oglQuality, Type(), FourBytes(1));
            // No quality here is -1, so a read that left its output untouched would fail the
            // checks.
            LONG d3dQuality = -1, oglQuality = -1;
            ReadD3DQuality(d3dQuality);
            ReadOglQuality(oglQuality);
            // The writes above stored 6 and 2, so 5 and 1 can come only from the values planted
            // since.
            EXPECT_EQ(d3dQuality, 5);
            EXPECT_EQ(oglQuality, 1);
        }
    }
}

// What the reads make of values the store did not write: more than four bytes is 0, shorter
// data fill the low-order bytes, the type does not matter.
TEST_F(SettingsStore, OversizedAndShortValuesOnTheRealRegistry) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        LONG switchOut;  // generation 6, Direct3D switch as read
        LONG qualityOut; // generation 12, OpenGL mode as read
    };
    // Bytes count from the low end: {4, 1} is 4 + 1 * 256 = 0x104. The switch comes back as
    // stored, but the OpenGL mode is translated: 2 reads as 3 and 4 as 2, while 0x104, which
    // stands for no mode, passes through unchanged. Oversized data give 0 and are not cut to their
    // first four bytes, so {4, 0, 0, 0, 1} is 0 and not 4.
    const Case cases[] = {
        {"eight bytes", REG_BINARY, {8, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"eight bytes of DWORD type", REG_DWORD, {4, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"five bytes", REG_BINARY, {4, 0, 0, 0, 1}, 0, 0},
        {"one byte", REG_BINARY, {2}, 2, 3},
        {"two bytes", REG_BINARY, {4, 1}, 0x104, 0x104},
        {"no bytes", REG_BINARY, {}, 0, 0},
        {"four bytes of string type", REG_SZ, {4, 0, 0, 0}, 4, 2},
    };
    for (const Case& c : cases) {
        for (int os : Families) {
            SCOPED_TRACE(std::string(c.what) + ", " + FamilyName(os));
            UsePlatform(os, 6);
            Names names = NamesFor(os, 6);
            SetValue(D3DKeys()[0], names.d3dSwitch, c.type, c.data);
            SetValue(os == Win9x ? OglPath(0) : NtKey, names.oglSwitch, REG_BINARY, FourBytes(1));
            // Several cases expect 0, so the outputs start at a number that no case expects;
            // otherwise an untouched output could pass for a read of 0.
            LONG d3d = 99, ogl = 99;
            ReadAaSwitches(d3d, ogl);
            EXPECT_EQ(d3d, c.switchOut);
            EXPECT_EQ(ogl, 1); // read from the same key on NT, undisturbed

            // The second half starts again with empty keys, so the planted switch and the
            // generation 6 names cannot influence the mode read.
            UsePlatform(os, 12);
            SetValue(OglKeys()[0], NamesFor(os, 12).oglMode, c.type, c.data);
            LONG mode = 99;
            ReadOglQuality(mode);
            EXPECT_EQ(mode, c.qualityOut);
        }
    }
}

// The OpenGL quality's default replaces a value that cannot be read, and leaves one that can.
TEST_F(SettingsStore, OpenGLQualityDefaultOnTheRealRegistry) {
    for (int os : Families) {
        SCOPED_TRACE(FamilyName(os));
        UsePlatform(os, 6);
        Names names = NamesFor(os, 6);
        std::vector<std::string> keys = OglKeys();
        // The low four bytes hold 2, yet eight bytes are too many to read, so the default has to
        // replace them.
        SetValue(keys[0], names.oglQuality, REG_BINARY, {2, 0, 0, 0, 0, 0, 0, 0});
        if (os == Win9x) {
            // A single byte is short but readable, and a stored 0 is a real value and not a
            // missing one. Both must survive with type and length unchanged, which shows that the
            // default is decided for each instance separately. NT has one key, so it gets just the
            // oversized case.
            SetValue(keys[1], names.oglQuality, REG_BINARY, {2});
            SetValue(keys[2], names.oglQuality, REG_DWORD, FourBytes(0));
        }
        // OpenGL has to be switched on here, because switching off supplies no quality.
        WriteAaSwitches(0, 1);
        EXPECT_EQ(GetValue(keys[0], names.oglQuality), (RegistryValue{Type(), FourBytes(1)}));
        if (os == Win9x) {
            EXPECT_EQ(GetValue(keys[1], names.oglQuality), (RegistryValue{REG_BINARY, {2}}));
            EXPECT_EQ(GetValue(keys[2], names.oglQuality),
                      (RegistryValue{REG_DWORD, FourBytes(0)}));
        }
    }
}

// "Setting a mode" on the real registry: the OpenGL quality, the Direct3D quality, then the
// switches, with the mode; the driver's values then hold the table's numbers and read back as
// the mode.
TEST_F(SettingsStore, SettingAModeOnTheRealRegistry) {
    for (LONG generation : ModeGenerations) {
        driver_facts::SwitchNumbers numbers = driver_facts::SwitchNumbersFor(generation);
        for (int os : Families) {
            UsePlatform(os, generation);
            Names names = NamesFor(os, generation);
            for (const std::string& key : OglKeys()) {
                // These two values belong to the older generations and must outlast every mode set
                // below. On NT their DWORD type differs from the binary type the store writes, so
                // even a rewrite with the same number would show.
                SetValue(key, names.oglSwitch, REG_DWORD, FourBytes(1));
                SetValue(key, names.oglQuality, REG_DWORD, FourBytes(2));
            }
            // The keys are not cleared between rows, so each mode has to overwrite all that the
            // one before it left.
            for (const driver_facts::ModeNumbers& row : ModeRows) {
                SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation) +
                             ", mode " + std::to_string(row.mode));
                WriteOglQuality(row.mode);
                WriteD3DQuality(row.mode);
                // The mode itself serves as the switch argument: any non-zero mode means on, so
                // mode 2 stores switchOn and enableOn just as mode 1 would.
                WriteAaSwitches(row.mode, row.mode);
                DWORD d3dSwitch = row.mode ? numbers.switchOn : numbers.switchOff;
                for (const std::string& key : D3DKeys()) {
                    EXPECT_EQ(GetValue(key, names.d3dSwitch),
                              (RegistryValue{Type(), FourBytes(d3dSwitch)}));
                    EXPECT_EQ(GetValue(key, names.d3dEnable),
                              (RegistryValue{Type(), FourBytes(row.mode ? numbers.enableOn
                                                                        : numbers.enableOff)}));
                    EXPECT_EQ(GetValue(key, names.d3dQuality),
                              (RegistryValue{Type(), FourBytes(row.d3dQuality)}));
                }
                for (const std::string& key : OglKeys()) {
                    EXPECT_EQ(GetValue(key, names.oglMode),
                              (RegistryValue{Type(), FourBytes(row.oglMode)}));
                    EXPECT_EQ(GetValue(key, names.oglSwitch),
                              (RegistryValue{REG_DWORD, FourBytes(1)}));
                    EXPECT_EQ(GetValue(key, names.oglQuality),
                              (RegistryValue{REG_DWORD, FourBytes(2)}));
                }
                // The shown Direct3D state is 4 for every mode but 0; it tells on from off and
                // does not carry the mode.
                EXPECT_EQ(ShownState.d3d, row.mode ? 4 : 0);
                EXPECT_EQ(ShownState.ogl, row.mode ? 1 : 0);
            }
        }
    }
}

// The same numbers set here as the driver stores them read back as the mode.
TEST_F(SettingsStore, ReadingAModeOnTheRealRegistry) {
    for (LONG generation : ModeGenerations) {
        for (int os : Families) {
            Names names = NamesFor(os, generation);
            driver_facts::SwitchNumbers numbers = driver_facts::SwitchNumbersFor(generation);
            for (const driver_facts::ModeNumbers& row : ModeRows) {
                SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation) +
                             ", mode " + std::to_string(row.mode));
                // Called for every row, unlike in the writing test, so that a read cannot pick up
                // numbers from the previous mode.
                UsePlatform(os, generation);
                std::string d3dKey = D3DKeys()[0], oglKey = OglKeys()[0];
                // The enable value is left out on purpose of the setup: the switch value alone
                // must be enough for Direct3D to read as on.
                SetValue(d3dKey, names.d3dSwitch, Type(),
                         FourBytes(row.mode ? numbers.switchOn : numbers.switchOff));
                SetValue(d3dKey, names.d3dQuality, Type(), FourBytes(row.d3dQuality));
                SetValue(oglKey, names.oglMode, Type(), FourBytes(row.oglMode));
                LONG d3d = -1, ogl = -1, d3dQuality = -1, oglQuality = -1;
                ReadAaSwitches(d3d, ogl);
                ReadD3DQuality(d3dQuality);
                ReadOglQuality(oglQuality);
                // The driver's own number for on, switchOn, is expected back as a plain 1.
                EXPECT_EQ(d3d, row.mode ? 1 : 0);
                // The quality counts only while the switch is on. For mode 0 the comparison uses 0
                // in its place, whatever the stored quality reads as.
                EXPECT_EQ(d3d ? d3dQuality : 0, row.mode);
                EXPECT_EQ(oglQuality, row.mode);
            }
        }
    }
}

// On NT a settings key that does not open means nothing is written and both switches read 0.
TEST_F(SettingsStore, NtMissingKeyOnTheRealRegistry) {
    UsePlatform(Nt5, 21);
    // Deleted after UsePlatform, so the global paths still name a key that is no longer there.
    DeleteTree(NtKey);
    AaSwitches readBack = WriteAaSwitches(1, 1);
    WriteD3DQuality(2);
    WriteOglQuality(2);
    // Both switches were asked to go on, so 0 shows that the result comes from the registry and
    // does not echo the arguments.
    EXPECT_EQ(readBack.d3d, 0);
    EXPECT_EQ(readBack.ogl, 0);
    // Three writes have run by now; none of them may create the key in order to store its value.
    EXPECT_FALSE(KeyExists(NtKey));
}
} // namespace
