// The bench's host under Wine: it plays the task bar's notification area and times tray
// programs side by side.
//
//   bench_host --key PATH [--key PATH...] --rounds N --clicks N
//              --program NAME EXE CLASS ICONS CLICK_MESSAGES DONE ARGUMENTS (once or more)
//
// Wine's shell delivers every Shell_NotifyIcon call to the top-level window of class
// "Shell_TrayWnd" as WM_COPYDATA, whose dwData is the NIM_ command; this host owns such a
// window (above the desktop's own) and so sees the moment each icon reaches the tray.
//
// Per round and program, in turns (the order alternates between rounds):
//   start-up: from just before CreateProcess to the arrival of the program's ICONS-th
//             NIM_ADD;
//   click:    from posting a click message with WM_LBUTTONDOWN to the program's window of
//             CLASS to its last write into the keys HKLM\PATH: with DONE "refresh", for a
//             program that refreshes its ICONS icons when it has written everything (NIM_MODIFY),
//             the last write seen before that; with DONE "write" the first. CLICK_MESSAGES
//             is a comma-separated list, used in turn (an icon's message follows its state).
// Prints one line per measurement and one "median" line per program and measure, in
// milliseconds. A first round warms the caches and is not counted.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <map>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

struct Program {
    std::string name, exe, className, arguments;
    int icons = 1;
    std::vector<UINT> clickMessages;
    bool refreshes = false; // shows the end of its writes with NIM_MODIFY
};

struct TrayEvent {
    LARGE_INTEGER time;
    DWORD command; // NIM_ADD, NIM_MODIFY, NIM_DELETE
    HWND window;   // the icon's owner, as the shell passes it
};

LARGE_INTEGER frequency;
CRITICAL_SECTION trayLock;
std::vector<TrayEvent> trayEvents;
HANDLE trayEvent; // set on every tray call
const DWORD TimeoutMs = 20000;

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    return (double)(to.QuadPart - from.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = (const COPYDATASTRUCT*)lParam;
        TrayEvent event = {Now(), (DWORD)data->dwData, (HWND)wParam};
        EnterCriticalSection(&trayLock);
        trayEvents.push_back(event);
        LeaveCriticalSection(&trayLock);
        SetEvent(trayEvent);
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI TrayThread(LPVOID ready) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TrayWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Shell_TrayWnd";
    RegisterClassA(&windowClass);
    // Top-most and created last, so that a search for the class finds this one first.
    CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 1, 1,
                    nullptr, nullptr, windowClass.hInstance, nullptr);
    SetEvent((HANDLE)ready);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

DWORD WindowProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// Waits until `count` tray calls of `command` from windows of `process` have arrived since
// event `from`; the time of the last, or false on time-out.
bool WaitForTrayCalls(DWORD process, DWORD command, int count, size_t from, LARGE_INTEGER* at) {
    DWORD start = GetTickCount();
    for (;;) {
        EnterCriticalSection(&trayLock);
        int seen = 0;
        for (size_t i = from; i < trayEvents.size(); i++) {
            if (trayEvents[i].command == command &&
                WindowProcess(trayEvents[i].window) == process && ++seen == count) {
                *at = trayEvents[i].time;
                break;
            }
        }
        LeaveCriticalSection(&trayLock);
        if (seen >= count)
            return true;
        DWORD waited = GetTickCount() - start;
        if (waited >= TimeoutMs)
            return false;
        WaitForSingleObject(trayEvent, TimeoutMs - waited);
    }
}

size_t TrayEventCount() {
    EnterCriticalSection(&trayLock);
    size_t count = trayEvents.size();
    LeaveCriticalSection(&trayLock);
    return count;
}

