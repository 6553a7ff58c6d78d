/*
 * Drives WriteAaSwitches, WriteD3DQuality and WriteOglQuality against a fake registry and checks
 * four things: the exact order of calls, the values left behind, the request kept in ShownState,
 * and the switches handed back by the re-read. Tests set up a family, a driver generation and the
 * instances that exist with UsePlatform, change the registry or the key paths where needed, and
 * make the writes. Small builders assemble the expected call trace line by line, so a test can
 * compare it with Trace() as a whole. Generation 12 is the dividing line: below it OpenGL has its
 * own switch and qualities are stored as given; from it on a quality is a mode that also sets the
 * Direct3D switches.
 */
#include "settings/settings_store.h"
#include "settings_support.h"

#include <algorithm>
#include <tuple>

using namespace settings_test;

namespace {
using Lines = std::vector<std::string>;

void Append(Lines& lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

// The calls that write one key: open, the writes, flush, close.
Lines KeyWrite(const std::string& path, const Lines& writes) {
    // The writes stand between one open and one flush and close, so a key written with two values
    // gives five lines. An empty list of writes would still give open, flush and close; callers
    // that expect the key to be left alone must not call this at all.
    Lines lines = {"open " + path};
    Append(lines, writes);
    lines.push_back("flush " + path);
    lines.push_back("close " + path);
    return lines;
}

// What ReadAaSwitches does at the end of WriteAaSwitches.
Lines ReRead(int os, LONG generation) {
    Names names = NamesFor(os, generation);
    // On Win9x the two switches live in separate keys, so the re-read opens twice. The paths are
    // those of instance 0; a test that points the settings paths at another instance cannot use
    // this builder.
    if (os == Win9x)
        return {"open " + D3DPath(0),
                "query " + D3DPath(0) + "|" + names.d3dSwitch,
                "close " + D3DPath(0),
                "open " + OglPath(0),
                "query " + OglPath(0) + "|" + names.oglSwitch,
                "close " + OglPath(0)};
    // On NT both switches are queried through one opening of the one key, which gives four lines
    // where Win9x gives six.
    return {"open " + std::string(NtKey), "query " + std::string(NtKey) + "|" + names.d3dSwitch,
            "query " + std::string(NtKey) + "|" + names.oglSwitch, "close " + std::string(NtKey)};
}

// The switch and its companion as WriteAaSwitches writes them into one Direct3D key.
Lines D3DSwitchWrites(int os, LONG generation, const std::string& path, DWORD switchNumber,
                      DWORD enableNumber) {
    // The switch comes before its companion. Traces are compared line by line, so swapping the two
    // writes would fail the tests even though the stored values were the same.
    Names names = NamesFor(os, generation);
    return {SetLine(path, names.d3dSwitch, WrittenType(os), switchNumber),
            SetLine(path, names.d3dEnable, WrittenType(os), enableNumber)};
}

class WriteState : public testing::Test {
  protected:
    // This covers the end of each test. Tests that loop over many setups also call ExpectKeysTidy
    // in the loop, so that a key left open is reported under the SCOPED_TRACE of the setup that
    // caused it.
    void TearDown() override { ExpectKeysTidy(); }
};

// One request at one generation, as the catalogue gives it: what is written into every OpenGL
// key (on NT the one key), ShownState, and the re-read. Every Direct3D key receives the
// generation's switch and companion for on or off, as the request's Direct3D half says.
struct RequestRow {
    // The generation picks the value names through NamesFor and decides which of the remaining
    // columns can apply: below 12 oglSwitch is 0 or 1, from 12 on it is -1.
    LONG generation;
    LONG d3d, ogl;   // the request
    int oglSwitch;   // -1: not written
    // Set in exactly those rows where oglSwitch is 1. The rows assume a key with no quality
    // stored, so the lookup fails and the default follows.
    bool oglDefault; // the absent OpenGL quality is looked for and given its default, 1
    // The shown pair is the normalised request, the read pair what the registry says afterwards.
    // They part from generation 12 on: the request 1,0 is shown as 4,0 but reads 1,1, and 0,1 is
    // shown as 0,1 but reads 0,0, because no OpenGL switch was written.
    LONG shownD3d, shownOgl;
    LONG readD3d, readOgl;
};
// Each generation gets the same six requests: both off, both on, each one alone, and two with
// numbers other than 0 and 1. The request -7,300 must act like 1,1, and 8,0 like 1,0. A new
// generation needs all six rows, since the test walks this table and nothing else.
const RequestRow RequestRows[] = {
    {5, 0, 0, 0, false, 0, 0, 0, 0},
    {5, 1, 1, 1, true, 8, 1, 8, 1},
    {5, 1, 0, 0, false, 8, 0, 8, 0},
    {5, 0, 1, 1, true, 0, 1, 0, 1},
    {5, -7, 300, 1, true, 8, 1, 8, 1},
    {5, 8, 0, 0, false, 8, 0, 8, 0},
    {6, 0, 0, 0, false, 0, 0, 0, 0},
    {6, 1, 1, 1, true, 8, 1, 8, 1},
    {6, 1, 0, 0, false, 8, 0, 8, 0},
    {6, 0, 1, 1, true, 0, 1, 0, 1},
    {6, -7, 300, 1, true, 8, 1, 8, 1},
    {6, 8, 0, 0, false, 8, 0, 8, 0},
    // From 12 on the OpenGL switch is not written; it reads as it was (absent: 0) unless
    // Direct3D is on, which makes both 1.
    {12, 0, 0, -1, false, 0, 0, 0, 0},
    {12, 1, 1, -1, false, 4, 1, 1, 1},
    {12, 1, 0, -1, false, 4, 0, 1, 1},
    {12, 0, 1, -1, false, 0, 1, 0, 0},
    {12, -7, 300, -1, false, 4, 1, 1, 1},
    {12, 8, 0, -1, false, 4, 0, 1, 1},
    {21, 0, 0, -1, false, 0, 0, 0, 0},
    {21, 1, 1, -1, false, 4, 1, 1, 1},
    {21, 1, 0, -1, false, 4, 0, 1, 1},
    {21, 0, 1, -1, false, 0, 1, 0, 0},
    {21, -7, 300, -1, false, 4, 1, 1, 1},
    {21, 8, 0, -1, false, 4, 0, 1, 1},
    {23, 0, 0, -1, false, 0, 0, 0, 0},
    {23, 1, 1, -1, false, 4, 1, 1, 1},
    {23, 1, 0, -1, false, 4, 0, 1, 1},
    {23, 0, 1, -1, false, 0, 1, 0, 0},
    {23, -7, 300, -1, false, 4, 1, 1, 1},
    {23, 8, 0, -1, false, 4, 0, 1, 1},
};

// The OpenGL switch of one row, with the default of an absent quality, in one key.
Lines RowOglWrites(int os, const RequestRow& row, const std::string& path) {
    Names names = NamesFor(os, row.generation);
    // From generation 12 on there is nothing to add. On NT the caller appends this empty list to
    // the Direct3D writes, which leaves them as they are.
    if (row.oglSwitch < 0)
        return {};
    Lines lines = {SetLine(path, names.oglSwitch, WrittenType(os), (DWORD)row.oglSwitch)};
    // The lookup comes after the switch is written and goes to the same path, so on NT it names
    // the Direct3D key. For a row with oglSwitch 1 the result is three lines: set switch, query
    // quality, set quality to 1.
    if (row.oglDefault) {
        lines.push_back("query " + path + "|" + names.oglQuality);
        lines.push_back(SetLine(path, names.oglQuality, WrittenType(os), 1));
    }
    return lines;
}

// The whole sequence of registry calls, for every family and row: on Win9x every instance's
// Direct3D key in turn, then every OpenGL key, each flushed and closed before the next opens;
// on NT the one key; then the re-read.
TEST_F(WriteState, SwitchesCallByCall) {
    for (const RequestRow& row : RequestRows) {
        for (int os : Families) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(row.generation) +
                         ", request " + std::to_string(row.d3d) + "," + std::to_string(row.ogl));
            // Two instances are enough to show whether all Direct3D keys come before the first
            // OpenGL key. The expected trace has no lines for instances 2 to 63, although
            // Win9xTriesEveryInstanceInAscendingOrder expects them to be tried: opens that fail do
            // not appear in Trace().
            UsePlatform(os, row.generation, {0, 1});
            // The expected numbers are taken from driver_facts by on or off alone, so the rows
            // with -7 and 8 must give the same numbers as those with 1.
            DWORD d3dSwitch = driver_facts::D3DSwitchFor(row.generation, row.d3d != 0);
            DWORD d3dEnable = driver_facts::D3DEnableFor(row.generation, row.d3d != 0);
            Lines expected;
            if (os == Win9x) {
                for (int instance : {0, 1})
                    Append(expected, KeyWrite(D3DPath(instance),
                                              D3DSwitchWrites(os, row.generation, D3DPath(instance),
                                                              d3dSwitch, d3dEnable)));
                // The check is needed here although RowOglWrites returns an empty list for such
                // rows: KeyWrite would still add an open, flush and close for a key that must not
                // be opened in this pass.
                if (row.oglSwitch >= 0)
                    for (int instance : {0, 1})
                        Append(expected, KeyWrite(OglPath(instance),
                                                  RowOglWrites(os, row, OglPath(instance))));
            } else {
                // On NT all writes share one open and one flush. For generation 5 and the request
                // 1,1 that is the switch, its companion, the OpenGL switch, the quality query and
                // the default, in this order.
                Lines writes = D3DSwitchWrites(os, row.generation, NtKey, d3dSwitch, d3dEnable);
                Append(writes, RowOglWrites(os, row, NtKey));
                Append(expected, KeyWrite(NtKey, writes));
            }
            Append(expected, ReRead(os, row.generation));

            AaSwitches readBack = WriteAaSwitches(row.d3d, row.ogl);
            // Equality of the whole list also catches surplus calls, such as a second flush or a
            // query of a value that is of no concern to the request.
            EXPECT_EQ(Trace(), expected);
            EXPECT_EQ(ShownState.d3d, row.shownD3d);
            EXPECT_EQ(ShownState.ogl, row.shownOgl);
            EXPECT_EQ(readBack.d3d, row.readD3d);
            EXPECT_EQ(readBack.ogl, row.readOgl);
            ExpectKeysTidy();
        }
    }
}

