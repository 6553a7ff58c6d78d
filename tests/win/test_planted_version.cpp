// A version.dll left beside the program (in a downloads folder, say) must not be the one it
// reads the driver's version through: it runs with administrator rights. A copy of the
// program is started beside a planted version.dll that reports no version information, with
// Wine told to prefer such a file as Windows' search order does. A generation-4 driver file
// must still be read as generation 4 and refused; read through the planted file the version
// would count as unreadable, which is generation 12, and the program would run.
#include "simdriver.h"
#include "program_facts.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names of their own, so that the overrides touch no other test's programs.
const char PlantedVelkari[] = "VelkariBesidePlant.exe";
const char PlantedProbe[] = "VersionProbeBesidePlant.exe";
using program_facts::WrongDriverText;

std::string AppDefaults(const std::string& exeName) {
    return "Software\\Wine\\AppDefaults\\" + exeName;
}

class PlantedVersion : public testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH];
        DWORD length = GetTempPathA(sizeof(temp), temp);
        ASSERT_TRUE(length > 0 && length < sizeof(temp));
        directory = std::string(temp) + "velkari-plant-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
        ASSERT_TRUE(Copy(support::BesideTests("planted\\version.dll"), "version.dll"));
        ASSERT_TRUE(Copy(support::BesideTests("Velkari.exe"), PlantedVelkari));
        ASSERT_TRUE(Copy(support::BesideTests("version_probe.exe"), PlantedProbe));
        for (const char* exe : {PlantedVelkari, PlantedProbe})
            ASSERT_TRUE(simdriver::SetString(HKEY_CURRENT_USER, AppDefaults(exe) + "\\DllOverrides",
                                             "version", "native,builtin"));
        // A refusal deletes the start-with-Windows entry: put back whatever was there.
        runValue =
            support::ReadValue(HKEY_LOCAL_MACHINE, support::RunKeyPath, support::RunValueName);
        simdriver::Layout layout;
        ASSERT_TRUE(simdriver::LayoutFor("winxp", 400, &layout)); // generation 4
        ASSERT_TRUE(simdriver::Install(layout));
    }
    void TearDown() override {
        process.End();
        EXPECT_TRUE(simdriver::Remove());
        if (runValue) {
            EXPECT_TRUE(simdriver::SetValue(HKEY_LOCAL_MACHINE, support::RunKeyPath,
                                            support::RunValueName, runValue->type,
                                            runValue->data.data(), (DWORD)runValue->data.size()));
        }
        for (const char* exe : {PlantedVelkari, PlantedProbe})
            EXPECT_TRUE(simdriver::DeleteTree(HKEY_CURRENT_USER, AppDefaults(exe)));
        for (const char* file : {"version.dll", PlantedVelkari, PlantedProbe})
            DeleteFileA(InDirectory(file).c_str());
        EXPECT_TRUE(RemoveDirectoryA(directory.c_str())) << "left behind: " << directory;
    }
    std::string InDirectory(const std::string& file) { return directory + "\\" + file; }
    bool Copy(const std::string& from, const std::string& to) {
        return CopyFileA(from.c_str(), InDirectory(to).c_str(), FALSE) != 0;
    }
    std::string directory;
    support::Process process;
    std::optional<support::RegistryValue> runValue;
};

TEST_F(PlantedVersion, DriverVersionIsReadFromTheSystemDirectory) {
    std::string driverFile = simdriver::DriverFilePath(simdriver::DriverKind::Nt);
    // The plant works: a program that imports version.dll reads nothing through it here.
    ASSERT_TRUE(process.Start(InDirectory(PlantedProbe), "winxp", "\"" + driverFile + "\""));
    DWORD probeExit = 0xDEAD;
    ASSERT_TRUE(process.WaitForExit(&probeExit));
    ASSERT_EQ(probeExit, 0u) << "the planted version.dll was not taken; the test shows nothing";

    ASSERT_TRUE(process.Start(InDirectory(PlantedVelkari), "winxp"));
    HWND box = support::WaitForMessageBox(process.id());
    ASSERT_NE(box, nullptr) << "no refusal: the driver's version was not read from its file";
    support::MessageBoxContents contents;
    ASSERT_TRUE(support::ReadMessageBox(box, &contents));
    EXPECT_EQ(contents.text, WrongDriverText);
    ASSERT_TRUE(support::DismissMessageBox(box));
    DWORD exitCode = 0;
    ASSERT_TRUE(process.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, (DWORD)-1);
}

} // namespace
