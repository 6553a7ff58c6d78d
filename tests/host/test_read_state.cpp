/*
 * Runs the three registry reads, ReadAaSwitches, ReadD3DQuality and ReadOglQuality, against a fake
 * registry and checks the numbers they hand back for each OS family and driver generation. A pass
 * starts with UsePlatform, then stores values through the fake, sometimes breaks a key or a path,
 * calls the read and compares its output parameters. Two tables carry the conversion rules; the
 * remaining tests pin which key and value name is queried, in what order, and what a failure
 * gives. The reads find their keys through the shared Direct3DKeyPath and OpenGLKeyPath, so a test
 * that redirects them does so after UsePlatform. Outputs start at 99, which no case expects, so a
 * read that leaves its output untouched fails.
 */
#include "settings/settings_store.h"
#include "settings_support.h"

using namespace settings_test;

namespace {
// What a value holds: its bytes and the type it was stored with.
struct Stored {
    std::vector<uint8_t> data;
    DWORD type = REG_DWORD;
};
// Num stores a full four-byte number. The type can be overridden to show that the reads go by the
// bytes: Num(8, REG_SZ) is still expected to read as 8.
Stored Num(DWORD number, DWORD type = REG_DWORD) {
    return {Bytes(number), type};
}
// Raw takes the bytes as they are, so a case can store fewer than four, more than four, or none.
Stored Raw(std::vector<uint8_t> data, DWORD type = REG_BINARY) {
    return {std::move(data), type};
}

// Fixture for the read tests. It holds no data of its own: the state lives in the fake registry
// and the global key paths.
class ReadState : public testing::Test {
  protected:
    // Reading must leave the registry alone, so a set or flush call found here fails the test.
    // This runs once, after the last pass of a test's loops, which is why several loops also call
    // ExpectKeysTidy in their body.
    void TearDown() override {
        ExpectKeysTidy();
        EXPECT_TRUE(fake::RegCalls("RegSetValueExA").empty());
        EXPECT_TRUE(fake::RegCalls("RegFlushKey").empty());
    }
};

// ---- ReadAaSwitches ----

struct SwitchCase {
    // Goes into the failure trace together with family and generation, since one table row runs
    // many times.
    const char* what;
    // The row is repeated for each generation listed here, and for each family within it.
    std::vector<LONG> generations;
    // An empty optional leaves the value out of the registry altogether, unlike Raw({}), which
    // stores a value without bytes. Both are expected to read as 0.
    std::optional<Stored> d3d; // under the generation's switch name
    std::optional<Stored> ogl; // under the OpenGL switch name
    // Signed, so a stored 0xFFFFFFFF is expected as -1 and 0x80000000 as MostNegative.
    LONG d3dOut, oglOut;
};

// Generations whose two switch numbers are independent and come back exactly as stored.
const std::vector<LONG> Plain = {5, 6};
// Generations where a non-zero Direct3D switch means on and makes both results 1; with it at 0 the
// OpenGL number passes through.
const std::vector<LONG> Modes = {12, 21};
// Kept apart from Modes because here just one exact Direct3D number counts as on. A stored 4 gives
// 1 at generation 12 but 0 at 23.
const std::vector<LONG> Gen23 = {23};
// For rows whose result is the same under all three rules, mostly those where the Direct3D switch
// reads as 0.
const std::vector<LONG> All = {5, 6, 12, 21, 23};

// The same stored pair can give three answers. Direct3D 8 with OpenGL 0 reads as 8, 0 at
// generation 6, as 1, 1 at 12, and as 0, 0 at 23, where 8 is not the on number. Data length is
// settled before these rules: the bytes 03 02 01 become 0x010203, while five or eight bytes become
// 0 even if the first byte is non-zero, and a bad length in one switch does not stop the other
// from being read.
const SwitchCase SwitchCases[] = {
    {"nothing stored", All, std::nullopt, std::nullopt, 0, 0},
    {"both stored off", All, Num(0), Num(0), 0, 0},
    {"plain: on as written", Plain, Num(8), Num(0), 8, 0},
    {"plain: any non-zero is on, unchanged", Plain, Num(4), Num(1), 4, 1},
    {"plain: numbers pass unchanged", Plain, Num(0x12345678), Num(7), 0x12345678, 7},
    {"plain: OpenGL alone", Plain, Num(0), Num(1), 0, 1},
    {"modes: on as written makes both 1", Modes, Num(4), Num(0), 1, 1},
    {"modes: any non-zero is on", Modes, Num(8), std::nullopt, 1, 1},
    {"modes: the generation-23 on number is just non-zero", Modes, Num(Gen23SwitchOn), Num(0), 1,
     1},
    {"modes: off keeps the OpenGL number", Modes, Num(0), Num(1), 0, 1},
    {"modes: off keeps any OpenGL number", Modes, Num(0), Num(5), 0, 5},
    {"23: exactly the on number", Gen23, Num(Gen23SwitchOn), Num(0), 1, 1},
    {"23: the off number is off", Gen23, Num(Gen23SwitchOff), Num(0), 0, 0},
    {"23: 4 is off", Gen23, Num(4), Num(0), 0, 0},
    {"23: 8 is off", Gen23, Num(8), Num(3), 0, 3},
    {"23: on number plus one is off", Gen23, Num(Gen23SwitchOn + 1), std::nullopt, 0, 0},
    {"23: off keeps the OpenGL number", Gen23, Num(Gen23SwitchOff), Num(1), 0, 1},
    // Data rules: the type is not looked at; short data fill the low-order bytes; more than
    // four bytes read as 0 (the stand-in leaves garbage in the buffer then).
    {"type is ignored", Plain, Num(8, REG_SZ), Num(1, REG_NONE), 8, 1},
    {"one byte", Plain, Raw({2}), Raw({1}), 2, 1},
    {"two bytes, low first", Plain, Raw({0x02, 0x01}), Raw({0x05, 0x00}), 0x0102, 5},
    {"three bytes", Plain, Raw({0x03, 0x02, 0x01}), std::nullopt, 0x010203, 0},
    {"no bytes", All, Raw({}), Raw({}), 0, 0},
    {"eight bytes read as 0", Plain, Raw({8, 0, 0, 0, 0, 0, 0, 0}), Raw({1, 0, 0, 0, 0}), 0, 0},
    {"eight bytes: OpenGL still read", All, Raw({8, 0, 0, 0, 0, 0, 0, 0}), Num(1), 0, 1},
    {"eight-byte on number at 23", Gen23, Raw({0x90, 0x59, 0x01, 0x57, 0, 0, 0, 0}), Num(0), 0, 0},
    {"one byte on at modes", Modes, Raw({4}), Raw({0}), 1, 1},
    // The extremes of the 32-bit number, for each switch: 1, the largest positive, the
    // most negative (0x80000000), -1 (0xFFFFFFFF) and another negative.
    {"plain: 1 and -1", Plain, Num(1), Num(0xFFFFFFFF), 1, -1},
    {"plain: the largest and the most negative", Plain, Num(0x7FFFFFFF), Num(0x80000000),
     0x7FFFFFFF, MostNegative},
    {"plain: the most negative and the largest", Plain, Num(0x80000000), Num(0x7FFFFFFF),
     MostNegative, 0x7FFFFFFF},
    {"plain: negatives", Plain, Num(0xFFFFFFFF), Num(0xFFFFFFF8), -1, -8},
    {"modes: 1 is on", Modes, Num(1), Num(0xFFFFFFFF), 1, 1},
    {"modes: the largest is on", Modes, Num(0x7FFFFFFF), Num(0), 1, 1},
    {"modes: the most negative is on", Modes, Num(0x80000000), Num(0), 1, 1},
    {"modes: -1 is on", Modes, Num(0xFFFFFFFF), std::nullopt, 1, 1},
    {"modes: off keeps the most negative OpenGL number", Modes, Num(0), Num(0x80000000), 0,
     MostNegative},
    {"off keeps the extreme OpenGL numbers", All, Num(0), Num(0x7FFFFFFF), 0, 0x7FFFFFFF},
    {"off keeps -1 for OpenGL", All, std::nullopt, Num(0xFFFFFFFF), 0, -1},
    {"23: 1 is off", Gen23, Num(1), Num(1), 0, 1},
    {"23: the largest is off", Gen23, Num(0x7FFFFFFF), Num(0x80000000), 0, MostNegative},
    {"23: the most negative is off", Gen23, Num(0x80000000), Num(0x7FFFFFFF), 0, 0x7FFFFFFF},
    {"23: -1 is off", Gen23, Num(0xFFFFFFFF), Num(0xFFFFFFFF), 0, -1},
    {"23: the on number with the sign bit is off", Gen23, Num(Gen23SwitchOn | 0x80000000), Num(0),
     0, 0},
    {"23: the on number's low word alone is off", Gen23, Num(Gen23SwitchOn & 0xFFFF), Num(0), 0, 0},
    {"23: on makes an extreme OpenGL number 1", Gen23, Num(Gen23SwitchOn), Num(0x80000000), 1, 1},
};

TEST_F(ReadState, SwitchesByFamilyAndGeneration) {
    for (const SwitchCase& c : SwitchCases) {
        for (LONG generation : c.generations) {
            for (int os : Families) {
                SCOPED_TRACE(std::string(c.what) + ", " + FamilyName(os) + ", generation " +
                             std::to_string(generation));
                // Has to come before the values are stored. Rows with nothing stored rely on a
                // fresh registry; a value left by the previous row would be read in its place.
                UsePlatform(os, generation);
                Names names = NamesFor(os, generation);
                if (c.d3d)
                    fake::SetValue(D3DKey(os), names.d3dSwitch, c.d3d->type, c.d3d->data);
                if (c.ogl)
                    fake::SetValue(OglKey(os), names.oglSwitch, c.ogl->type, c.ogl->data);
                LONG d3d = 99, ogl = 99;
                ReadAaSwitches(d3d, ogl);
                EXPECT_EQ(d3d, c.d3dOut);
                EXPECT_EQ(ogl, c.oglOut);
                // Checked on each pass, so that a key left open is reported with the row that
                // caused it.
                ExpectKeysTidy();
            }
        }
    }
}

// Every name a driver uses for a switch, in both families' spellings, holding "on"; only the
// generation's own name of the running family may be read.
void StoreEveryOtherSwitchName(const std::string& path, const std::string& own) {
    // The running generation's own name is skipped, by exact letter case, and the rest become
    // decoys. They hold Gen23SwitchOn because that number counts as on under all three rules, so
    // reading a decoy by mistake cannot pass as 0.
    for (const std::string& name : std::initializer_list<std::string>{
             driver_facts::Win9xNames.d3dSwitch, driver_facts::Win9xGen23Names.d3dSwitch,
             driver_facts::NtNames.d3dSwitch, driver_facts::NtGen23Names.d3dSwitch,
             "Ogl_ANTIALIASFORCEENABLE"})
        if (own != name)
            fake::SetDword(path, name, Gen23SwitchOn);
}

// The right names are left unset and the wrong ones hold on values, so 0, 0 is the result only if
// no decoy was read.
TEST_F(ReadState, SwitchNameIsTheGenerationsAndFamilysOwn) {
    for (LONG generation : Generations) {
        for (int os : Families) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
            UsePlatform(os, generation);
            Names names = NamesFor(os, generation);
            StoreEveryOtherSwitchName(D3DKey(os), names.d3dSwitch);
            // The OpenGL switch under the other family's name.
            fake::SetDword(OglKey(os),
                           os == Win9x ? driver_facts::NtNames.oglSwitch
                                       : driver_facts::Win9xNames.oglSwitch,
                           1);
            LONG d3d = 99, ogl = 99;
            ReadAaSwitches(d3d, ogl);
            EXPECT_EQ(d3d, 0);
            EXPECT_EQ(ogl, 0);
            std::vector<fake::RegCall> queries = fake::RegCalls("RegQueryValueExA");
            // Exactly two queries means no second name is tried when the first is missing. It is
            // an ASSERT because the lines below index into the list.
            ASSERT_EQ(queries.size(), 2u);
            EXPECT_EQ(queries[0].name, names.d3dSwitch); // letter case as the driver's
            EXPECT_EQ(queries[1].name, names.oglSwitch);
        }
    }
}

