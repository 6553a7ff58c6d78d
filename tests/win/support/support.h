// Shared helpers of the Wine tests: starting Velkari.exe (or a probe) as the Windows version
// of choice, waiting with bounded polls for its windows, reading and dismissing its message
// boxes, its exit code, and small registry tools.
#pragma once
#include <windows.h>

#include "program_facts.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace support {

// How long a test waits for a state before giving up: generous, since a loaded machine may
// be slow to start a Wine process; a wait that succeeds returns as soon as the state shows.
const DWORD DefaultTimeoutMs = 60000;

// ---- Files beside the test program ----
// The directory of the running test program, ending in a backslash.
std::string ExeDirectory();
// A file in that directory: Velkari.exe, simdriver.exe and the probes are built there.
std::string BesideTests(const std::string& fileName);

// ---- Processes ----
// A started process; ends it (if still running) and closes its handles when destroyed.
class Process {
  public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Makes Wine report `windowsVersion` ("win98", "nt40", "win2k", "winxp", ...; empty for
    // no change) to programs of this file name, then starts `path` with `arguments`.
    bool Start(const std::string& path, const std::string& windowsVersion,
               const std::string& arguments = "");
    // Velkari.exe beside the tests.
    bool StartVelkari(const std::string& windowsVersion);

    // True once it has ended within the time, with its exit code (a -1 from WinMain reads
    // as (DWORD)-1, which a shell shows as 255).
    bool WaitForExit(DWORD* exitCode, DWORD timeoutMs = DefaultTimeoutMs);
    bool IsRunning() const;
    // Terminates it if still running and waits for the end.
    void End();

    HANDLE handle() const { return handle_; }
    DWORD id() const { return id_; }

  private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// ---- Waiting ----
// Polls `condition` until it holds or the time is up; true when it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = DefaultTimeoutMs);

// ---- Windows of a process ----
// A top-level window of the process with this class name (and this title unless nullptr),
// visible or not; nullptr when there is none.
HWND FindProcessWindow(DWORD processId, const char* className, const char* title = nullptr);
HWND WaitForWindow(DWORD processId, const char* className, const char* title = nullptr,
                   DWORD timeoutMs = DefaultTimeoutMs);
// The program's hidden window, by its class (program_facts::HiddenWindowClass).
HWND WaitForHiddenWindow(DWORD processId, DWORD timeoutMs = DefaultTimeoutMs);
// A message box (dialog class "#32770") of the process, once it is shown.
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs = DefaultTimeoutMs);
// True once the window is gone.
bool WaitForWindowGone(HWND window, DWORD timeoutMs = DefaultTimeoutMs);

std::string WindowText(HWND window);
std::string WindowClass(HWND window);

// What a user sees of a message box.
struct MessageBoxContents {
    std::string caption;
    std::string text;         // the static text control's text
    std::vector<int> buttons; // ids of the visible push buttons, in child order
    bool iconShown = false;   // the icon control is there and visible
};
bool ReadMessageBox(HWND box, MessageBoxContents* contents);
// Presses one of its buttons (IDOK by default) and waits until the box has closed.
bool DismissMessageBox(HWND box, int buttonId = IDOK, DWORD timeoutMs = DefaultTimeoutMs);

// ---- Registry ----
// A value as read back: its type and its data.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const RegistryValue& other) const {
        return type == other.type && data == other.data;
    }
};
void PrintTo(const RegistryValue& value, std::ostream* out);
// None when the key or the value is missing.
std::optional<RegistryValue> ReadValue(HKEY root, const std::string& path, const std::string& name);
// A number as the driver's values hold it: four bytes, least significant first.
std::vector<BYTE> FourBytes(DWORD number);
// The number four bytes of data hold; none for data of another size.
std::optional<DWORD> NumberOf(const RegistryValue& value);
bool ValueExists(HKEY root, const std::string& path, const std::string& name);
// Writing and deleting are the driver kit's (simdriver::SetValue, SetString, DeleteValue).

// The start-with-Windows entry the program owns.
using program_facts::RunKeyPath;
using program_facts::RunValueName;

} // namespace support
