/*
 * Checks which tray icon calls UpdateTrayIcons, RemoveTrayIcons and InitTrayIcons make on a fake
 * platform, by comparing the recorded calls as text lines, in order. Two bands are told apart by
 * driver generation: at 5 and 6 OpenGL has icon id 1 and Direct3D id 0, with no Direct3D icon on
 * Nt4; at 12, 21 and 23 one icon with id 2 stands for the mode. UseTray sets the family and
 * generation and must come first in each case, since the comparisons count on an empty call log.
 */
#include "tray/tray_icons.h"
#include "tray_support.h"

#include <climits>

using namespace tray_test;

namespace {

struct SwitchCase {
    int os;
    LONG generation;
    LONG d3d, ogl;
};

TEST(TrayIconsSwitchBand, SendsOpenGLFirstThenDirect3DExceptOnNt4) {
    // The numbers go in raw, so 8, -1 and 7 stand beside 0 and 1. The Nt4 row with 8 and 0 shows
    // that the Direct3D icon is left out there even when that switch is on.
    const SwitchCase cases[] = {
        {Win9x, 5, 0, 1}, {Win9x, 5, 1, 0}, {Nt5, 6, 8, 0}, {Nt5, 5, 0, 0}, {Win9x, 6, 8, 1},
        {Nt5, 6, -1, 7},  {Nt4, 5, 0, 1},   {Nt4, 6, 8, 0}, {Nt4, 5, 1, 1}, {Nt4, 6, 0, 0},
    };
    for (const SwitchCase& c : cases) {
        for (DWORD action : {(DWORD)NIM_ADD, (DWORD)NIM_MODIFY}) {
            SCOPED_TRACE(settings_test::FamilyName(c.os) + " gen " + std::to_string(c.generation) +
                         " pair " + std::to_string(c.d3d) + "," + std::to_string(c.ogl) + " " +
                         ActionName(action));
            UseTray(c.os, c.generation);
            UpdateTrayIcons(c.d3d, c.ogl, action);
            // Order is part of the comparison. For Win9x, generation 5, pair 0,1 the lines are
            // OpenGL with 1, then Direct3D with 0; Nt4 stops after the first.
            std::vector<std::string> expected = {OglLine(action, c.ogl)};
            if (c.os != Nt4)
                expected.push_back(D3DLine(action, c.d3d));
            EXPECT_EQ(TrayLines(), expected);
        }
    }
}

TEST(TrayIconsSwitchBand, DeleteCarriesOnlyTheIdsWhateverThePair) {
    for (int os : settings_test::Families) {
        // The first pair spells out its type because the braced pairs after it give the compiler
        // nothing to deduce one from.
        for (auto pair : {std::pair<LONG, LONG>{0, 0}, {8, 1}, {3, 3}}) {
            SCOPED_TRACE(settings_test::FamilyName(os));
            UseTray(os, 5);
            UpdateTrayIcons(pair.first, pair.second, NIM_DELETE);
            std::vector<std::string> expected = {DeleteLine(1)};
            if (os != Nt4)
                expected.push_back(DeleteLine(0));
            EXPECT_EQ(TrayLines(), expected);
            // A delete names the icon by id and needs no picture, so none may be loaded for it.
            EXPECT_TRUE(fake::UserCalls("LoadIconA").empty());
        }
    }
}

TEST(TrayIconsModeBand, OneIconPerModeOnEveryFamily) {
    for (int os : settings_test::Families) {
        for (LONG generation : {12, 21, 23}) {
            for (LONG mode = 0; mode < 4; mode++) {
                for (LONG ogl : std::vector<LONG>{mode, 0, 5}) { // ogl is not looked at
                    SCOPED_TRACE(settings_test::FamilyName(os) + " gen " +
                                 std::to_string(generation) + " mode " + std::to_string(mode));
                    UseTray(os, generation);
                    UpdateTrayIcons(mode, ogl, NIM_MODIFY);
                    EXPECT_EQ(TrayLines(), std::vector<std::string>{ModeLine(NIM_MODIFY, mode)});
                }
            }
        }
    }
}

// A quality the driver holds that is none of the four modes: the tables are not read outside
// their rows, the icon claims no mode's picture, and the tooltip says the mode is unknown.
TEST(TrayIconsModeBand, UnknownModeShowsTheProgramIconAndSaysSo) {
    // 4 and -1 lie just outside the modes 0 to 3, and the extremes would expose a range check that
    // looks at one end alone.
    for (LONG mode : std::vector<LONG>{4, 7, 1000, -1, -2, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(mode);
        UseTray(Nt5, 12);
        UpdateTrayIcons(mode, mode, NIM_ADD);
        EXPECT_EQ(TrayLines(), std::vector<std::string>{UnknownModeLine(NIM_ADD)});
    }
}

TEST(TrayIconsModeBand, DeleteCarriesOnlyTheModeId) {
    for (int os : settings_test::Families) {
        UseTray(os, 21);
        UpdateTrayIcons(3, 0, NIM_DELETE);
        // -5 is no mode and nothing was added, yet the delete goes out with the same id, and the
        // delete before it does not suppress it.
        UpdateTrayIcons(-5, 9, NIM_DELETE);
        EXPECT_EQ(TrayLines(), (std::vector<std::string>{DeleteLine(2), DeleteLine(2)}))
            << settings_test::FamilyName(os);
    }
}

TEST(TrayIconsRemove, DeletesTheBandsIconsOnceAndIgnoresTheFailingRest) {
    struct Case {
        int os;
        LONG generation;
        std::vector<UINT> ids; // the band's ids, in the order each call deletes them
        int calls;             // UpdateTrayIcons calls: three, four above generation 6
    };
    // Win9x at generation 5 expects ids 1,0 three times over, six deletes; Nt4 at 21 expects id 2
    // four times.
    const Case cases[] = {
        {Win9x, 5, {1, 0}, 3}, {Nt5, 6, {1, 0}, 3}, {Nt4, 5, {1}, 3},
        {Nt5, 12, {2}, 4},     {Nt4, 21, {2}, 4},   {Win9x, 23, {2}, 4},
    };
    for (const Case& c : cases) {
        for (bool present : {true, false}) {
            SCOPED_TRACE(settings_test::FamilyName(c.os) + " gen " + std::to_string(c.generation) +
                         (present ? " icons present" : " no icons"));
            UseTray(c.os, c.generation);
            if (present)
                UpdateTrayIcons(1, 1, NIM_ADD);
            // Proves the starting state; otherwise the final check for no icons could pass without
            // anything having been removed.
            ASSERT_EQ(fake::TrayIconsPresent().size(), present ? c.ids.size() : 0u);
            fake::ClearTrayCalls();
            RemoveTrayIcons();
            std::vector<std::string> expected;
            for (int call = 0; call < c.calls; call++)
                for (UINT id : c.ids)
                    expected.push_back(DeleteLine(id));
            EXPECT_EQ(TrayLines(), expected);
            EXPECT_TRUE(fake::TrayIconsPresent().empty());
        }
    }
}

struct InitCase {
    int os;
    LONG generation;
    DWORD storedD3D, storedOgl; // the switches as the registry holds them
    LONG storedMode;            // the Direct3D quality as an AaMode, -1 for none stored
    std::vector<std::string> shown;
    AaSwitches recorded;
};

TEST(TrayIconsInit, AddsTheRegistryStateAndRecordsIt) {
    // With quality mode 2 stored, Nt5 at generation 6 still shows 3 and 0, because a quality plays
    // no part below 12. At 12 a switch of 4 with mode 3 stored records 3,3 although the OpenGL
    // switch is 0.
    const InitCase cases[] = {
        // Switch band: the raw switches are shown and recorded.
        {Win9x, 5, 8, 1, -1, {OglLine(NIM_ADD, 1), D3DLine(NIM_ADD, 8)}, {8, 1}},
        {Win9x, 5, 0, 1, -1, {OglLine(NIM_ADD, 1), D3DLine(NIM_ADD, 0)}, {0, 1}},
        {Nt5, 6, 3, 0, 2, {OglLine(NIM_ADD, 0), D3DLine(NIM_ADD, 3)}, {3, 0}},
        {Nt4, 5, 8, 0, -1, {OglLine(NIM_ADD, 0)}, {8, 0}},
        {Nt4, 6, 0, 0, -1, {OglLine(NIM_ADD, 0)}, {0, 0}},
        // Mode band: the Direct3D switch on gives the quality as the mode, for both.
        {Nt5, 12, 4, 0, 3, {ModeLine(NIM_ADD, 3)}, {3, 3}},
        {Win9x, 21, 4, 1, 2, {ModeLine(NIM_ADD, 2)}, {2, 2}},
        {Nt4, 23, settings_test::Gen23SwitchOn, 0, 1, {ModeLine(NIM_ADD, 1)}, {1, 1}},
        // ... and off gives mode 0 with the OpenGL switch recorded as read.
        {Nt5, 12, 0, 1, 2, {ModeLine(NIM_ADD, 0)}, {0, 1}},
        {Win9x, 23, 0, 0, 3, {ModeLine(NIM_ADD, 0)}, {0, 0}},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(settings_test::FamilyName(c.os) + " gen " + std::to_string(c.generation) +
                     " switches " + std::to_string(c.storedD3D) + "," +
                     std::to_string(c.storedOgl));
        UseTray(c.os, c.generation);
        SetDriverSwitches(c.os, c.generation, c.storedD3D, c.storedOgl);
        if (c.storedMode >= 0)
            SetDriverD3DQuality(c.os, c.generation,
                                driver_facts::ModeRows[c.storedMode].d3dQuality);
        InitTrayIcons();
        std::vector<std::string> lines = TrayLines();
        // The stale deletes come first; then the adds.
        ASSERT_GE(lines.size(), c.shown.size());
        // The size check above keeps this unsigned subtraction from wrapping round when there are
        // fewer lines than expected adds.
        for (size_t i = 0; i < lines.size() - c.shown.size(); i++)
            EXPECT_EQ(lines[i].rfind("delete ", 0), 0u) << lines[i];
        EXPECT_EQ(std::vector<std::string>(lines.end() - c.shown.size(), lines.end()), c.shown);
        EXPECT_EQ(ShownState.d3d, c.recorded.d3d);
        EXPECT_EQ(ShownState.ogl, c.recorded.ogl);
        settings_test::ExpectKeysTidy();
    }
}

// Icons left registered for the window (an earlier add) are deleted first, so the add succeeds.
TEST(TrayIconsInit, ReplacesIconsStillRegisteredForTheWindow) {
    UseTray(Win9x, 5);
    UpdateTrayIcons(1, 1, NIM_ADD);
    // The registry now disagrees with the icons on show, so a last line with Direct3D at 0 has to
    // come from a new add.
    SetDriverSwitches(Win9x, 5, 0, 0);
    InitTrayIcons();
    EXPECT_EQ(fake::TrayIconsPresent(), Icons({0, 1}));
    EXPECT_EQ(TrayLines().back(), D3DLine(NIM_ADD, 0));
}

// Without readable driver values everything counts as off.
TEST(TrayIconsInit, UnreadableValuesShowOff) {
    UseTray(Nt5, 12);
    // No count is given, so every open fails; the switch then reads as 0, which in this band means
    // mode 0.
    fake::FailCall("RegOpenKeyExA", ERROR_ACCESS_DENIED);
    InitTrayIcons();
    EXPECT_EQ(TrayLines().back(), ModeLine(NIM_ADD, 0));
    EXPECT_EQ(ShownState.d3d, 0);
    EXPECT_EQ(ShownState.ogl, 0);
    EXPECT_EQ(fake::OpenKeyCount(), 0);
}

} // namespace
