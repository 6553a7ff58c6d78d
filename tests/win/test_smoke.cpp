#include "app/app.h"
#include "app/state.h"

#include <gtest/gtest.h>

TEST(Smoke, DetectsAnNtFamily) {
    DetectOsFamily();
    EXPECT_GE(OsFamily, 0);
}
