#include "fake.h"
#include "registry_checks.h"

// The stand-in's registry against the behaviour the Wine tests pin on the real one.
TEST(RegistryBehaviour, StandInAgreesWithThePlatform) {
    fake::Reset();
    fake::AddKey("Software\\Scratch");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Scratch", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    CHECK_REGISTRY_BEHAVIOUR(key);
    RegCloseKey(key);
    EXPECT_EQ(fake::OpenKeyCount(), 0);
    EXPECT_FALSE(fake::KeyExists("Software\\Scratch\\Missing"));
}