TEST_F(ReadState, Win9xReadsEachSwitchFromItsOwnKey) {
    for (LONG generation : Generations) {
        SCOPED_TRACE(generation);
        // Instance 3 instead of 0, so that a path fixed to the first instance would show in the
        // trace.
        UsePlatform(Win9x, generation, {3});
        Names names = NamesFor(Win9x, generation);
        // The wrong way round: nothing to read.
        fake::SetDword(OglPath(3), names.d3dSwitch, generation >= 23 ? Gen23SwitchOn : 8);
        fake::SetDword(D3DPath(3), names.oglSwitch, 1);
        LONG d3d = 99, ogl = 99;
        ReadAaSwitches(d3d, ogl);
        EXPECT_EQ(d3d, 0);
        EXPECT_EQ(ogl, 0);
        // The full sequence is compared: the Direct3D key is opened, queried and closed before the
        // OpenGL key is opened, so the two are not held open together.
        EXPECT_EQ(Trace(), (std::vector<std::string>{"open " + D3DPath(3),
                                                     "query " + D3DPath(3) + "|" + names.d3dSwitch,
                                                     "close " + D3DPath(3), "open " + OglPath(3),
                                                     "query " + OglPath(3) + "|" + names.oglSwitch,
                                                     "close " + OglPath(3)}));
    }
}

