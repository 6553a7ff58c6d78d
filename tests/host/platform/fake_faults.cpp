#include "fake_internal.h"

#include <algorithm>

namespace fake {
namespace {
struct Fault {
    std::string function;
    LONG error;
    int nth;
};
std::vector<Fault> faults;
std::map<std::string, int> callsByFunction;
int platformCalls = 0;
std::vector<std::string> platformCallNames;
int failingPlatformCall = 0;
LONG failingPlatformError = 0;
DWORD lastError = 0;
std::function<void(const std::string&)> platformCallHook;
} // namespace

void OnPlatformCall(std::function<void(const std::string& function)> hook) {
    platformCallHook = std::move(hook);
}

void FailCall(const std::string& function, LONG error, int nth) {
    faults.push_back({function, error, nth});
}

// Counts from the last reset, not from here: after five calls, nth 3 never fires. A second call
// replaces the first, while FailCall's faults add up.
void FailNthPlatformCall(int nth, LONG error) {
    failingPlatformCall = nth;
    failingPlatformError = error;
}

int PlatformCallCount() {
    return platformCalls;
}

const std::vector<std::string>& PlatformCallNames() {
    return platformCallNames;
}

void Reset() {
    detail::ResetFaults();
    detail::ResetRegistry();
    detail::ResetSystem();
    detail::ResetUser();
}

namespace detail {
bool ShouldFail(const char* function, LONG* error) {
    // Runs before counting, so a hook that reads PlatformCallCount does not see the current call
    // yet.
    if (platformCallHook)
        platformCallHook(function);
    platformCalls++;
    platformCallNames.push_back(function);
    int nth = ++callsByFunction[function];
    if (failingPlatformCall != 0 && platformCalls == failingPlatformCall) {
        *error = failingPlatformError;
        return true;
    }
    // The earliest armed match wins; `error` stays untouched when none does.
    for (const Fault& fault : faults) {
        if (fault.function == function && (fault.nth == 0 || fault.nth == nth)) {
            *error = fault.error;
            return true;
        }
    }
    return false;
}

void ResetFaults() {
    faults.clear();
    callsByFunction.clear();
    platformCalls = 0;
    std::vector<std::string>().swap(platformCallNames); // frees it, for leak checks
    failingPlatformCall = 0;
    failingPlatformError = 0;
    lastError = 0;
    // A hook left set would run in the next test, perhaps with captured references to dead locals.
    platformCallHook = nullptr;
}

std::string Lower(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
    return lower;
}
} // namespace detail
} // namespace fake

DWORD GetLastError() {
    return fake::lastError;
}

void SetLastError(DWORD error) {
    fake::lastError = error;
}
