// The version library is loaded at run time from the system directory alone, and freed
// again; when it cannot be loaded or lacks a function the version counts as unreadable.
#include "common/state.h"
#include "driver/driver.h"
#include "driver_facts.h"
#include "fake.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string DriverFile =
    driver_facts::DriverFileIn(fake::StartSystemDirectory, driver_facts::Nt5);

class VersionLibrary : public testing::Test {
  protected:
    void SetUp() override {
        fake::Reset();
        OsFamily = Nt5;
        fake::SetFileVersion(DriverFile, 500); // generation 5, when the version is read
    }
    void TearDown() override {
        EXPECT_EQ(fake::LoadedLibraryCount(), 0) << "the version library was not freed";
        EXPECT_EQ(fake::OpenHeapBlocks(), 0);
    }
    int Calls(const std::string& function) {
        int count = 0;
        for (const std::string& name : fake::PlatformCallNames())
            count += name == function;
        return count;
    }
};

// The stand-in loads nothing but the system directory's version.dll by its full path, so a
// version read at all shows where the library came from.
TEST_F(VersionLibrary, LoadedFromTheSystemDirectoryAndFreed) {
    for (const char* directory : {fake::StartSystemDirectory, "C:\\"}) {
        SCOPED_TRACE(directory);
        fake::Reset();
        OsFamily = Nt5;
        fake::SetSystemDirectory(directory);
        std::string slash = directory[std::string(directory).size() - 1] == '\\' ? "" : "\\";
        fake::SetFileVersion(directory + slash + driver_facts::NtDriverFile, 500);
        EXPECT_EQ(DetectDriverGeneration(), 5);
        EXPECT_EQ(Calls("LoadLibraryA"), 1);
        EXPECT_EQ(fake::LoadedLibraryCount(), 0);
    }
}

TEST_F(VersionLibrary, NotLoadedOrAFunctionMissingGivesTwelve) {
    const struct {
        const char* function;
        int nth;
    } faults[] = {
        {"LoadLibraryA", 1},
        {"GetProcAddress", 1}, // GetFileVersionInfoSizeA
        {"GetProcAddress", 2}, // GetFileVersionInfoA
        {"GetProcAddress", 3}, // VerQueryValueA
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(std::string(fault.function) + " " + std::to_string(fault.nth));
        fake::Reset();
        OsFamily = Nt5;
        fake::SetFileVersion(DriverFile, 500);
        fake::FailCall(fault.function, ERROR_MOD_NOT_FOUND, fault.nth);
        EXPECT_EQ(DetectDriverGeneration(), 12);
        // Nothing is read through a library that is only partly there.
        EXPECT_EQ(Calls("GetFileVersionInfoSizeA"), 0);
        EXPECT_EQ(fake::LoadedLibraryCount(), 0);
    }
}

// Windows 95/98/Me: "version.dll" is a character longer than the driver file "nvcore.vxd", so in a
// system directory of 248 characters the driver file's path fits the 260-byte buffer and the
// library's does not. Nothing is loaded from elsewhere: the version counts as unreadable.
TEST_F(VersionLibrary, ALibraryPathThatDoesNotFitGivesTwelve) {
    for (size_t length : {247u, 248u}) {
        SCOPED_TRACE("system directory of " + std::to_string(length) + " characters");
        fake::Reset();
        OsFamily = Win9x;
        std::string directory = "C:\\" + std::string(length - 3, 'd');
        fake::SetSystemDirectory(directory);
        fake::SetFileVersion(driver_facts::DriverFileIn(directory, driver_facts::Win9x), 2300);
        EXPECT_EQ(DetectDriverGeneration(), length == 247 ? 23 : 12);
        EXPECT_EQ(Calls("LoadLibraryA"), length == 247 ? 1 : 0);
    }
}

} // namespace