// Two driver instances exist and the paths name the second. Instance 0 holds 8 and 1, so reading
// it would give those instead of 0, 0.
TEST_F(ReadState, Win9xOtherInstancesAreNotRead) {
    UsePlatform(Win9x, 6, {0, 1});
    // Overwrites the paths after UsePlatform, which has set its own by then.
    std::strcpy(Direct3DKeyPath, D3DPath(1).c_str());
    std::strcpy(OpenGLKeyPath, OglPath(1).c_str());
    fake::SetDword(D3DPath(0), driver_facts::Win9xNames.d3dSwitch, 8);
    fake::SetDword(OglPath(0), driver_facts::Win9xNames.oglSwitch, 1);
    fake::SetDword(OglPath(1), driver_facts::Win9xNames.oglSwitch, 0);
    LONG d3d = 99, ogl = 99;
    ReadAaSwitches(d3d, ogl);
    EXPECT_EQ(d3d, 0);
    EXPECT_EQ(ogl, 0);
}

// On Win9x the two switches come from two keys: either may be missing without the other's
// read being lost.
TEST_F(ReadState, Win9xMissingKeyOfOneApiStillReadsTheOther) {
    const struct {
        const char* what;
        // The second row is limited to generation 6 because its expected 8, 0 needs the
        // pass-through rule: from 12 on a Direct3D switch that is on would turn the OpenGL result
        // into 1, and at 23 the number 8 is off.
        std::vector<LONG> generations;
        bool direct3DMissing;
        LONG d3d, ogl;
    } cases[] = {
        {"Direct3D key missing, OpenGL on", All, true, 0, 1},
        {"OpenGL key missing, Direct3D on", {6}, false, 8, 0},
    };
    for (const auto& c : cases) {
        for (LONG generation : c.generations) {
            SCOPED_TRACE(std::string(c.what) + ", generation " + std::to_string(generation));
            UsePlatform(Win9x, generation);
            Names names = NamesFor(Win9x, generation);
            fake::RemoveKey(c.direct3DMissing ? D3DPath(0) : OglPath(0));
            // The value goes into the key that is left, so the non-zero result can come from
            // nowhere else.
            if (c.direct3DMissing)
                fake::SetDword(OglPath(0), names.oglSwitch, 1);
            else
                fake::SetDword(D3DPath(0), names.d3dSwitch, 8);
            LONG d3d = 99, ogl = 99;
            ReadAaSwitches(d3d, ogl);
            EXPECT_EQ(d3d, c.d3d);
            EXPECT_EQ(ogl, c.ogl);
        }
    }
}

