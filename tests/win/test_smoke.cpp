#include "app/app.h"
#include "common/state.h"

#include <gtest/gtest.h>

// The test itself runs with the prefix's own version, a Windows after NT 4: Win9x would mean
// the query failed, Nt4 that the major version was misread.
TEST(Smoke, DetectsAnNtFamily) {
    OsFamily = -1;
    DetectOsFamily();
    EXPECT_EQ(OsFamily, Nt5);
}
