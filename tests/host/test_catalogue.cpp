#include "settings/catalogue.h"
#include "settings_support.h"

using namespace settings_test;

namespace {
const int AllFamilies[] = {D3DSwitchValue, D3DEnableValue,  D3DQualityValue,
                           OglSwitchValue, OglQualityValue, OglModeValue};

// The rows of one family leave no generation with two rows.
TEST(Catalogue, RowsOfAFamilyDoNotOverlap) {
    for (int i = 0; i < CatalogueRowCount; i++)
        for (int j = i + 1; j < CatalogueRowCount; j++) {
            const CatalogueRow& a = CatalogueRows[i];
            const CatalogueRow& b = CatalogueRows[j];
            if (a.kind != b.kind)
                continue;
            EXPECT_TRUE(a.lastGeneration < b.firstGeneration ||
                        b.lastGeneration < a.firstGeneration)
                << a.win9xName << " / " << b.win9xName;
        }
}

// Which values a driver generation has: the OpenGL quality below 12, the OpenGL mode from 12
// on, everything else throughout, also between and beyond the known generations.
TEST(Catalogue, EachGenerationHasItsValues) {
    for (LONG generation : std::vector<LONG>{LowestGeneration, -1, 0, 4, 5, 6, 7, 11, 12, 13, 20,
                                             21, 22, 23, 24, 1000, HighestGeneration}) {
        SCOPED_TRACE(generation);
        for (int family : AllFamilies) {
            bool expected = family == OglQualityValue ? generation < 12
                            : family == OglModeValue  ? generation >= 12
                                                      : true;
            EXPECT_EQ(FindCatalogueRow(family, generation) != nullptr, expected) << family;
        }
    }
}

TEST(Catalogue, NamesByFamilyAndGeneration) {
    const int families[] = {D3DSwitchValue, D3DEnableValue,  D3DQualityValue,
                            OglSwitchValue, OglQualityValue, OglModeValue};
    for (LONG generation : Generations) {
        for (int os : Families) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
            Names names = NamesFor(os, generation);
            const std::string expected[] = {names.d3dSwitch, names.d3dEnable,  names.d3dQuality,
                                            names.oglSwitch, names.oglQuality, names.oglMode};
            for (int i = 0; i < 6; i++) {
                const CatalogueRow* row = FindCatalogueRow(families[i], generation);
                if (row == nullptr)
                    continue;
                EXPECT_EQ(std::string(CatalogueName(row, os)), expected[i]);
                EXPECT_EQ(CatalogueType(row, os), WrittenType(os));
            }
        }
    }
}

// NT names are the Win9x names behind "D3d_" or "Ogl_", except the generation-23 companion's.
TEST(Catalogue, NtNamesCarryTheirPrefix) {
    for (int i = 0; i < CatalogueRowCount; i++) {
        const CatalogueRow& row = CatalogueRows[i];
        std::string win9x = row.win9xName, nt = row.ntName;
        bool direct3D =
            row.kind == D3DSwitchValue || row.kind == D3DEnableValue || row.kind == D3DQualityValue;
        if (win9x == "D3D_00762911")
            EXPECT_EQ(nt, "D3D_D3d_00762911");
        else
            EXPECT_EQ(nt, (direct3D ? "D3d_" : "Ogl_") + win9x);
    }
}

TEST(Catalogue, ModesReadBackAsWritten) {
    const CatalogueRow* ogl = FindCatalogueRow(OglModeValue, 12);
    const CatalogueRow* d3d = FindCatalogueRow(D3DQualityValue, 12);
    for (LONG mode = 0; mode <= 3; mode++) {
        EXPECT_EQ(MapNumber(ogl->decode, MapNumber(ogl->encode, mode)), mode);
        // Direct3D has no number for "none": the switch carries it, and it reads back as 2x.
        EXPECT_EQ(MapNumber(d3d->decode, MapNumber(d3d->encode, mode)), mode == 0 ? 1 : mode);
    }
    // Numbers outside the encodings pass unchanged both ways.
    for (LONG number : {-1L, 5L, 1000L}) {
        EXPECT_EQ(MapNumber(ogl->encode, number), number);
        EXPECT_EQ(MapNumber(ogl->decode, number), number);
        EXPECT_EQ(MapNumber(d3d->encode, number), number);
        EXPECT_EQ(MapNumber(d3d->decode, number), number);
    }
    EXPECT_EQ(MapNumber(nullptr, 7), 7);
}

TEST(Catalogue, InstanceKeys) {
    char path[KeyPathSize];
    std::snprintf(path, sizeof(path), InstanceKeyFormat(Direct3DKey), 0x3F);
    EXPECT_EQ(std::string(path), D3DPath(63));
    std::snprintf(path, sizeof(path), InstanceKeyFormat(OpenGLKey), 10);
    EXPECT_EQ(std::string(path), "System\\CurrentControlSet\\Services\\Class\\Display\\000A\\NVIDIA"
                                 "\\OpenGL");
}
} // namespace