// Unlike Win9x, NT keeps both switches in one key, so one open serves two queries. The OpenGL
// value is 3 there and 9 under the other path; getting 3 shows which key was read.
TEST_F(ReadState, NtReadsBothSwitchesFromTheDirect3DKey) {
    for (LONG generation : Generations) {
        SCOPED_TRACE(generation);
        UsePlatform(Nt5, generation);
        // A different OpenGL path shows which path is used; it is never opened here.
        std::strcpy(OpenGLKeyPath, "SYSTEM\\Elsewhere");
        fake::AddKey("SYSTEM\\Elsewhere");
        Names names = NamesFor(Nt5, generation);
        fake::SetDword(NtKey, names.oglSwitch, 3);
        fake::SetDword("SYSTEM\\Elsewhere", names.oglSwitch, 9);
        LONG d3d = 99, ogl = 99;
        ReadAaSwitches(d3d, ogl);
        EXPECT_EQ(d3d, 0);
        EXPECT_EQ(ogl, 3);
        // One open and one close, with the OpenGL path absent from the trace.
        EXPECT_EQ(Trace(),
                  (std::vector<std::string>{"open " + std::string(NtKey),
                                            "query " + std::string(NtKey) + "|" + names.d3dSwitch,
                                            "query " + std::string(NtKey) + "|" + names.oglSwitch,
                                            "close " + std::string(NtKey)}));
    }
}

