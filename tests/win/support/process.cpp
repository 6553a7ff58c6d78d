/*
 * Starts, watches and ends one child process per Process object, with path lookup and polling
 * beside it. Start keeps the process handle and id; WaitForExit and IsRunning query that handle
 * without closing it. End, which the destructor and each new Start also call, terminates what
 * still runs and clears both. A requested Windows version is set under the bare file name before
 * the launch.
 */
#include "support/support.h"
#include "simdriver.h"

#include <vector>

namespace support {

std::string ExeDirectory() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    // A truncated path returns the full buffer size, so that length counts as failure too.
    if (length == 0 || length >= sizeof(path))
        return std::string();
    std::string directory(path, length);
    size_t slash = directory.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : directory.substr(0, slash + 1);
}

std::string BesideTests(const std::string& fileName) {
    return ExeDirectory() + fileName;
}

Process::~Process() {
    End();
}

bool Process::Start(const std::string& path, const std::string& windowsVersion,
                    const std::string& arguments) {
    End();
    if (!windowsVersion.empty()) {
        size_t slash = path.find_last_of("\\/");
        std::string exeName = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!simdriver::SetAppVersion(exeName, windowsVersion))
            return false;
    }
    std::string commandLine = "\"" + path + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    // CreateProcessA may write to the command line, so it gets a mutable, null-terminated copy.
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return false;
    CloseHandle(started.hThread);
    // The open handle keeps the id from being reused until End closes it.
    handle_ = started.hProcess;
    id_ = started.dwProcessId;
    return true;
}

bool Process::StartVelkari(const std::string& windowsVersion) {
    return Start(BesideTests("Velkari.exe"), windowsVersion);
}

bool Process::WaitForExit(DWORD* exitCode, DWORD timeoutMs) {
    if (handle_ == nullptr || WaitForSingleObject(handle_, timeoutMs) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    if (!GetExitCodeProcess(handle_, &code))
        return false;
    if (exitCode != nullptr)
        *exitCode = code;
    return true;
}

bool Process::IsRunning() const {
    return handle_ != nullptr && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

void Process::End() {
    if (handle_ == nullptr)
        return;
    if (IsRunning()) {
        TerminateProcess(handle_, 1);
        // TerminateProcess can return before the process is gone, hence the bounded wait.
        WaitForSingleObject(handle_, DefaultTimeoutMs);
    }
    CloseHandle(handle_);
    handle_ = nullptr;
    id_ = 0;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        // Unsigned subtraction stays right when the tick count wraps. The condition is tested
        // first, so a zero timeout still tests it once.
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(20);
    }
}

} // namespace support
