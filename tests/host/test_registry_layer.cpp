// The registry layer's own decisions: an empty path names no key, listing hands each call the
// whole buffer, and a key that refuses full access counts as missing.
#include "common/registry.h"
#include "fake.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RegistryLayer, AnEmptyPathOpensNothing) {
    fake::Reset();
    fake::AddKey("Software");
    for (const char* path : {(const char*)nullptr, ""}) {
        SCOPED_TRACE(path == nullptr ? "null" : "empty");
        HKEY key = (HKEY)0x1234;
        EXPECT_FALSE(OpenMachineKey(path, key));
        EXPECT_EQ(key, nullptr);
        EXPECT_FALSE(MachineKeyOpens(path));
    }
    EXPECT_TRUE(fake::RegCalls("RegOpenKeyExA").empty()) << "the root itself was opened";
}

TEST(RegistryLayer, AKeyOpensOnlyWithFullAccess) {
    const struct {
        const char* name;
        bool exists, denied, opens;
    } cases[] = {{"present", true, false, true},
                 {"missing", false, false, false},
                 {"refuses full access", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Reset();
        if (c.exists)
            fake::AddKey("Software\\Scratch");
        if (c.denied)
            fake::DenyWriteAccess("Software\\Scratch");
        HKEY key = (HKEY)0x1234;
        EXPECT_EQ(OpenMachineKey("Software\\Scratch", key), c.opens);
        EXPECT_EQ(key != nullptr, c.opens);
        if (c.opens)
            RegCloseKey(key);
        EXPECT_EQ(MachineKeyOpens("Software\\Scratch"), c.opens);
        EXPECT_EQ(fake::OpenKeyCount(), 0);
        EXPECT_EQ(fake::CreatedKeyCount(), 0);
    }
}

// Names of 3 and of 4 characters into a 4-byte buffer, listed after one of 3: the size handed
// on is the whole buffer each time, not what the name before it left.
TEST(RegistryLayer, ListingGivesEachCallTheWholeBuffer) {
    fake::Reset();
    for (const char* name : {"a", "bbb", "ccc", "dddd"})
        fake::AddKey(std::string("Software\\Scratch\\") + name);
    HKEY key;
    ASSERT_TRUE(OpenMachineKey("Software\\Scratch", key));
    char name[4];
    std::string listed;
    DWORD index = 0;
    for (; ListSubkey(key, index, name, sizeof(name)); index++)
        listed += std::string(name) + ",";
    RegCloseKey(key);
    EXPECT_EQ(listed, "a,bbb,ccc,");
    EXPECT_EQ(index, 3u) << "a name too long for the buffer ends the listing";
}

} // namespace