// Every way a settings key can be out of reach, at every family and generation: each read then
// gives 0, whatever the key holds. A limited account may read but not write the settings key,
// and full access is asked for reading too. With no key found the path is empty; opened as it
// is, that would be HKEY_LOCAL_MACHINE itself, which here holds the values too.
void StoreEveryValue(int os, LONG generation, const std::string& d3dKey,
                     const std::string& oglKey) {
    Names names = NamesFor(os, generation);
    // Each number stored here reads as non-zero in its band, so a 0 later can only come from the
    // key being out of reach. Direct3D quality 3 reads as 3 below generation 12 and as 2 from
    // there on.
    fake::SetDword(d3dKey, names.d3dSwitch, generation >= 23 ? Gen23SwitchOn : 8);
    fake::SetDword(oglKey, names.oglSwitch, 1);
    fake::SetDword(d3dKey, names.d3dQuality, 3);
    // The OpenGL choice has a different value name on each side of generation 12. The number 4
    // reads as 4 below it and as 2 from it on.
    fake::SetDword(oglKey, generation < 12 ? names.oglQuality : names.oglMode, 4);
}

TEST_F(ReadState, KeyOutOfReachReadsZero) {
    const struct {
        const char* what;
        // Plain function pointers, so these lambdas cannot capture; the family is passed in for
        // the ways that need to find its keys.
        void (*apply)(int os);
    } ways[] = {
        {"keys missing",
         [](int os) {
             fake::RemoveKey(D3DKey(os));
             fake::RemoveKey(OglKey(os));
         }},
        {"keys refusing write access",
         [](int os) {
             fake::DenyWriteAccess(D3DKey(os));
             fake::DenyWriteAccess(OglKey(os));
         }},
        {"every open failing", [](int) { fake::FailCall("RegOpenKeyExA", ERROR_ACCESS_DENIED); }},
        {"paths empty",
         [](int) {
             Direct3DKeyPath[0] = 0;
             OpenGLKeyPath[0] = 0;
         }},
    };
    for (const auto& way : ways) {
        for (LONG generation : Generations) {
            for (int os : Families) {
                SCOPED_TRACE(std::string(way.what) + ", " + FamilyName(os) + ", generation " +
                             std::to_string(generation));
                UsePlatform(os, generation);
                StoreEveryValue(os, generation, D3DKey(os), OglKey(os));
                // The empty path puts the same values directly under the root, so a read that
                // opened the root would return non-zero numbers.
                StoreEveryValue(os, generation, "", "");
                // Applied last, because it breaks the keys and paths that the lines above set up
                // and fill.
                way.apply(os);
                LONG d3d = 99, ogl = 99, d3dQuality = 99, oglQuality = 99;
                ReadAaSwitches(d3d, ogl);
                ReadD3DQuality(d3dQuality);
                ReadOglQuality(oglQuality);
                EXPECT_EQ(d3d, 0);
                EXPECT_EQ(ogl, 0);
                EXPECT_EQ(d3dQuality, 0);
                EXPECT_EQ(oglQuality, 0);
                // True just for the way that empties the paths. There the reads must give 0
                // without trying to open anything; the other ways may attempt an open that fails.
                if (Direct3DKeyPath[0] == 0) {
                    EXPECT_TRUE(fake::RegCalls("RegOpenKeyExA").empty());
                }
                ExpectKeysTidy();
            }
        }
    }
}