// 0 is off and any other number on, for each switch of the request: at the extremes of the
// number the calls, ShownState and the switches handed back are those of the request 1 (or 0).
TEST_F(WriteState, AnyNonZeroRequestIsOn) {
    // 0x80000000 is negative as a LONG and has only its top bit set, so a test for greater than
    // zero, or one that looked at the low bytes alone, would take it for off. 0x7FFFFFFF is the
    // opposite extreme.
    const LONG numbers[] = {0, 1, 0x7FFFFFFF, (LONG)0x80000000, -1, -8};
    for (LONG generation : Generations) {
        for (int os : Families) {
            for (LONG d3dAsked : numbers) {
                for (LONG oglAsked : numbers) {
                    SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation) +
                                 ", request " + std::to_string(d3dAsked) + "," +
                                 std::to_string(oglAsked));
                    // Each run begins with a new setup. Without it the second run below generation
                    // 12 would find the OpenGL quality that the first had stored, would skip the
                    // default, and the two traces would differ for that reason alone.
                    auto write = [&](LONG d3d, LONG ogl) {
                        UsePlatform(os, generation, {0, 1});
                        AaSwitches readBack = WriteAaSwitches(d3d, ogl);
                        return std::make_tuple(Trace(), ShownState.d3d, ShownState.ogl,
                                               readBack.d3d, readBack.ogl);
                    };
                    auto asked = write(d3dAsked, oglAsked);
                    // The comparisons turn into 1 or 0 when passed as LONG, so the reference run
                    // makes the plain request. For -8,0 it is the request 1,0, and all five parts
                    // of the tuple must agree.
                    EXPECT_EQ(asked, write(d3dAsked != 0, oglAsked != 0));
                    // Elements 1 and 2 of the tuple are ShownState's two halves. They are checked
                    // against fixed numbers too, because the comparison above would also hold if
                    // both runs were wrong in the same way.
                    EXPECT_EQ(std::get<1>(asked), d3dAsked == 0 ? 0 : generation < 12 ? 8 : 4);
                    EXPECT_EQ(std::get<2>(asked), oglAsked == 0 ? 0 : 1);
                }
            }
        }
    }
}

