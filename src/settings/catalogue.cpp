#include "settings/catalogue.h"
#include "common/basics.h"
#include "common/state.h"
#include "driver/driver.h"

namespace {
// Direct3D quality from generation 7 on: no anti-aliasing has no number of its own, the switch
// carries it, so AaMode 0 is written as 2x.
const NumberPair D3DModeWritten[] = {{0, 1}, {2, 3}, {3, 2}};
const NumberPair D3DModeRead[] = {{2, 3}, {3, 2}};
const NumberMap D3DModeEncode = {D3DModeWritten, 3};
const NumberMap D3DModeDecode = {D3DModeRead, 2};

const NumberPair OglModeWritten[] = {{1, 3}, {2, 4}, {3, 2}};
const NumberPair OglModeRead[] = {{3, 1}, {4, 2}, {2, 3}};
const NumberMap OglModeEncode = {OglModeWritten, 3};
const NumberMap OglModeDecode = {OglModeRead, 3};

const LONG Low = LowestGeneration;
const LONG High = HighestGeneration;
const DWORD Dw = REG_DWORD;
const DWORD Bin = REG_BINARY;
const int D3D = Direct3DKey;
const int Ogl = OpenGLKey;
} // namespace

// Each row is a CatalogueRow over three lines, its fields in order as named above them
// (catalogue.h says what each holds; "default" is defaultNumber): the value kind and the
// generations it holds for; its names, keys and written types; its numbers and mode maps.
// clang-format off
const CatalogueRow CatalogueRows[] = {
//   kind             firstGeneration          lastGeneration
//   win9xName               ntName                      win9xKey ntKey win9xType ntType
//   requestedOn onNumber       offNumber       exactOn default encode          decode
    {D3DSwitchValue,  Low,                     FirstModeGeneration - 1,
     "ANTIALIASFORCEENABLE", "D3d_ANTIALIASFORCEENABLE", D3D,     D3D,  Dw,       Bin,
     8,          8,             0,              false,  0,      nullptr,        nullptr},
    {D3DSwitchValue,  FirstModeGeneration,     FirstNumberedGeneration - 1,
     "ANTIALIASFORCEENABLE", "D3d_ANTIALIASFORCEENABLE", D3D,     D3D,  Dw,       Bin,
     4,          4,             0,              false,  0,      nullptr,        nullptr},
    {D3DSwitchValue,  FirstNumberedGeneration, High,
     "D3D_08285629",         "D3d_D3D_08285629",         D3D,     D3D,  Dw,       Bin,
     4,          Gen23SwitchOn, Gen23SwitchOff, true,   0,      nullptr,        nullptr},
    {D3DEnableValue,  Low,                     LastPlainGeneration,
     "ANTIALIASENABLE",      "D3d_ANTIALIASENABLE",      D3D,     D3D,  Dw,       Bin,
     0,          2,             0,              false,  0,      nullptr,        nullptr},
    {D3DEnableValue,  LastPlainGeneration + 1, FirstModeGeneration,
     "ANTIALIASENABLE",      "D3d_ANTIALIASENABLE",      D3D,     D3D,  Dw,       Bin,
     0,          2,             2,              false,  0,      nullptr,        nullptr},
    {D3DEnableValue,  FirstModeGeneration + 1, FirstNumberedGeneration - 1,
     "ANTIALIASENABLE",      "D3d_ANTIALIASENABLE",      D3D,     D3D,  Dw,       Bin,
     0,          1,             1,              false,  0,      nullptr,        nullptr},
    // The NT name is "D3D_D3d_", not "D3d_D3D_" as the other generation-23 NT names.
    {D3DEnableValue,  FirstNumberedGeneration, High,
     "D3D_00762911",         "D3D_D3d_00762911",         D3D,     D3D,  Dw,       Bin,
     0,          Gen23Enable,   Gen23Enable,    false,  0,      nullptr,        nullptr},
    {D3DQualityValue, Low,                     LastPlainGeneration,
     "ANTIALIASQUALITY",     "D3d_ANTIALIASQUALITY",     D3D,     D3D,  Dw,       Bin,
     0,          0,             0,              false,  0,      nullptr,        nullptr},
    {D3DQualityValue, LastPlainGeneration + 1, FirstNumberedGeneration - 1,
     "ANTIALIASQUALITY",     "D3d_ANTIALIASQUALITY",     D3D,     D3D,  Dw,       Bin,
     0,          0,             0,              false,  0,      &D3DModeEncode, &D3DModeDecode},
    {D3DQualityValue, FirstNumberedGeneration, High,
     "D3D_70835937",         "D3d_D3D_70835937",         D3D,     D3D,  Dw,       Bin,
     0,          0,             0,              false,  0,      &D3DModeEncode, &D3DModeDecode},
    // On NT the OpenGL switch lives beside the Direct3D values. From generation 12 on it is
    // only read: the Direct3D switch stands for both.
    {OglSwitchValue,  Low,                     High,
     "EnableFSAA",           "Ogl_EnableFSAA",           Ogl,     D3D,  Dw,       Bin,
     1,          1,             0,              false,  0,      nullptr,        nullptr},
    // On NT the default goes into the key the OpenGL switch was written to (the same key).
    {OglQualityValue, Low,                     FirstModeGeneration - 1,
     "FSAAQuality",          "Ogl_FSAAQuality",          Ogl,     Ogl,  Dw,       Bin,
     0,          0,             0,              false,  1,      nullptr,        nullptr},
    {OglModeValue,    FirstModeGeneration,     High,
     "FSAAMode",             "Ogl_FSAAMode",             Ogl,     Ogl,  Dw,       Bin,
     0,          0,             0,              false,  0,      &OglModeEncode, &OglModeDecode},

};
// clang-format on
const int CatalogueRowCount = COUNT_OF(CatalogueRows);

const CatalogueRow* FindCatalogueRow(int kind, LONG generation) {
    for (int i = 0; i < CatalogueRowCount; i++) {
        const CatalogueRow* row = &CatalogueRows[i];
        if (row->kind == kind && row->firstGeneration <= generation &&
            generation <= row->lastGeneration)
            return row;
    }
    return nullptr;
}

const char* CatalogueName(const CatalogueRow* row, int osFamily) {
    return osFamily == Win9x ? row->win9xName : row->ntName;
}

int CatalogueKey(const CatalogueRow* row, int osFamily) {
    return osFamily == Win9x ? row->win9xKey : row->ntKey;
}

DWORD CatalogueType(const CatalogueRow* row, int osFamily) {
    return osFamily == Win9x ? row->win9xType : row->ntType;
}

LONG MapNumber(const NumberMap* map, LONG number) {
    if (map == nullptr)
        return number;
    for (int i = 0; i < map->count; i++)
        if (map->pairs[i].from == number)
            return map->pairs[i].to;
    return number;
}

const char* InstanceKeyTemplate(int key) {
    return key == Direct3DKey ? Direct3DKeyTemplate : OpenGLKeyTemplate;
}