// A query that fails must give 0 for its own switch without costing the other one its read.
TEST_F(ReadState, FailedQueryReadsZero) {
    for (LONG error : {(LONG)ERROR_ACCESS_DENIED, (LONG)ERROR_MORE_DATA}) {
        for (int os : Families) {
            SCOPED_TRACE(FamilyName(os) + ", error " + std::to_string(error));
            UsePlatform(os, 6);
            fake::SetDword(D3DKey(os), NamesFor(os, 6).d3dSwitch, 8);
            fake::SetDword(OglKey(os), NamesFor(os, 6).oglSwitch, 1);
            // The final 1 makes the first query fail, which is the Direct3D one. Its stored 8
            // therefore reads as 0, while the OpenGL query that follows succeeds and gives 1.
            fake::FailCall("RegQueryValueExA", error, 1);
            LONG d3d = 99, ogl = 99;
            ReadAaSwitches(d3d, ogl);
            EXPECT_EQ(d3d, 0);
            EXPECT_EQ(ogl, 1);
            ExpectKeysTidy();
        }
    }
}

// ---- ReadD3DQuality and ReadOglQuality ----

enum Api { Direct3D, OpenGL };

// One stored value and the number its read should return. The api field picks the function under
// test, the key and the value name.
struct QualityCase {
    Api api;
    std::vector<LONG> generations;
    std::optional<Stored> stored;
    LONG out;
};

// Generation 23 belongs here with 12 and 21: its special on number concerns the switch, and the
// qualities follow one rule from 12 on.
const std::vector<LONG> ModeBand = {12, 21, 23};

// From generation 12 on the two APIs store the same mode under different numbers, and the reads
// bring them to one scale. Mode 2 is stored as 3 for Direct3D and 4 for OpenGL, and both read as
// 2; mode 3 is stored as 2 in both. Numbers outside the remapped ones, such as 5 or -1, pass
// unchanged, and data longer than four bytes read as 0 as for the switches.
const QualityCase QualityCases[] = {
    // Direct3D: the index unchanged below 12; from 12 on 2 and 3 change places.
    {Direct3D, Plain, std::nullopt, 0},
    {Direct3D, Plain, Num(0), 0},
    {Direct3D, Plain, Num(1), 1},
    {Direct3D, Plain, Num(2), 2},
    {Direct3D, Plain, Num(3), 3},
    {Direct3D, Plain, Num(6), 6},
    {Direct3D, Plain, Num(7), 7},
    {Direct3D, Plain, Num(0x1234), 0x1234},
    {Direct3D, ModeBand, std::nullopt, 0},
    {Direct3D, ModeBand, Num(0), 0},
    {Direct3D, ModeBand, Num(1), 1},
    {Direct3D, ModeBand, Num(2), 3},
    {Direct3D, ModeBand, Num(3), 2},
    {Direct3D, ModeBand, Num(4), 4},
    {Direct3D, ModeBand, Num(5), 5},
    {Direct3D, ModeBand, Raw({3}), 2},
    {Direct3D, ModeBand, Raw({3, 0, 0, 0, 0, 0, 0, 0}), 0},
    {Direct3D, All, Raw({6, 0, 0, 0, 0}), 0},
    // The extremes of the number pass unchanged in both bands.
    {Direct3D, All, Num(0x7FFFFFFF), 0x7FFFFFFF},
    {Direct3D, All, Num(0x80000000), MostNegative},
    {Direct3D, All, Num(0xFFFFFFFF), -1},
    {Direct3D, All, Num(0xFFFFFFFD), -3},
    // OpenGL: the quality unchanged below 12; from 12 on the mode, 2, 3, 4 read as 3, 1, 2.
    {OpenGL, Plain, std::nullopt, 0},
    {OpenGL, Plain, Num(0), 0},
    {OpenGL, Plain, Num(1), 1},
    {OpenGL, Plain, Num(2), 2},
    {OpenGL, Plain, Num(3), 3},
    {OpenGL, Plain, Raw({2}), 2},
    {OpenGL, Plain, Raw({2, 0, 0, 0, 0, 0, 0, 0}), 0},
    {OpenGL, ModeBand, std::nullopt, 0},
    {OpenGL, ModeBand, Num(0), 0},
    {OpenGL, ModeBand, Num(1), 1},
    {OpenGL, ModeBand, Num(2), 3},
    {OpenGL, ModeBand, Num(3), 1},
    {OpenGL, ModeBand, Num(4), 2},
    {OpenGL, ModeBand, Num(5), 5},
    {OpenGL, ModeBand, Raw({4}, REG_SZ), 2},
    {OpenGL, ModeBand, Raw({4, 0, 0, 0, 0}), 0},
    {OpenGL, All, Num(0x7FFFFFFF), 0x7FFFFFFF},
    {OpenGL, All, Num(0x80000000), MostNegative},
    {OpenGL, All, Num(0xFFFFFFFF), -1},
    {OpenGL, All, Num(0xFFFFFFFE), -2},
};