// The code does not stop at the first instance that is missing: all 64 numbers are tried, so gaps
// between display class instances do not hide later ones.
TEST_F(WriteState, Win9xTriesEveryInstanceInAscendingOrder) {
    for (LONG generation : Generations) {
        SCOPED_TRACE(generation);
        // Three instances exist, with gaps between them. 63 is the last number tried, and 10 is
        // the first whose hexadecimal form needs a letter, which would show a path built with
        // decimal or lower-case digits.
        UsePlatform(Win9x, generation, {0, 10, 63});
        WriteAaSwitches(1, 1);
        std::vector<std::string> opened;
        // RegCalls lists failed opens as well, which is what makes the attempts on missing
        // instances visible here.
        for (const fake::RegCall& call : fake::RegCalls("RegOpenKeyExA"))
            opened.push_back(call.path);
        std::vector<std::string> expected;
        for (int instance = 0; instance < 64; instance++)
            expected.push_back(D3DPath(instance));
        // Below generation 12 a second pass goes over the OpenGL keys, which makes 64 + 64 + 2 =
        // 130 opens with the re-read. From 12 on there is no such pass and the count is 64 + 2 =
        // 66.
        if (generation < 12)
            for (int instance = 0; instance < 64; instance++)
                expected.push_back(OglPath(instance));
        expected.push_back(D3DPath(0)); // the re-read
        expected.push_back(OglPath(0));
        EXPECT_EQ(opened, expected);
        // Instance numbers are four upper-case hexadecimal digits.
        EXPECT_NE(std::find(opened.begin(), opened.end(),
                            driver_facts::InstanceKeyPath(10, driver_facts::Api::Direct3D)),
                  opened.end());
        for (int instance : {0, 10, 63}) {
            EXPECT_EQ(fake::GetDword(D3DPath(instance), NamesFor(Win9x, generation).d3dSwitch),
                      driver_facts::D3DSwitchFor(generation, true));
            EXPECT_EQ(fake::GetDword(D3DPath(instance), NamesFor(Win9x, generation).d3dEnable),
                      driver_facts::D3DEnableFor(generation, true));
        }
    }
}

// The quality and mode writes reach every instance that has its key, up to the last, 63, as
// the switch writes do.
TEST_F(WriteState, Win9xQualityWritesReachEveryInstance) {
    const std::vector<int> instances = {0, 10, 63};
    for (LONG generation : Generations) {
        SCOPED_TRACE(generation);
        Names names = NamesFor(Win9x, generation);
        // For the quality 2 this decides both number and name: below 12 a plain 2 goes into the
        // quality values, from 12 on the encoded numbers of mode 2 are stored, and OpenGL's goes
        // into oglMode instead of oglQuality.
        bool modes = generation >= 12;
        UsePlatform(Win9x, generation, instances);
        WriteD3DQuality(2);
        for (int instance : instances)
            EXPECT_EQ(fake::GetDword(D3DPath(instance), names.d3dQuality),
                      modes ? driver_facts::ModeRows[2].d3dQuality : 2u)
                << "Direct3D, instance " << instance;
        UsePlatform(Win9x, generation, instances);
        WriteOglQuality(2);
        for (int instance : instances)
            EXPECT_EQ(fake::GetDword(OglPath(instance), modes ? names.oglMode : names.oglQuality),
                      modes ? driver_facts::ModeRows[2].oglMode : 2u)
                << "OpenGL, instance " << instance;
    }
}

// Everything but the catalogue's values stays: other values in the settings keys, the keys
// around them, and other display class instances' other keys.
TEST_F(WriteState, NothingOutsideTheCatalogueChanges) {
    for (LONG generation : Generations) {
        for (int os : Families) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
            UsePlatform(os, generation, {0, 2});
            // These three values have names that the writes do not use, and one each of number,
            // string and binary type. Code that cleared or rebuilt a settings key instead of
            // setting single values would lose them.
            for (const std::string& key : {D3DKey(os, 0), OglKey(os, 0), D3DKey(os, 2)}) {
                fake::SetDword(key, "TEXTUREFILTER", 3);
                fake::SetString(key, "Comment", "left alone");
                fake::SetValue(key, "Blob", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8});
            }
            fake::SetDword(driver_facts::InstanceKeyPath(0), "DriverDate", 7);
            // Instance 1 is not among the instances set up, so it has a key here but was given no
            // settings keys. If the writes created missing keys on their way, the difference
            // between the snapshots would show it.
            fake::SetDword(driver_facts::InstanceKeyPath(1) + "\\NVIDIA", "Present", 1);
            fake::SetDword("", "RootValue", 5);
            Names names = NamesFor(os, generation);
            // Taken after the extra values are in place, so that the difference holds nothing but
            // the effect of the three writes below.
            fake::Snapshot before = fake::TakeSnapshot();

            WriteAaSwitches(1, 1);
            WriteD3DQuality(2);
            WriteOglQuality(2);

            std::set<std::string> expected;
            for (int instance : os == Win9x ? std::vector<int>{0, 2} : std::vector<int>{0}) {
                std::string d3dKey = D3DKey(os, instance), oglKey = OglKey(os, instance);
                expected.insert(SnapshotEntry(d3dKey, names.d3dSwitch));
                expected.insert(SnapshotEntry(d3dKey, names.d3dEnable));
                expected.insert(SnapshotEntry(d3dKey, names.d3dQuality));
                // Each instance should show five changed entries below generation 12 and four from
                // 12 on, where oglMode takes the place of the OpenGL switch and quality.
                if (generation < 12) {
                    // The OpenGL switch sits in the Direct3D key on NT.
                    expected.insert(SnapshotEntry(os == Win9x ? oglKey : d3dKey, names.oglSwitch));
                    expected.insert(SnapshotEntry(oglKey, names.oglQuality));
                } else {
                    expected.insert(SnapshotEntry(oglKey, names.oglMode));
                }
            }
            // The sets must be equal, so this fails for an entry that changed without being listed
            // and also for a listed entry that was not written.
            EXPECT_EQ(Changed(before, fake::TakeSnapshot()), expected);
            ExpectKeysTidy();
        }
    }
}

