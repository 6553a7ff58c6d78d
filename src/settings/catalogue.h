// The driver's anti-aliasing values: one table of their names, keys, registry types and number
// encodings by platform family and driver generation. The store reads and writes only what is
// listed here, and no other file names a driver value.
#pragma once
#include <windows.h>

// Kinds of value, the rows' first column; a kind has one row per range of generations.
const int D3DSwitchValue = 0;  // Direct3D anti-aliasing switch
const int D3DEnableValue = 1;  // Direct3D companion, written with the switch, never read
const int D3DQualityValue = 2; // Direct3D quality index, or an AaMode from generation 7 on
const int OglSwitchValue = 3;  // OpenGL anti-aliasing switch
const int OglQualityValue = 4; // OpenGL quality index, generations below 12
const int OglModeValue = 5;    // OpenGL AaMode, generations 12 and above

// Which of the two settings keys holds a value. On Win9x they are two keys under each display
// class instance; on NT both paths name one key.
const int Direct3DKey = 0;
const int OpenGLKey = 1;

// The generation-23 driver's switch and companion numbers.
const LONG Gen23SwitchOn = 0x57015990;
const LONG Gen23SwitchOff = 0x06326293;
const LONG Gen23Enable = 0x34826659;

// What the switches read back as above LastPlainGeneration when Direct3D is on.
const LONG SwitchReadBackOn = 1;

// Every generation a row can cover.
const LONG LowestGeneration = -2147483647 - 1;
const LONG HighestGeneration = 2147483647;

// The byte count of every driver value, as written and as read at most.
const DWORD DriverValueSize = 4;

// A number mapping: numbers not listed pass unchanged.
struct NumberPair {
    LONG from;
    LONG to;
};
struct NumberMap {
    const NumberPair* pairs;
    int count;
};

struct CatalogueRow {
    int kind;
    LONG firstGeneration; // the generations the row holds for, both included
    LONG lastGeneration;
    const char* win9xName;
    const char* ntName;
    int win9xKey; // Direct3DKey or OpenGLKey
    int ntKey;
    DWORD win9xType; // the registry type written
    DWORD ntType;
    LONG requestedOn;        // switches: what a non-zero request becomes (and ShownState holds)
    LONG onNumber;           // switches and companion: the number written for on
    LONG offNumber;          // ... and for off
    bool exactOn;            // switches: on only when exactly onNumber, else any non-zero number
    LONG defaultNumber;      // OpenGL quality: written when absent as the OpenGL switch turns on
    const NumberMap* encode; // AaMode -> number written (null: written unchanged)
    const NumberMap* decode; // number read -> AaMode (null: read unchanged)
};

// The row of a kind of value for a generation, or null when the driver has no such value then.
const CatalogueRow* FindCatalogueRow(int kind, LONG generation);

// The row's name, key and written type for a platform family (Win9x, or either NT).
const char* CatalogueName(const CatalogueRow* row, int osFamily);
int CatalogueKey(const CatalogueRow* row, int osFamily);
DWORD CatalogueType(const CatalogueRow* row, int osFamily);

// Applies a mapping; a null map leaves the number as it is.
LONG MapNumber(const NumberMap* map, LONG number);

// Win9x: the path of one display class instance's Direct3D or OpenGL key, as a template taking
// the instance number.
const char* InstanceKeyTemplate(int key);

// The whole table, for tests that walk it.
extern const CatalogueRow CatalogueRows[];
extern const int CatalogueRowCount;