// Each quality read queries its one value in its own key; for OpenGL the other generation
// band's value, stored beside it, is not read.
TEST_F(ReadState, QualitiesByFamilyAndGeneration) {
    for (const QualityCase& c : QualityCases) {
        for (LONG generation : c.generations) {
            for (int os : Families) {
                SCOPED_TRACE(std::string(c.api == Direct3D ? "Direct3D" : "OpenGL") + ", " +
                             FamilyName(os) + ", generation " + std::to_string(generation) +
                             ", stored " + (c.stored ? Hex(c.stored->data) : "nothing"));
                UsePlatform(os, generation);
                Names names = NamesFor(os, generation);
                std::string key = c.api == Direct3D ? D3DKey(os) : OglKey(os);
                // Direct3D uses one quality name in both bands; for OpenGL the name depends on
                // whether the generation is below 12.
                std::string name = c.api == Direct3D ? names.d3dQuality
                                   : generation < 12 ? names.oglQuality
                                                     : names.oglMode;
                if (c.stored)
                    fake::SetValue(key, name, c.stored->type, c.stored->data);
                // The decoy reads as 1 in either band. In the rows with nothing stored, falling
                // back to it would give 1 where 0 is expected.
                if (c.api == OpenGL)
                    fake::SetDword(key, generation < 12 ? names.oglMode : names.oglQuality, 1);
                LONG quality = 99;
                if (c.api == Direct3D)
                    ReadD3DQuality(quality);
                else
                    ReadOglQuality(quality);
                EXPECT_EQ(quality, c.out);
                std::vector<fake::RegCall> queries = fake::RegCalls("RegQueryValueExA");
                // Stops here when the count is wrong, since the next lines use the first query.
                ASSERT_EQ(queries.size(), 1u);
                EXPECT_EQ(queries[0].name, name);
                EXPECT_EQ(queries[0].path, key);
                ExpectKeysTidy();
            }
        }
    }
}

// With the switch stored as off, the quality 3 must still read as its mode 2. On and off come from
// ReadAaSwitches alone; a caller that wants both has to make both reads.
TEST_F(ReadState, D3DQualityIgnoresTheSwitch) {
    UsePlatform(Win9x, 12);
    fake::SetDword(D3DPath(0), driver_facts::Win9xNames.d3dSwitch, 0);
    fake::SetDword(D3DPath(0), driver_facts::Win9xNames.d3dQuality, 3);
    LONG quality = 99;
    ReadD3DQuality(quality);
    EXPECT_EQ(quality, 2);
}

// The qualities differ from the switches on NT: OpenGL's is read through its own path, not the
// Direct3D one. Each key also holds the other API's value as a decoy. Both right reads give 2,
// from 3 for Direct3D and 4 for OpenGL, whereas the decoys 1 and 3 would each give 1.
TEST_F(ReadState, NtQualitiesUseTheirOwnPaths) {
    UsePlatform(Nt5, 12);
    std::strcpy(OpenGLKeyPath, "SYSTEM\\OpenGLSide");
    fake::SetDword("SYSTEM\\OpenGLSide", driver_facts::NtNames.oglMode, 4);
    fake::SetDword(NtKey, driver_facts::NtNames.oglMode, 3);
    fake::SetDword(NtKey, driver_facts::NtNames.d3dQuality, 3);
    fake::SetDword("SYSTEM\\OpenGLSide", driver_facts::NtNames.d3dQuality, 1);
    LONG d3d = 99, ogl = 99;
    ReadD3DQuality(d3d);
    ReadOglQuality(ogl);
    EXPECT_EQ(d3d, 2);
    EXPECT_EQ(ogl, 2);
}

} // namespace