struct FindWindowOf {
    DWORD process;
    const char* className;
    HWND found;
};

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM param) {
    FindWindowOf* search = (FindWindowOf*)param;
    char className[128] = "";
    GetClassNameA(window, className, sizeof(className));
    if (WindowProcess(window) == search->process && strcmp(className, search->className) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// One click: the time until the program's last write into the key, or a negative number on
// failure. The host only re-arms the key's change notification between writes (reading the
// key would compete with the program for the registry), so a write that lands before the
// re-arm goes unseen: the figure can be short by the gap between two writes, never long.
double TimeClick(const Program& program, DWORD process, HWND window, const std::vector<HKEY>& keys,
                 UINT clickMessage) {
    std::vector<HANDLE> handles;
    for (HKEY key : keys) {
        handles.push_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
        RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, handles.back(), TRUE);
    }
    handles.push_back(trayEvent);
    const DWORD trayIndex = (DWORD)keys.size();
    size_t trayFrom = TrayEventCount();
    LARGE_INTEGER start = Now(), lastChange = {};
    bool anyChange = false;
    PostMessageA(window, clickMessage, 0, WM_LBUTTONDOWN);
    double result = -1;
    DWORD startTick = GetTickCount();
    for (;;) {
        DWORD waited = GetTickCount() - startTick;
        if (waited >= TimeoutMs)
            break;
        DWORD which = WaitForMultipleObjects((DWORD)handles.size(), handles.data(), FALSE,
                                             TimeoutMs - waited);
        LARGE_INTEGER at = Now();
        if (which < WAIT_OBJECT_0 + trayIndex) {
            lastChange = at;
            anyChange = true;
            if (!program.refreshes) {
                result = Milliseconds(start, lastChange);
                break;
            }
            RegNotifyChangeKeyValue(keys[which - WAIT_OBJECT_0], FALSE, REG_NOTIFY_CHANGE_LAST_SET,
                                    handles[which - WAIT_OBJECT_0], TRUE);
        } else if (which == WAIT_OBJECT_0 + trayIndex) {
            LARGE_INTEGER refreshed;
            if (!program.refreshes ||
                !WaitForTrayCalls(process, NIM_MODIFY, program.icons, trayFrom, &refreshed))
                continue;
            // Its icons show the end of the click: every write is done.
            for (DWORD i = 0; i < trayIndex; i++) {
                if (WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0) {
                    lastChange = at;
                    anyChange = true;
                }
            }
            if (anyChange)
                result = Milliseconds(start, lastChange);
            break;
        } else {
            break;
        }
    }
    for (DWORD i = 0; i < trayIndex; i++)
        CloseHandle(handles[i]);
    return result;
}

void EndProgram(const PROCESS_INFORMATION& started) {
    PostThreadMessageA(started.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(started.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(started.hProcess, 1);
        WaitForSingleObject(started.hProcess, 5000);
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

// One start of the program with its clicks; false when something did not happen in time.
bool RunOnce(const Program& program, const std::vector<HKEY>& keys, int clicks,
             std::vector<double>* startups, std::vector<double>* clickTimes) {
    std::string commandLine = "\"" + program.exe + "\"";
    if (!program.arguments.empty())
        commandLine += " " + program.arguments;
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    size_t trayFrom = TrayEventCount();
    LARGE_INTEGER start = Now();
    if (!CreateProcessA(program.exe.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
        fprintf(stderr, "bench_host: cannot start %s\n", program.exe.c_str());
        return false;
    }
    LARGE_INTEGER added;
    bool ok = WaitForTrayCalls(started.dwProcessId, NIM_ADD, program.icons, trayFrom, &added);
    if (!ok)
        fprintf(stderr, "bench_host: %s put no icon in the tray\n", program.name.c_str());
    else
        startups->push_back(Milliseconds(start, added));
    FindWindowOf search = {started.dwProcessId, program.className.c_str(), nullptr};
    EnumWindows(FindWindowOfProcess, (LPARAM)&search);
    for (int i = 0; ok && i < clicks; i++) {
        UINT message = program.clickMessages[i % program.clickMessages.size()];
        double time = search.found
                          ? TimeClick(program, started.dwProcessId, search.found, keys, message)
                          : -1;
        if (time < 0) {
            fprintf(stderr, "bench_host: %s wrote nothing after a click\n", program.name.c_str());
            ok = false;
        } else {
            clickTimes->push_back(time);
        }
    }
    EndProgram(started);
    return ok;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int Usage() {
    fprintf(stderr, "usage: bench_host --key PATH --rounds N --clicks N "
                    "--program NAME EXE CLASS ICONS CLICK_MESSAGES refresh|write ARGUMENTS ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> keyPaths;
    int rounds = 5, clicks = 3;
    std::vector<Program> programs;
    for (int i = 1; i < argc; i++) {
        std::string option = argv[i];
        if (option == "--key" && i + 1 < argc) {
            keyPaths.push_back(argv[++i]);
        } else if (option == "--rounds" && i + 1 < argc) {
            rounds = atoi(argv[++i]);
        } else if (option == "--clicks" && i + 1 < argc) {
            clicks = atoi(argv[++i]);
        } else if (option == "--program" && i + 7 < argc) {
            Program program;
            program.name = argv[++i];
            program.exe = argv[++i];
            program.className = argv[++i];
            program.icons = atoi(argv[++i]);
            for (char* next = argv[++i]; *next != 0;) {
                program.clickMessages.push_back((UINT)strtoul(next, &next, 0));
                if (*next == ',')
                    next++;
                else if (*next != 0)
                    return Usage();
            }
            if (program.clickMessages.empty())
                return Usage();
            program.refreshes = std::string(argv[++i]) == "refresh";
            program.arguments = argv[++i];
            programs.push_back(program);
        } else {
            return Usage();
        }
    }
    if (keyPaths.empty() || programs.empty() || rounds < 1)
        return Usage();

    QueryPerformanceFrequency(&frequency);
    InitializeCriticalSection(&trayLock);
    trayEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CreateThread(nullptr, 0, TrayThread, ready, 0, nullptr);
    WaitForSingleObject(ready, TimeoutMs);

    std::vector<HKEY> keys;
    for (const std::string& path : keyPaths) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) !=
            ERROR_SUCCESS) {
            fprintf(stderr, "bench_host: no key HKLM\\%s\n", path.c_str());
            return 1;
        }
        keys.push_back(key);
    }

    std::map<std::string, std::vector<double>> startups, clickTimes;
    bool ok = true;
    for (int round = 0; round <= rounds && ok; round++) {
        for (size_t turn = 0; turn < programs.size() && ok; turn++) {
            const Program& program = programs[(turn + round) % programs.size()];
            std::vector<double> roundStartups, roundClicks;
            ok = RunOnce(program, keys, clicks, &roundStartups, &roundClicks);
            if (round == 0)
                continue; // warming up
            for (double time : roundStartups) {
                printf("startup %s %.3f\n", program.name.c_str(), time);
                startups[program.name].push_back(time);
            }
            for (double time : roundClicks) {
                printf("click %s %.3f\n", program.name.c_str(), time);
                clickTimes[program.name].push_back(time);
            }
        }
    }
    for (const Program& program : programs) {
        printf("median startup %s %.3f %zu\n", program.name.c_str(), Median(startups[program.name]),
               startups[program.name].size());
        printf("median click %s %.3f %zu\n", program.name.c_str(), Median(clickTimes[program.name]),
               clickTimes[program.name].size());
    }
    for (HKEY key : keys)
        RegCloseKey(key);
    fflush(stdout);
    return ok ? 0 : 1;
}
