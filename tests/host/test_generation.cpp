// Driver generation from the driver file's version, against the stand-in's files and faults.
#include "common/state.h"
#include "driver/driver.h"
#include "driver_facts.h"
#include "fake.h"
#include "settings_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using driver_facts::DriverFileIn;
using settings_test::NtDriverPath;
// The generation of the largest releases, and of a version that cannot be read.
const LONG Newest = driver_facts::NewestGeneration;
const LONG Unreadable = driver_facts::UnreadableGeneration;

class Generation : public testing::Test {
  protected:
    void SetUp() override {
        fake::Reset();
        OsFamily = Nt5;
        fake::SetSystemDirectory(fake::StartSystemDirectory);
    }
    void TearDown() override {
        EXPECT_EQ(fake::OpenHeapBlocks(), 0) << "the version block was not freed";
        EXPECT_TRUE(fake::RegJournal().empty()) << "generation detection needs no registry";
    }
};

// The generation table, release by release: the fourth version number divided by 100 gives
// the release, which the table maps. Every release is mapped as its row says; the driver
// file's version gives the same at both ends of each row's range, whatever the third number
// (the high word).
TEST_F(Generation, EveryReleaseFollowsTheTable) {
    DWORD next = 0;
    for (const driver_facts::ReleaseRange& row : driver_facts::ReleaseRanges) {
        ASSERT_EQ(row.firstRelease, next) << "the rows leave a gap";
        next = row.lastRelease + 1;
        for (DWORD release = row.firstRelease; release <= row.lastRelease; release++)
            EXPECT_EQ(MapDriverRelease(release), row.generation) << "release " << release;
        for (DWORD release : {row.firstRelease, row.lastRelease}) {
            for (DWORD fourth : {release * 100, std::min(release * 100 + 99, 65535u)}) {
                for (DWORD high : {0x0000u, 0x000Au, 0xFFFFu}) {
                    fake::SetFileVersion(NtDriverPath, (high << 16) | fourth);
                    EXPECT_EQ(DetectDriverGeneration(), row.generation)
                        << "fourth number " << fourth << ", third " << high;
                    EXPECT_EQ(fake::OpenHeapBlocks(), 0);
                }
            }
        }
    }
}

// The mapping takes any unsigned release: past the largest a file can give (655) it stays
// the newest, up to the largest number of its type, which a signed reading would take for
// negative.
TEST_F(Generation, ReleasesAtTheExtremesOfTheirType) {
    for (DWORD release :
         {656u, 0xFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x80000005u, 0xFFFFFFFBu, 0xFFFFFFFFu})
        EXPECT_EQ(MapDriverRelease(release), Newest) << release;
}

// The whole file version number at the extremes of its type: only its low word counts, so a
// high word with its sign bit set changes nothing.
TEST_F(Generation, FileVersionsAtTheExtremesOfTheirType) {
    const struct {
        DWORD fileVersionLS;
        LONG generation;
    } cases[] = {
        {0x00000000, 0},      {0x00000001, 0},      {0x7FFFFFFF, Newest}, {0x80000000, 0},
        {0xFFFFFFFF, Newest}, {0x8000FFFF, Newest}, {0xFFFF0000, 0},      {0x0001FFFF, Newest},
        {0xFFFF01F3, 4},      {0xFFFF01F4, 5},      {0x800003E7, 6},      {0x800003E8, 12},
        {0x7FFF08FB, 21},     {0x7FFF08FC, 23},     {0x00010000, 0},      {0xFFFE0258, 6},
    };
    for (const auto& c : cases) {
        fake::SetFileVersion(NtDriverPath, c.fileVersionLS);
        EXPECT_EQ(DetectDriverGeneration(), c.generation) << std::hex << c.fileVersionLS;
    }
}

TEST_F(Generation, DriverFileNameFollowsThePlatformFamily) {
    const struct {
        int family;
        const char* directory;
        std::string file;
    } cases[] = {
        {Win9x, "C:\\WINDOWS\\SYSTEM", DriverFileIn("C:\\WINDOWS\\SYSTEM", Win9x)},
        {Nt4, "C:\\WINNT\\system32", DriverFileIn("C:\\WINNT\\system32", Nt4)},
        {Nt5, "C:\\WINDOWS\\system32", DriverFileIn("C:\\WINDOWS\\system32", Nt5)},
        {Nt5, "C:\\", std::string("C:\\") + driver_facts::NtDriverFile}, // no second backslash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fake::Reset();
        OsFamily = c.family;
        fake::SetSystemDirectory(c.directory);
        // Only the right file has the supported version; the other paths give generation 4.
        fake::SetFileVersion(std::string(c.directory) + "\\\\" + driver_facts::NtDriverFile, 400);
        fake::SetFileVersion(DriverFileIn(c.directory, Win9x), 400);
        fake::SetFileVersion(DriverFileIn(c.directory, Nt5), 400);
        fake::SetFileVersion(c.file, 600);
        EXPECT_EQ(DetectDriverGeneration(), 6);
    }
}

