// The NT search for the driver's service keys on the real registry. Wine always lists an adapter
// of its own under Control\Video, so the kit makes that key unopenable with full access, as for a
// user without the rights; the program then tries Services\nv4\Device0, Services\nv\Device0,
// nv4\Device1 and so on, and the first that opens decides.
#include "simdriver.h"
#include "support/start_fixture.h"
#include "support/tray_wine.h"

#include <gtest/gtest.h>

namespace {
using namespace tray_wine;

using driver_facts::ServiceKeyPath;

// The driver in a service key, the video root not openable with full access.
simdriver::Layout ServiceLayout(const char* version, WORD fourth, const char* service,
                                unsigned device) {
    simdriver::Layout layout;
    EXPECT_TRUE(simdriver::LayoutFor(version, fourth, &layout));
    layout.ntKey = simdriver::NtKey::Service;
    layout.service = service;
    layout.device = device;
    layout.videoAccess = false;
    return layout;
}

// A service key that matches, with no video key to fall back on, is where the settings go.
class ServiceKeys : public Tray {
  protected:
    void TearDown() override {
        Tray::TearDown();
        EXPECT_TRUE(simdriver::VideoFullyAccessible()) << "the video root kept its denial";
    }
};

TEST_F(ServiceKeys, TheFirstThatOpensIsFoundAndWrittenTo) {
    const struct {
        const char* version;
        WORD fourth;
        const char* service;
        unsigned device;
        const char* laterService; // a later candidate that matches too, or nullptr
        unsigned laterDevice;
    } cases[] = {
        // Only the nv service's Device3, on NT 4: the device map names it, as it names the live
        // device's service key there.
        {"nt40", 600, "nv", 3, nullptr, 0},
        // nv\Device1 comes before nv4\Device2: from 2000 on the map names video keys only, and
        // the service keys are searched in their order.
        {"winxp", 2300, "nv", 1, "nv4", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.version << ", " << c.service << "\\Device" << c.device);
        InstallDriver(ServiceLayout(c.version, c.fourth, c.service, c.device));
        ASSERT_EQ(D3DKey(), ServiceKeyPath(c.service, c.device));
        std::string later = c.laterService ? ServiceKeyPath(c.laterService, c.laterDevice) : "";
        if (!later.empty()) {
            ASSERT_TRUE(simdriver::SetString(HKEY_LOCAL_MACHINE, later, "Device Description",
                                             "NVIDIA Quadro4 900 XGL"));
        }
        bool modes = driver_facts::GenerationOfRelease(c.fourth / 100) >= 12;
        StartProgram(TrayStart{c.version, c.fourth}.Shows({modes ? ModeIconId : OglIconId}));
        if (HasFatalFailure())
            return;
        if (modes) {
            LeftClick(ModeStates[0]);
            EXPECT_EQ(Get(D3DKey(), names_.d3dSwitch), Written(numbers_.switchOn));
        } else {
            LeftClick(OglOff);
            EXPECT_EQ(Get(D3DKey(), names_.oglSwitch), Written(driver_facts::OglSwitchOn));
        }
        if (!later.empty()) {
            EXPECT_EQ(Get(later, names_.d3dSwitch), Missing);
            EXPECT_EQ(Get(later, names_.oglSwitch), Missing);
        }
        Stop();
    }
}

// No service key that the program can use: the no-settings refusal.
class ServiceKeyRefusal : public support::StartFixture {
  protected:
    void TearDown() override {
        StartFixture::TearDown();
        EXPECT_TRUE(simdriver::VideoFullyAccessible()) << "the video root kept its denial";
    }
};

// The first candidate opens, but names another adapter: no later one is tried, though the
// next one matches.
TEST_F(ServiceKeyRefusal, TheFirstThatOpensDecidesEvenWhenALaterOneMatches) {
    std::string error;
    ASSERT_TRUE(simdriver::Install(ServiceLayout("winxp", 2300, "nv", 0), &error)) << error;
    ASSERT_TRUE(simdriver::SetString(HKEY_LOCAL_MACHINE, ServiceKeyPath("nv4", 0),
                                     "Device Description", "Standard VGA Graphics Adapter"));
    ExpectRefusal("winxp", support::NoSettingsText);
}

TEST_F(ServiceKeyRefusal, NoCandidateOnEitherNtFamily) {
    for (const char* version : {"nt40", "winxp"}) {
        SCOPED_TRACE(version);
        SetUp();
        std::string error;
        ASSERT_TRUE(simdriver::DenyVideoAccess(&error)) << error;
        ExpectRefusal(version, support::NoSettingsText);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