// The OpenGL quality gets its default when the switch turns on and the quality cannot be
// read from that key; a quality that reads, whatever its type or length up to four, stays.
struct DefaultCase {
    const char* what;
    // No value at all is nullopt, which is a different case from a value whose data is empty: the
    // first gets the default, the second counts as readable and stays.
    std::optional<fake::Value> before;
    bool failQuery;
    bool written; // as 1, four bytes of the platform's type
};
// The limit is four bytes: data of 0, 1 and 4 bytes stays, data of 5 and 8 is replaced. The last
// case stores the same value as the second, so only the failing query can account for the
// different result.
const DefaultCase DefaultCases[] = {
    {"absent", std::nullopt, false, true},
    {"2 stays", fake::Value{REG_DWORD, {2, 0, 0, 0}}, false, false},
    {"0 stays", fake::Value{REG_BINARY, {0, 0, 0, 0}}, false, false},
    {"one byte stays", fake::Value{REG_BINARY, {2}}, false, false},
    {"empty stays", fake::Value{REG_BINARY, {}}, false, false},
    {"a string of four bytes stays", fake::Value{REG_SZ, {'2', 0, 0, 0}}, false, false},
    {"eight bytes are replaced", fake::Value{REG_BINARY, {2, 0, 0, 0, 0, 0, 0, 0}}, false, true},
    {"five bytes are replaced", fake::Value{REG_DWORD, {2, 0, 0, 0, 0}}, false, true},
    {"an unreadable value is replaced", fake::Value{REG_DWORD, {2, 0, 0, 0}}, true, true},
};

// Limited to generations 5 and 6, since from 12 on the OpenGL switch is not written and no default
// goes with it.
TEST_F(WriteState, OpenGLQualityDefault) {
    for (const DefaultCase& c : DefaultCases) {
        for (LONG generation : {5, 6}) {
            for (int os : Families) {
                SCOPED_TRACE(std::string(c.what) + ", " + FamilyName(os) + ", generation " +
                             std::to_string(generation));
                UsePlatform(os, generation);
                Names names = NamesFor(os, generation);
                if (c.before)
                    fake::SetValue(OglKey(os), names.oglQuality, c.before->type, c.before->data);
                // The first query of the call is the one for the OpenGL quality, as the Direct3D
                // half, which comes before it, only writes. The queries of the re-read come later
                // and are not affected.
                if (c.failQuery)
                    fake::FailCall("RegQueryValueExA", ERROR_ACCESS_DENIED, 1);
                // Direct3D is left off, so the default can depend on the OpenGL half of the
                // request alone.
                WriteAaSwitches(0, 1);
                std::optional<fake::Value> after = fake::GetValue(OglKey(os), names.oglQuality);
                if (c.written) {
                    // An ASSERT, because the next lines read through the optional and there is
                    // nothing to read if no value was stored.
                    ASSERT_TRUE(after);
                    EXPECT_EQ(after->type, WrittenType(os));
                    EXPECT_EQ(after->data, Bytes(1));
                } else {
                    // Type and data are both compared. A value that was read and then written back
                    // with the same number would be caught where its stored type is not the one
                    // the family writes, such as the REG_DWORD 2 on NT.
                    EXPECT_EQ(after, c.before);
                }
                ExpectKeysTidy();
            }
        }
    }
}

// The quality must be neither queried nor written when OpenGL is off, so the whole journal is
// searched for its name, whatever the function. Direct3D is on in the request, which must make no
// difference.
TEST_F(WriteState, OpenGLQualityIsNotLookedAtWhenTheSwitchTurnsOff) {
    for (LONG generation : Generations) {
        for (int os : Families) {
            SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
            UsePlatform(os, generation);
            WriteAaSwitches(1, 0);
            for (const fake::RegCall& call : fake::RegJournal())
                EXPECT_NE(call.name, NamesFor(os, generation).oglQuality);
            EXPECT_FALSE(fake::GetValue(OglKey(os), NamesFor(os, generation).oglQuality));
        }
    }
}

// Generation 6 on Win9x, two instances, one of which has a quality already.
TEST_F(WriteState, Win9xDefaultIsPerInstance) {
    // The decision is made for each key by itself. Instance 0 keeps its 2 and instance 1, which
    // has none, gets 1; deciding once from the first instance would leave instance 1 without a
    // quality.
    UsePlatform(Win9x, 6, {0, 1});
    fake::SetDword(OglPath(0), driver_facts::Win9xNames.oglQuality, 2);
    AaSwitches readBack = WriteAaSwitches(1, 1);
    EXPECT_EQ(fake::GetDword(OglPath(0), driver_facts::Win9xNames.oglQuality), 2u);
    EXPECT_EQ(fake::GetDword(OglPath(1), driver_facts::Win9xNames.oglQuality),
              driver_facts::OglQualityDefault);
    for (int instance : {0, 1}) {
        EXPECT_EQ(fake::GetDword(D3DPath(instance), driver_facts::Win9xNames.d3dSwitch),
                  driver_facts::D3DSwitchFor(6, true));
        EXPECT_EQ(fake::GetDword(D3DPath(instance), driver_facts::Win9xNames.d3dEnable),
                  driver_facts::D3DEnableFor(6, true));
        EXPECT_EQ(fake::GetDword(OglPath(instance), driver_facts::Win9xNames.oglSwitch),
                  driver_facts::OglSwitchOn);
    }
    EXPECT_EQ(ShownState.d3d, 8);
    EXPECT_EQ(ShownState.ogl, 1);
    EXPECT_EQ(readBack.d3d, 8);
    EXPECT_EQ(readBack.ogl, 1);
}

// The OpenGL quality gets its default only when it cannot be read: absent, or longer than
// four bytes. Whatever number a readable value holds stays, 0 and the extremes among them,
// and so does a value of fewer bytes.
TEST_F(WriteState, OglQualityDefaultOnlyWhenUnreadable) {
    // A marker compared by content. An empty vector could not serve, because empty data is itself
    // one of the cases, and no case stores the single byte 0xEE.
    const std::vector<uint8_t> absent = {0xEE};
    const struct {
        std::vector<uint8_t> stored; // `absent`: no value
        bool defaulted;
    } cases[] = {
        {absent, true},
        {Bytes(0), false},
        {Bytes(2), false},
        {Bytes(0x7FFFFFFF), false},
        {Bytes(0x80000000), false},
        {Bytes(0xFFFFFFFF), false},
        {{}, false},
        {{2}, false},
        {{1, 0, 0, 0, 0}, true},
        {{2, 0, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        for (LONG generation : {5, 6}) {
            for (int os : Families) {
                SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation) +
                             ", stored " + (c.stored == absent ? "nothing" : Hex(c.stored)));
                UsePlatform(os, generation);
                std::string name = NamesFor(os, generation).oglQuality;
                if (c.stored != absent)
                    fake::SetValue(OglKey(os), name, REG_BINARY, c.stored);
                WriteAaSwitches(0, 1);
                std::optional<fake::Value> after = fake::GetValue(OglKey(os), name);
                ASSERT_TRUE(after);
                // The value is stored as REG_BINARY on every family, so one that is kept must
                // still have that type, on Win9x too. A replaced one takes the type the family
                // writes, with the number 1 in four bytes.
                fake::Value expected = c.defaulted ? fake::Value{WrittenType(os), Bytes(1)}
                                                   : fake::Value{REG_BINARY, c.stored};
                EXPECT_EQ(*after, expected);
            }
        }
    }
}

