#include "common/autostart.h"
#include "common/registry.h"
#include "common/text.h"

static const char RunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
static const char RunValueName[] = "Velkari";
const DWORD ModulePathSize = 1024;

bool IsAutostartEnabled() {
    HKEY key;
    if (!OpenMachineKey(RunKeyPath, key))
        return false;
    DWORD size = 0;
    bool enabled =
        RegQueryValueExA(key, RunValueName, NULL, NULL, NULL, &size) == ERROR_SUCCESS && size != 0;
    RegCloseKey(key);
    return enabled;
}

// The command line the Run value holds: the program's own path, quoted when it has a blank
// so that Windows cannot take a prefix of it ("C:\Program.exe") for the program.
static bool GetAutostartCommand(char* command, DWORD size) {
    char path[ModulePathSize];
    DWORD length = GetModuleFileNameA(NULL, path, ModulePathSize - 1);
    // A result that fills the space asked for may be a path cut short: refuse it.
    if (length == 0 || length >= ModulePathSize - 1)
        return false;
    path[length] = 0;
    if (FindCharacter(path, ' ') == NULL)
        return CopyText(command, size, path);
    return FormatText(command, size, "\"%s\"", path);
}

void SetAutostart(bool enable) {
    HKEY key;
    if (!OpenMachineKey(RunKeyPath, key))
        return;
    if (enable) {
        char command[ModulePathSize];
        if (GetAutostartCommand(command, sizeof(command)))
            RegSetValueExA(key, RunValueName, 0, REG_SZ, (const BYTE*)command,
                           (DWORD)TextLength(command) + 1);
    } else {
        RegDeleteValueA(key, RunValueName);
    }
    FlushAndCloseKey(key);
}
