#include "settings/catalogue.h"
#include "settings_support.h"

using namespace settings_test;

namespace {
const int ValueKinds[] = {D3DSwitchValue, D3DEnableValue,  D3DQualityValue,
                          OglSwitchValue, OglQualityValue, OglModeValue};

// The rows of one value kind leave no generation with two rows.
TEST(Catalogue, RowsOfAKindDoNotOverlap) {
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
        for (int kind : ValueKinds) {
            bool expected = kind == OglQualityValue ? generation < 12
                            : kind == OglModeValue  ? generation >= 12
                                                    : true;
            EXPECT_EQ(FindCatalogueRow(kind, generation) != nullptr, expected) << kind;
        }
    }
}

// At the known generations and on both sides of each threshold between them, and at the
// extremes: the names change at 23 only.
TEST(Catalogue, NamesByFamilyAndGeneration) {
    for (LONG generation : std::vector<LONG>{LowestGeneration, -1, 0, 4, 5, 6, 7, 11, 12, 13, 21,
                                             22, 23, 24, HighestGeneration}) {
        for (int os : Families) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
            Names names = NamesFor(os, generation);
            const std::string expected[] = {names.d3dSwitch, names.d3dEnable,  names.d3dQuality,
                                            names.oglSwitch, names.oglQuality, names.oglMode};
            for (int i = 0; i < 6; i++) {
                const CatalogueRow* row = FindCatalogueRow(ValueKinds[i], generation);
                // The OpenGL quality is the driver's below 12 only, its mode from 12 on.
                bool absent = (ValueKinds[i] == OglQualityValue && generation >= 12) ||
                              (ValueKinds[i] == OglModeValue && generation < 12);
                ASSERT_EQ(row == nullptr, absent) << ValueKinds[i];
                if (absent)
                    continue;
                EXPECT_EQ(std::string(CatalogueName(row, os)), expected[i]);
                EXPECT_EQ(CatalogueType(row, os), WrittenType(os));
            }
        }
    }
}

// The names test checks the rows that the known generations find against the driver's own
// names; a row that none of them finds would escape it, so there must be none.
TEST(Catalogue, EveryRowIsFoundByAKnownGeneration) {
    for (int i = 0; i < CatalogueRowCount; i++) {
        bool found = false;
        for (LONG generation : Generations)
            found |= FindCatalogueRow(CatalogueRows[i].kind, generation) == &CatalogueRows[i];
        EXPECT_TRUE(found) << "row " << i << ", " << CatalogueRows[i].win9xName;
    }
}

// The driver's encodings of a mode, number for number, and what its numbers read back as, at
// every mode generation.
TEST(Catalogue, ModeEncodingsAreTheDriversNumbers) {
    const struct {
        LONG mode;
        LONG oglNumber, d3dNumber;
    } written[] = {{0, 0, 1}, {1, 3, 1}, {2, 4, 3}, {3, 2, 2}, {-1, -1, -1}, {5, 5, 5}};
    // OpenGL 0, 2, 3, 4 read as 0, 3, 1, 2; Direct3D swaps 2 and 3. Every other number stays,
    // the 1 that OpenGL is never written and the Direct3D 1 written for none among them.
    const struct {
        LONG number;
        LONG oglMode, d3dMode;
    } read[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 3},    {3, 1, 2},
                {4, 2, 4}, {5, 5, 5}, {-1, -1, -1}, {1000, 1000, 1000}};
    for (LONG generation : {12, 21, 23}) {
        const CatalogueRow* ogl = FindCatalogueRow(OglModeValue, generation);
        const CatalogueRow* d3d = FindCatalogueRow(D3DQualityValue, generation);
        ASSERT_TRUE(ogl != nullptr && d3d != nullptr) << generation;
        for (const auto& w : written) {
            EXPECT_EQ(MapNumber(ogl->encode, w.mode), w.oglNumber)
                << "generation " << generation << ", OpenGL mode " << w.mode;
            EXPECT_EQ(MapNumber(d3d->encode, w.mode), w.d3dNumber)
                << "generation " << generation << ", Direct3D mode " << w.mode;
        }
        for (const auto& r : read) {
            EXPECT_EQ(MapNumber(ogl->decode, r.number), r.oglMode)
                << "generation " << generation << ", OpenGL number " << r.number;
            EXPECT_EQ(MapNumber(d3d->decode, r.number), r.d3dMode)
                << "generation " << generation << ", Direct3D number " << r.number;
        }
    }
    EXPECT_EQ(MapNumber(nullptr, 7), 7);
}

TEST(Catalogue, InstanceKeys) {
    char path[KeyPathSize];
    std::snprintf(path, sizeof(path), InstanceKeyTemplate(Direct3DKey), 0x3F);
    EXPECT_EQ(std::string(path), D3DPath(63));
    std::snprintf(path, sizeof(path), InstanceKeyTemplate(OpenGLKey), 10);
    EXPECT_EQ(std::string(path), driver_facts::InstanceKeyPath(10, driver_facts::Api::OpenGL));
}
} // namespace