TEST_F(Generation, UnreadableVersionGivesTwelve) {
    const std::string file = NtDriverPath;
    const char* const faults[] = {"GetSystemDirectoryA", "GetFileVersionInfoSizeA", "HeapAlloc",
                                  "GetFileVersionInfoA", "VerQueryValueA"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        fake::Reset();
        OsFamily = Nt5;
        fake::SetFileVersion(file, 300); // generation 3, unless the version cannot be read
        fake::FailCall(fault, ERROR_ACCESS_DENIED);
        EXPECT_EQ(DetectDriverGeneration(), Unreadable);
        EXPECT_EQ(fake::OpenHeapBlocks(), 0);
    }
    fake::Reset();
    OsFamily = Nt5;
    EXPECT_EQ(DetectDriverGeneration(), Unreadable) << "no driver file";
    fake::SetFileVersion(file, std::nullopt);
    EXPECT_EQ(DetectDriverGeneration(), Unreadable) << "no version resource";
}

// A root block shorter than VS_FIXEDFILEINFO, or none, holds no version to read.
TEST_F(Generation, RootBlockShorterThanTheFixedInfoIsUnreadable) {
    const UINT whole = sizeof(VS_FIXEDFILEINFO);
    const struct {
        std::optional<UINT> length;
        bool nullPointer;
        LONG generation;
    } cases[] = {{0, false, Unreadable},   {1, false, Unreadable}, {whole - 1, false, Unreadable},
                 {whole, false, 3},        {whole + 1, false, 3},  {0x7FFFFFFF, false, 3},
                 {0x80000000, false, 3},   {0xFFFFFFFF, false, 3}, {std::nullopt, true, Unreadable},
                 {whole, true, Unreadable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.length ? *c.length : whole) << (c.nullPointer ? ", null" : ""));
        fake::Reset();
        OsFamily = Nt5;
        fake::SetFileVersion(NtDriverPath, 300); // generation 3 when read
        fake::SetRootBlockAnswer(c.length, c.nullPointer);
        EXPECT_EQ(DetectDriverGeneration(), c.generation);
    }
}

// The path shares the 260-byte buffer with the directory: a directory that leaves no room for
// the file name makes the version unreadable rather than reading a path cut short.
TEST_F(Generation, SystemDirectoryTooLongForThePath) {
    const std::string fileName = std::string("\\") + driver_facts::NtDriverFile; // 13 characters
    const struct {
        size_t directoryLength;
        LONG generation;
    } cases[] = {{259 - 13, 6},
                 {259 - 12, Unreadable},
                 {259, Unreadable},
                 {260, Unreadable},
                 {400, Unreadable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directoryLength);
        fake::Reset();
        OsFamily = Nt5;
        std::string directory = "C:\\" + std::string(c.directoryLength - 3, 'd');
        fake::SetSystemDirectory(directory);
        fake::SetFileVersion(directory + fileName, 600);
        // What a path cut short to the buffer would name.
        std::string cut = (directory + fileName).substr(0, 259);
        if (cut != directory + fileName)
            fake::SetFileVersion(cut, 600);
        EXPECT_EQ(DetectDriverGeneration(), c.generation);
    }
}

} // namespace

namespace {

// The band is chosen by the generation alone: the mode band from 12 on, at the threshold and
// at the extremes of the type.
TEST(Band, ModeBandFromGenerationTwelveOn) {
    const LONG first = driver_facts::FirstModeGeneration;
    const struct {
        LONG generation;
        bool modeBand;
    } cases[] = {{INT32_MIN, false},
                 {-1, false},
                 {0, false},
                 {1, false},
                 {5, false},
                 {6, false},
                 {first - 1, false},
                 {first, true},
                 {first + 1, true},
                 {21, true},
                 {Newest, true},
                 {INT32_MAX, true},
                 {(LONG)0x80000000, false},
                 {(LONG)0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        DriverGeneration = c.generation;
        EXPECT_EQ(InModeBand(), c.modeBand) << c.generation;
    }
}

} // namespace
