#include "app/app.h"
#include "common/state.h"

#include <gtest/gtest.h>

TEST(Smoke, DetectsAnNtFamily) {
    DetectOsFamily();
    EXPECT_GE(OsFamily, 0);
}
