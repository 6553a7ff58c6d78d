// A fixture for tests that start the real program: no simulated driver and an old
// start-with-Windows entry at first, everything put back afterwards.
#pragma once
#include "simdriver.h"
#include "support/support.h"

#include <gtest/gtest.h>

namespace support {

const char OldRunCommand[] = "C:\\Velkari\\Velkari.exe";

class StartFixture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(simdriver::Remove());
        ASSERT_TRUE(WriteString(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName, OldRunCommand));
    }
    void TearDown() override {
        velkari.End();
        EXPECT_TRUE(simdriver::Remove());
        DeleteValue(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName);
        simdriver::ClearAppVersion("Velkari.exe");
    }
    bool RunValuePresent() { return ValueExists(HKEY_LOCAL_MACHINE, RunKeyPath, RunValueName); }
    Process velkari;
};

} // namespace support