// On NT the default lands beside the OpenGL switch, in the Direct3D key's path.
TEST_F(WriteState, NtDefaultGoesWithTheSwitch) {
    UsePlatform(Nt5, 6);
    std::strcpy(OpenGLKeyPath, "SYSTEM\\OpenGLSide");
    fake::AddKey("SYSTEM\\OpenGLSide");
    // The 2 here is a decoy. If the lookup followed OpenGLKeyPath it would find a readable quality
    // and write no default, and the check of NtKey below would fail.
    fake::SetDword("SYSTEM\\OpenGLSide", driver_facts::NtNames.oglQuality, 2);
    WriteAaSwitches(0, 1);
    EXPECT_EQ(fake::GetValue(NtKey, driver_facts::NtNames.oglQuality),
              (fake::Value{REG_BINARY, Bytes(1)}));
    EXPECT_EQ(fake::GetDword("SYSTEM\\OpenGLSide", driver_facts::NtNames.oglQuality), 2u);
    EXPECT_FALSE(fake::GetValue("SYSTEM\\OpenGLSide", driver_facts::NtNames.oglSwitch));
}

// ShownState holds the normalised request from before the first registry call, whatever the
// registry then does.
TEST_F(WriteState, ShownStateIsRecordedBeforeAnyRegistryAccess) {
    for (LONG generation : Generations) {
        for (int os : Families) {
            for (bool registryFails : {false, true}) {
                SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation));
                UsePlatform(os, generation);
                // Filled by the first platform call and then left alone, so later calls cannot
                // overwrite what ShownState held at that moment. If it is still empty afterwards,
                // no call was made and the ASSERT below stops the test.
                std::optional<AaSwitches> atFirstCall;
                fake::OnPlatformCall([&](const std::string&) {
                    if (!atFirstCall)
                        atFirstCall = ShownState;
                });
                if (registryFails)
                    fake::FailCall("RegOpenKeyExA", ERROR_ACCESS_DENIED);
                // Neither number is 0 or 1, nor 4 or 8, so ShownState can pass only if it holds
                // the normalised request: 8,1 or 4,1, not -3,2.
                AaSwitches readBack = WriteAaSwitches(-3, 2);
                LONG expected = generation < 12 ? 8 : 4;
                ASSERT_TRUE(atFirstCall);
                EXPECT_EQ(atFirstCall->d3d, expected);
                EXPECT_EQ(atFirstCall->ogl, 1);
                EXPECT_EQ(ShownState.d3d, expected);
                EXPECT_EQ(ShownState.ogl, 1);
                if (registryFails) {
                    // With no key opened the re-read finds nothing and gives 0, 0, while
                    // ShownState goes on saying on. Callers must not take one for the other.
                    EXPECT_EQ(readBack.d3d, 0);
                    EXPECT_EQ(readBack.ogl, 0);
                    EXPECT_TRUE(fake::RegCalls("RegSetValueExA").empty());
                }
            }
        }
    }
}

// A key that does not open: on Win9x that instance is skipped and the others are written; on
// NT nothing is written and the re-read says 0, 0 while ShownState keeps the request.
TEST_F(WriteState, KeyThatDoesNotOpen) {
    for (LONG generation : Generations) {
        SCOPED_TRACE(generation);
        UsePlatform(Win9x, generation, {0, 1, 2});
        // Failures are counted over all opens of the call. The Direct3D pass takes opens 1 to 64,
        // so open n belongs to instance n - 1.
        fake::FailCall("RegOpenKeyExA", ERROR_ACCESS_DENIED, 2);      // instance 1's Direct3D key
        // Open 65 begins the OpenGL pass only below generation 12. From 12 on that pass does not
        // exist and open 65 is the re-read of the Direct3D key, which is why the OpenGL checks
        // below are limited to generations under 12.
        fake::FailCall("RegOpenKeyExA", ERROR_ACCESS_DENIED, 64 + 1); // instance 0's OpenGL key
        WriteAaSwitches(1, 1);
        Names names = NamesFor(Win9x, generation);
        EXPECT_EQ(fake::GetDword(D3DPath(0), names.d3dSwitch),
                  driver_facts::D3DSwitchFor(generation, true));
        EXPECT_FALSE(fake::GetValue(D3DPath(1), names.d3dSwitch));
        EXPECT_FALSE(fake::GetValue(D3DPath(1), names.d3dEnable));
        EXPECT_EQ(fake::GetDword(D3DPath(2), names.d3dEnable),
                  driver_facts::D3DEnableFor(generation, true));
        if (generation < 12) {
            EXPECT_FALSE(fake::GetValue(OglPath(0), names.oglSwitch));
            EXPECT_EQ(fake::GetDword(OglPath(1), names.oglSwitch), driver_facts::OglSwitchOn);
            EXPECT_EQ(fake::GetDword(OglPath(2), names.oglQuality),
                      driver_facts::OglQualityDefault);
        }
        ExpectKeysTidy();
    }
    for (LONG generation : Generations) {
        for (int os : {Nt4, Nt5}) {
            // Three ways to lose the key: it is gone, it refuses write access, or every open
            // fails. All must end alike, with no value set and no change in the registry.
            for (int way = 0; way < 3; way++) {
                SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation) +
                             ", way " + std::to_string(way));
                UsePlatform(os, generation);
                // With a stored 1, a re-read of 0 in the ways that leave the key in place cannot
                // be put down to a missing value.
                fake::SetDword(NtKey, NamesFor(os, generation).oglSwitch, 1);
                if (way == 0)
                    fake::RemoveKey(NtKey);
                else if (way == 1)
                    fake::DenyWriteAccess(NtKey);
                else
                    fake::FailCall("RegOpenKeyExA", ERROR_ACCESS_DENIED);
                // Taken after the key has been removed or locked, so that this preparation does
                // not count as a change.
                fake::Snapshot before = fake::TakeSnapshot();
                WriteAaSwitches(1, 1);
                WriteD3DQuality(3);
                WriteOglQuality(1);
                EXPECT_EQ(fake::TakeSnapshot(), before);
                EXPECT_TRUE(fake::RegCalls("RegSetValueExA").empty());
                EXPECT_EQ(ShownState.d3d, generation < 12 ? 8 : 4);
                EXPECT_EQ(ShownState.ogl, 1);
                // A second request, made for its return value. By now the quality writes have run
                // as well, and from generation 12 on those also write the switches with both on,
                // so ShownState has stayed at on throughout.
                AaSwitches readBack = WriteAaSwitches(1, 1);
                EXPECT_EQ(readBack.d3d, 0);
                EXPECT_EQ(readBack.ogl, 0);
                ExpectKeysTidy();
            }
        }
    }
}

