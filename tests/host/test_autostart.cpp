/*
 * Runs SetAutostart and IsAutostartEnabled against a simulated registry and checks the exact
 * bytes, type and calls that result. Each test gives the fake a module path, switches the entry on
 * or off, then reads the stored value straight from the fake. That state is shared by the whole
 * process, so it is reset before each test. Paths that are too long or unavailable must leave the
 * registry as it was.
 */
#include "common/autostart.h"
#include "fake.h"
#include "program_facts.h"

#include <gtest/gtest.h>

namespace {
using program_facts::RunKeyPath;
using program_facts::RunValueName;

// The Run key exists but holds no value at the start of each test. The checks at the end demand
// that every opened key was closed and that none was created.
class Autostart : public testing::Test {
  protected:
    void SetUp() override {
        fake::Reset();
        fake::AddKey(RunKeyPath);
    }
    void TearDown() override {
        EXPECT_EQ(fake::OpenKeyCount(), 0);
        EXPECT_EQ(fake::CreatedKeyCount(), 0);
    }
};

TEST_F(Autostart, StoresThePathWithItsTerminator) {
    fake::SetModuleFileName("C:\\VK\\Velkari.e"); // 15 characters
    SetAutostart(true);
    std::optional<fake::Value> value = fake::GetValue(RunKeyPath, RunValueName);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, (DWORD)REG_SZ);
    std::string expected = "C:\\VK\\Velkari.e";
    // The terminator belongs to the stored data, so 15 characters must give 16 bytes. Comparing
    // whole byte ranges also catches a missing or doubled zero.
    expected.push_back(0);
    EXPECT_EQ(std::string(value->data.begin(), value->data.end()), expected);
    EXPECT_TRUE(IsAutostartEnabled());
}

TEST_F(Autostart, QuotesAPathWithABlank) {
    fake::SetModuleFileName("C:\\Program Files\\Velkari\\Velkari.exe");
    SetAutostart(true);
    std::optional<fake::Value> value = fake::GetValue(RunKeyPath, RunValueName);
    ASSERT_TRUE(value);
    std::string expected = "\"C:\\Program Files\\Velkari\\Velkari.exe\"";
    expected.push_back(0);
    EXPECT_EQ(std::string(value->data.begin(), value->data.end()), expected);
}

TEST_F(Autostart, NeverStoresAPathCutShort) {
    // 3 + 1100 + 4 makes 1107 characters, well past the limit.
    fake::SetModuleFileName("C:\\" + std::string(1100, 'a') + ".exe");
    SetAutostart(true);
    EXPECT_FALSE(fake::GetValue(RunKeyPath, RunValueName));
}

// At most 1023 characters are asked for, so a path of 1022 is known whole and one of 1023 may
// be cut short; quoted, a path with a blank needs two more and fits the 1024 bytes up to 1021.
TEST_F(Autostart, PathsAtTheBuffersSize) {
    const struct {
        size_t length;
        bool blank;
        bool stored;
    } cases[] = {{1, false, true},     {1022, false, true}, {1023, false, false},
                 {1024, false, false}, {1021, true, true},  {1022, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.blank ? " with a blank" : ""));
        // Runs again for each case, so that neither the value nor the module path of the previous
        // one remains.
        SetUp();
        // An older entry shows that a refused path leaves the existing value alone instead of
        // deleting or blanking it.
        fake::SetString(RunKeyPath, RunValueName, "C:\\old.exe");
        // The prefix and extension take 7 characters, so 1022 needs 1015 letters. Length 1 is
        // separate because the unsigned subtraction would wrap.
        std::string path = c.length == 1 ? "V" : "C:\\" + std::string(c.length - 7, 'a') + ".exe";
        // The blank replaces the first letter after the backslash, so the length stays the same.
        if (c.blank)
            path[3] = ' ';
        fake::SetModuleFileName(path);
        SetAutostart(true);
        // With quotes and terminator, 1021 characters take exactly 1024 bytes, while 1022 would
        // take 1025.
        std::string expected = c.stored ? (c.blank ? "\"" + path + "\"" : path) : "C:\\old.exe";
        expected.push_back(0);
        std::optional<fake::Value> value = fake::GetValue(RunKeyPath, RunValueName);
        ASSERT_TRUE(value);
        EXPECT_EQ(std::string(value->data.begin(), value->data.end()), expected);
    }
}

// No path at all (the call failed) stores nothing either.
TEST_F(Autostart, NoPathStoresNothing) {
    fake::SetModuleFileName("C:\\VK\\Velkari.exe");
    fake::FailCall("GetModuleFileNameA", ERROR_NOT_ENOUGH_MEMORY);
    SetAutostart(true);
    EXPECT_FALSE(fake::GetValue(RunKeyPath, RunValueName));
}

TEST_F(Autostart, EnabledMeansAValueWithData) {
    EXPECT_FALSE(IsAutostartEnabled());
    // A value without data counts as disabled. The type does not matter: below, a string and a
    // number both count as enabled.
    fake::SetValue(RunKeyPath, RunValueName, REG_BINARY, {});
    EXPECT_FALSE(IsAutostartEnabled());
    fake::SetValue(RunKeyPath, RunValueName, REG_SZ, {0}); // one byte, the terminator alone
    EXPECT_TRUE(IsAutostartEnabled());
    fake::SetValue(RunKeyPath, "VELKARI", REG_DWORD, {1, 0, 0, 0});
    EXPECT_TRUE(IsAutostartEnabled());
    SetAutostart(false);
    EXPECT_FALSE(IsAutostartEnabled());
}

// Set or deleted, the entry is flushed before the key closes, so that a machine switched off
// soon after still starts the program, or does not, as was chosen.
TEST_F(Autostart, FlushesTheRunKeyAfterSettingOrDeleting) {
    fake::SetModuleFileName("C:\\VK\\Velkari.exe");
    // Setting comes first, so that the second round has an entry to delete.
    for (bool enable : {true, false}) {
        // Only calls journalled from here on belong to this round.
        size_t from = fake::RegJournal().size();
        SetAutostart(enable);
        std::vector<std::string> calls;
        for (size_t i = from; i < fake::RegJournal().size(); i++) {
            const fake::RegCall& call = fake::RegJournal()[i];
            EXPECT_EQ(call.path, RunKeyPath) << call.function;
            calls.push_back(call.function);
        }
        EXPECT_EQ(calls, (std::vector<std::string>{"RegOpenKeyExA",
                                                   enable ? "RegSetValueExA" : "RegDeleteValueA",
                                                   "RegFlushKey", "RegCloseKey"}))
            << (enable ? "set" : "deleted");
    }
}

TEST_F(Autostart, WithoutAccessToTheRunKeyNothingHappens) {
    fake::SetString(RunKeyPath, RunValueName, "C:\\old.exe");
    fake::DenyWriteAccess(RunKeyPath);
    // The value is there, yet a key that refuses access is reported as not enabled.
    EXPECT_FALSE(IsAutostartEnabled());
    SetAutostart(false);
    EXPECT_TRUE(fake::GetValue(RunKeyPath, RunValueName));
}
} // namespace
