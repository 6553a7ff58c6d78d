// The built Velkari.exe itself, started as a user would: its own entry point must reach
// WinMain and end the process with WinMain's result. Without a display driver the program
// refuses to run: an error box titled "Velkari", then exit code -1.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string BesideThisTest(const char* name) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof(path));
    std::string result(path, length);
    return result.substr(0, result.find_last_of("\\/") + 1) + name;
}

struct Found {
    HWND window;
};

BOOL CALLBACK FindMessageBox(HWND window, LPARAM param) {
    char className[64] = "";
    GetClassNameA(window, className, sizeof(className));
    // Only once shown: its caption is set while it initialises.
    if (std::string(className) != "#32770" || !IsWindowVisible(window))
        return TRUE;
    reinterpret_cast<Found*>(param)->window = window;
    return FALSE;
}

// Bounded poll for a dialog window of the given thread.
HWND WaitForMessageBox(DWORD threadId, HANDLE process) {
    for (int i = 0; i < 400; i++) {
        Found found = {NULL};
        EnumThreadWindows(threadId, FindMessageBox, reinterpret_cast<LPARAM>(&found));
        if (found.window != NULL)
            return found.window;
        if (WaitForSingleObject(process, 25) == WAIT_OBJECT_0)
            return NULL;
    }
    return NULL;
}

TEST(ExeStart, WithoutADriverShowsTheErrorBoxAndExitsWithMinusOne) {
    std::string exe = BesideThisTest("Velkari.exe");
    // Arguments are ignored; giving some checks that the entry point copes with them.
    std::string commandLine = "\"" + exe + "\" /ignored argument";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL,
                               &startup, &child))
        << GetLastError();

    HWND box = WaitForMessageBox(child.dwThreadId, child.hProcess);
    EXPECT_NE(box, (HWND)NULL) << "no error box appeared";
    if (box != NULL) {
        char title[64] = "";
        GetWindowTextA(box, title, sizeof(title));
        EXPECT_STREQ(title, "Velkari");
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }

    DWORD waited = WaitForSingleObject(child.hProcess, 10000);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    EXPECT_EQ(waited, (DWORD)WAIT_OBJECT_0) << "the program did not end";
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    EXPECT_EQ(exitCode, (DWORD)-1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

} // namespace