// A failed write, flush or close is ignored: the rest is still written and every key closed.
TEST_F(WriteState, FailedWritesAreIgnored) {
    for (const char* function : {"RegSetValueExA", "RegFlushKey", "RegCloseKey"}) {
        for (int os : Families) {
            SCOPED_TRACE(std::string(function) + ", " + FamilyName(os));
            UsePlatform(os, 6, {0, 1});
            // Only the first call of the function fails. For RegSetValueExA that is the Direct3D
            // switch in the first key, so this one value is missing while its companion, written
            // next, must be there.
            fake::FailCall(function, ERROR_ACCESS_DENIED, 1);
            WriteAaSwitches(1, 1);
            Names names = NamesFor(os, 6);
            bool firstSetFailed = std::string(function) == "RegSetValueExA";
            EXPECT_EQ(fake::GetValue(D3DKey(os), names.d3dSwitch).has_value(), !firstSetFailed);
            EXPECT_EQ(fake::GetDword(D3DKey(os), names.d3dEnable),
                      driver_facts::D3DEnableFor(6, true));
            EXPECT_EQ(fake::GetDword(OglKey(os), names.oglSwitch), driver_facts::OglSwitchOn);
            if (os == Win9x) {
                EXPECT_EQ(fake::GetDword(D3DPath(1), names.d3dSwitch),
                          driver_facts::D3DSwitchFor(6, true));
                EXPECT_EQ(fake::GetDword(OglPath(1), names.oglSwitch), driver_facts::OglSwitchOn);
            }
            // Only opens that succeeded give a key to close. On the other side close calls are
            // counted whether they succeed or not, since in one round the first of them is made to
            // fail.
            size_t opened = 0;
            for (const fake::RegCall& call : fake::RegCalls("RegOpenKeyExA"))
                opened += call.result == ERROR_SUCCESS;
            EXPECT_EQ(opened, fake::RegCalls("RegCloseKey").size());
            ExpectKeysTidy();
        }
    }
}

// The re-read looks only at the instance of the settings keys' paths; the others are written all
// the same.
TEST_F(WriteState, Win9xReReadsTheChosenInstanceOnly) {
    UsePlatform(Win9x, 6, {0, 1, 2});
    std::strcpy(Direct3DKeyPath, D3DPath(1).c_str());
    std::strcpy(OpenGLKeyPath, OglPath(1).c_str());
    fake::SetDword(OglPath(1), driver_facts::Win9xNames.oglSwitch, 0);
    // Instance 1 is skipped in both write passes: open 2 in the first and open 64 + 2 = 66 in the
    // second. The re-read's own opens, 129 and 130, succeed and find no Direct3D switch and an
    // OpenGL switch of 0. A re-read of instance 0 would give 8, 1 instead.
    fake::FailCall("RegOpenKeyExA", ERROR_ACCESS_DENIED, 2);      // instance 1, Direct3D pass
    fake::FailCall("RegOpenKeyExA", ERROR_ACCESS_DENIED, 64 + 2); // instance 1, OpenGL pass
    AaSwitches readBack = WriteAaSwitches(1, 1);
    EXPECT_EQ(readBack.d3d, 0);
    EXPECT_EQ(readBack.ogl, 0);
    EXPECT_EQ(ShownState.d3d, 8);
    EXPECT_EQ(ShownState.ogl, 1);
    for (int instance : {0, 2}) {
        EXPECT_EQ(fake::GetDword(D3DPath(instance), driver_facts::Win9xNames.d3dSwitch),
                  driver_facts::D3DSwitchFor(6, true));
        EXPECT_EQ(fake::GetDword(OglPath(instance), driver_facts::Win9xNames.oglSwitch),
                  driver_facts::OglSwitchOn);
    }
}

// The switch number is worked out once: every instance receives the same.
TEST_F(WriteState, Gen23Win9xSwitchingOffTwoInstances) {
    UsePlatform(Win9x, 23, {0, 1});
    // The instances start out differently, instance 1 with the switch on and instance 0 with none.
    // Both must end with the same number for off, so what a key held before must not enter into
    // it.
    fake::SetDword(D3DPath(1), driver_facts::Win9xGen23Names.d3dSwitch, Gen23SwitchOn);
    WriteAaSwitches(0, 0);
    for (int instance : {0, 1}) {
        EXPECT_EQ(fake::GetValue(D3DPath(instance), driver_facts::Win9xGen23Names.d3dSwitch),
                  (fake::Value{REG_DWORD, Bytes(Gen23SwitchOff)}));
        EXPECT_EQ(fake::GetValue(D3DPath(instance), driver_facts::Win9xGen23Names.d3dEnable),
                  (fake::Value{REG_DWORD, Bytes(Gen23Enable)}));
    }
    // Two values in each of two keys. A fifth write would mean that the OpenGL switch was touched,
    // which does not happen at generation 23. The companion is written when switching off, too.
    EXPECT_TRUE(fake::RegCalls("RegSetValueExA").size() == 4u);
}

// With no key found the path is empty; it must not turn into writes at the registry's root.
TEST_F(WriteState, EmptyKeyPathIsNoKey) {
    for (LONG generation : Generations) {
        SCOPED_TRACE(generation);
        UsePlatform(Nt5, generation);
        Direct3DKeyPath[0] = 0;
        OpenGLKeyPath[0] = 0;
        fake::Snapshot before = fake::TakeSnapshot();
        WriteAaSwitches(1, 1);
        WriteD3DQuality(1);
        WriteOglQuality(1);
        EXPECT_EQ(fake::TakeSnapshot(), before);
        // RegOpenKeyExA given an empty subkey name opens the parent key itself and succeeds, so
        // the empty path has to be caught before the open. The re-read inside the calls must
        // respect this as well.
        EXPECT_TRUE(fake::RegCalls("RegOpenKeyExA").empty());
    }
}

// ---- The quality writes ----

// Below generation 12 a quality is written unchanged into its own keys; the switches stay.
TEST_F(WriteState, PlainQualitiesAreWrittenUnchanged) {
    for (LONG generation : {5, 6}) {
        for (int os : Families) {
            // The numbers 0 to 3 would be modes from generation 12 on; here they must not be
            // encoded. The rest shows that no range is enforced, down to the negative extreme.
            for (LONG quality : {0, 1, 2, 3, 6, 7, 100, 0x7FFFFFFF, (LONG)0x80000000, -1, -8}) {
                SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation) +
                             ", quality " + std::to_string(quality));
                UsePlatform(os, generation, {0, 4});
                Names names = NamesFor(os, generation);
                WriteD3DQuality(quality);
                WriteOglQuality(quality);
                // No switch writes and no re-read are expected, only one value for each key. The
                // Direct3D quality reaches all its instances before the OpenGL one starts, as the
                // two calls are made in that order.
                Lines expected;
                for (int instance : os == Win9x ? std::vector<int>{0, 4} : std::vector<int>{0})
                    Append(expected, KeyWrite(D3DKey(os, instance),
                                              {SetLine(D3DKey(os, instance), names.d3dQuality,
                                                       WrittenType(os), quality)}));
                for (int instance : os == Win9x ? std::vector<int>{0, 4} : std::vector<int>{0})
                    Append(expected, KeyWrite(OglKey(os, instance),
                                              {SetLine(OglKey(os, instance), names.oglQuality,
                                                       WrittenType(os), quality)}));
                EXPECT_EQ(Trace(), expected);
                EXPECT_EQ(ShownState.d3d, -7); // untouched
            }
        }
    }
}

// A quality written on request follows OpenGLKeyPath, unlike the default that goes with the
// switch, which lands in the Direct3D key. The two paths are made to differ here, as with equal
// paths the distinction would not show.
TEST_F(WriteState, NtOglQualityUsesTheOpenGLPath) {
    for (LONG generation : Generations) {
        SCOPED_TRACE(generation);
        UsePlatform(Nt5, generation);
        std::strcpy(OpenGLKeyPath, "SYSTEM\\OpenGLSide");
        fake::AddKey("SYSTEM\\OpenGLSide");
        WriteOglQuality(2);
        WriteD3DQuality(2);
        Names names = NamesFor(Nt5, generation);
        if (generation < 12) {
            EXPECT_EQ(fake::GetDword("SYSTEM\\OpenGLSide", names.oglQuality), 2u);
            EXPECT_FALSE(fake::GetValue(NtKey, names.oglQuality));
        } else {
            EXPECT_EQ(fake::GetDword("SYSTEM\\OpenGLSide", names.oglMode),
                      driver_facts::ModeRows[2].oglMode);
            EXPECT_FALSE(fake::GetValue(NtKey, names.oglMode));
        }
        // The other way round: the Direct3D quality must stay with its own path and not follow the
        // OpenGL one.
        EXPECT_FALSE(fake::GetValue("SYSTEM\\OpenGLSide", names.d3dQuality));
        EXPECT_TRUE(fake::GetValue(NtKey, names.d3dQuality));
    }
}

// From generation 12 on a quality is a mode: first the switches are written with both set to
// it, then the encoded number. Numbers outside the modes pass unchanged.
TEST_F(WriteState, ModeQualitiesSwitchThenEncode) {
    for (LONG generation : {12, 21, 23}) {
        for (int os : Families) {
            for (LONG mode : {0, 1, 2, 3, 4, 5, -1, 0x7FFFFFFF, (LONG)0x80000000}) {
                SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation) +
                             ", mode " + std::to_string(mode));
                Names names = NamesFor(os, generation);
                // Any number but 0 turns the switches on, even one that is no mode: -1 is written
                // unchanged as a quality and still switches on.
                bool on = mode != 0;
                std::vector<int> instances =
                    os == Win9x ? std::vector<int>{0, 1} : std::vector<int>{0};
                // Each function gets a setup of its own, so that its trace holds both its switch
                // writes and its quality write and nothing of the other's.
                for (int which = 0; which < 2; which++) {
                    UsePlatform(os, generation, {0, 1});
                    if (which == 0)
                        WriteD3DQuality(mode);
                    else
                        WriteOglQuality(mode);
                    Lines expected;
                    for (int instance : instances)
                        Append(expected, KeyWrite(D3DKey(os, instance),
                                                  D3DSwitchWrites(
                                                      os, generation, D3DKey(os, instance),
                                                      driver_facts::D3DSwitchFor(generation, on),
                                                      driver_facts::D3DEnableFor(generation, on))));
                    // The re-read belongs to WriteAaSwitches and therefore stands between the
                    // switch writes and the quality write, not at the end.
                    Append(expected, ReRead(os, generation));
                    // Modes 0 to 3 are looked up, each function in its own column: mode 2 becomes
                    // ModeRows[2].d3dQuality or ModeRows[2].oglMode. 4, 5, -1 and the extremes
                    // have no row and are expected as they are.
                    LONG encoded = mode;
                    if (mode >= 0 && mode <= 3)
                        encoded = which == 0 ? driver_facts::ModeRows[mode].d3dQuality
                                             : driver_facts::ModeRows[mode].oglMode;
                    for (int instance : instances) {
                        std::string key = which == 0 ? D3DKey(os, instance) : OglKey(os, instance);
                        Append(expected,
                               KeyWrite(key,
                                        {SetLine(key, which == 0 ? names.d3dQuality : names.oglMode,
                                                 WrittenType(os), (DWORD)encoded)}));
                    }
                    EXPECT_EQ(Trace(), expected) << (which == 0 ? "Direct3D" : "OpenGL");
                    EXPECT_EQ(ShownState.d3d, on ? 4 : 0);
                    EXPECT_EQ(ShownState.ogl, on ? 1 : 0);
                    ExpectKeysTidy();
                }
            }
        }
    }
}

// "Setting a mode": the OpenGL quality, the Direct3D quality, then the switches, all with the
// mode. What the driver's values then hold, and that the mode reads back.
TEST_F(WriteState, SettingAMode) {
    for (LONG generation : driver_facts::ModeGenerations) {
        for (const driver_facts::ModeNumbers& row : driver_facts::ModeRows) {
            for (int os : Families) {
                // Each mode is set after each of the four, itself included, so that a leftover of
                // the earlier mode would show up.
                for (LONG previous : {0, 1, 2, 3}) {
                    SCOPED_TRACE(FamilyName(os) + ", generation " + std::to_string(generation) +
                                 ", mode " + std::to_string(row.mode) + " after " +
                                 std::to_string(previous));
                    UsePlatform(os, generation, {0, 3});
                    Names names = NamesFor(os, generation);
                    std::vector<int> instances =
                        os == Win9x ? std::vector<int>{0, 3} : std::vector<int>{0};
                    // The OpenGL switch and quality of an earlier driver, which must stay.
                    for (int instance : instances) {
                        fake::SetDword(OglKey(os, instance), names.oglSwitch, 1);
                        fake::SetDword(OglKey(os, instance), names.oglQuality, 2);
                    }
                    // Each step writes the switches, the quality writes by way of the mode rule.
                    // As all three are given the same mode, the switches never disagree with it in
                    // between.
                    auto setMode = [](LONG mode) {
                        WriteOglQuality(mode);
                        WriteD3DQuality(mode);
                        WriteAaSwitches(mode, mode);
                    };
                    setMode(previous);
                    fake::Snapshot before = fake::TakeSnapshot();
                    // The journal keeps growing through the first setMode, so its length here
                    // marks where the calls of the second one begin.
                    size_t journalStart = fake::RegJournal().size();
                    setMode(row.mode);

                    DWORD type = WrittenType(os);
                    for (int instance : instances) {
                        std::string d3dKey = D3DKey(os, instance), oglKey = OglKey(os, instance);
                        EXPECT_EQ(fake::GetValue(d3dKey, names.d3dSwitch),
                                  (fake::Value{type, Bytes(driver_facts::D3DSwitchFor(
                                                         generation, row.mode != 0))}));
                        EXPECT_EQ(fake::GetValue(d3dKey, names.d3dEnable),
                                  (fake::Value{type, Bytes(driver_facts::D3DEnableFor(
                                                         generation, row.mode != 0))}));
                        EXPECT_EQ(fake::GetValue(d3dKey, names.d3dQuality),
                                  (fake::Value{type, Bytes(row.d3dQuality)}));
                        EXPECT_EQ(fake::GetValue(oglKey, names.oglMode),
                                  (fake::Value{type, Bytes(row.oglMode)}));
                        EXPECT_EQ(fake::GetDword(oglKey, names.oglSwitch), 1u);
                        EXPECT_EQ(fake::GetDword(oglKey, names.oglQuality), 2u);
                    }
                    // Only the four values change.
                    std::set<std::string> changed = Changed(before, fake::TakeSnapshot());
                    // Changes need only be among the allowed entries and not all of them: setting
                    // the mode that is already set changes nothing, and two modes that are both on
                    // share the same switch numbers.
                    for (const std::string& entry : changed) {
                        bool allowed = false;
                        for (int instance : instances)
                            for (const std::string& name :
                                 {names.d3dSwitch, names.d3dEnable, names.d3dQuality})
                                allowed |= entry == SnapshotEntry(D3DKey(os, instance), name);
                        for (int instance : instances)
                            allowed |= entry == SnapshotEntry(OglKey(os, instance), names.oglMode);
                        EXPECT_TRUE(allowed) << entry;
                    }
                    // The order of the writes into one key (NT, or instance 0 on Win9x).
                    std::vector<std::string> written;
                    for (size_t i = journalStart; i < fake::RegJournal().size(); i++) {
                        const fake::RegCall& call = fake::RegJournal()[i];
                        if (call.function == "RegSetValueExA" &&
                            (call.path == D3DKey(os, 0) || call.path == OglKey(os, 0)))
                            written.push_back(call.name);
                    }
                    // Three writes come from WriteOglQuality, three from WriteD3DQuality and two
                    // from WriteAaSwitches, eight in all. The switches come before the quality in
                    // each of the first two groups.
                    EXPECT_EQ(written, (std::vector<std::string>{
                                           names.d3dSwitch, names.d3dEnable, names.oglMode,
                                           names.d3dSwitch, names.d3dEnable, names.d3dQuality,
                                           names.d3dSwitch, names.d3dEnable}));
                    EXPECT_EQ(ShownState.d3d, row.mode ? 4 : 0);
                    EXPECT_EQ(ShownState.ogl, row.mode ? 1 : 0);

                    // Read back as the callers do: the Direct3D quality counts only when on.
                    LONG d3d = -1, ogl = -1, d3dQuality = -1, oglQuality = -1;
                    // The -1 put in beforehand is not a result expected for any mode, so a reader
                    // that left its argument unset would be noticed.
                    ReadAaSwitches(d3d, ogl);
                    ReadD3DQuality(d3dQuality);
                    ReadOglQuality(oglQuality);
                    // For mode 0 the Direct3D switch is off, so the quality read is disregarded
                    // and counts as 0. The OpenGL mode has no such condition and must read back
                    // directly.
                    EXPECT_EQ(d3d != 0 ? d3dQuality : 0, row.mode);
                    EXPECT_EQ(oglQuality, row.mode);
                    EXPECT_EQ(d3d, row.mode ? 1 : 0);
                    ExpectKeysTidy();
                }
            }
        }
    }
}

// Generation 12: the examples of a Direct3D quality of 0 and an OpenGL quality of 2.
TEST_F(WriteState, Gen12QualityExamples) {
    UsePlatform(Win9x, 12);
    WriteD3DQuality(0);
    EXPECT_EQ(fake::GetDword(D3DPath(0), driver_facts::Win9xNames.d3dSwitch),
              driver_facts::D3DSwitchFor(12, false));
    EXPECT_EQ(fake::GetDword(D3DPath(0), driver_facts::Win9xNames.d3dEnable),
              driver_facts::D3DEnableFor(12, false));
    EXPECT_EQ(fake::GetDword(D3DPath(0), driver_facts::Win9xNames.d3dQuality),
              driver_facts::ModeRows[0].d3dQuality);
    // Set up anew, so that the switches found below were written by WriteOglQuality and are not
    // left from the Direct3D half of the example.
    UsePlatform(Win9x, 12);
    WriteOglQuality(2);
    EXPECT_EQ(fake::GetDword(D3DPath(0), driver_facts::Win9xNames.d3dSwitch),
              driver_facts::D3DSwitchFor(12, true));
    EXPECT_EQ(fake::GetDword(OglPath(0), driver_facts::Win9xNames.oglMode),
              driver_facts::ModeRows[2].oglMode);
    // The OpenGL mode turns on the Direct3D switch but writes no OpenGL switch, as is the rule
    // from generation 12 on.
    EXPECT_FALSE(fake::GetValue(OglPath(0), driver_facts::Win9xNames.oglSwitch));
}
} // namespace
