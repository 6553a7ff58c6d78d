// GoogleTest on the win32-thread mingw toolchain, whose libstdc++ lacks std::mutex and
// std::condition_variable: the few members gtest uses, over the Win32 primitives. Tests only.
#pragma once
#include <mutex>
#include <condition_variable>
#if !defined(_GLIBCXX_HAS_GTHREADS)
#include <windows.h>
namespace std {
class mutex {
  public:
    mutex() { InitializeCriticalSection(&section_); }
    ~mutex() { DeleteCriticalSection(&section_); }
    mutex(const mutex&) = delete;
    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }
    CRITICAL_SECTION section_;
};
class condition_variable {
  public:
    condition_variable() { InitializeConditionVariable(&cv_); }
    void notify_all() { WakeAllConditionVariable(&cv_); }
    template <class P> void wait(unique_lock<mutex>& lock, P ready) {
        while (!ready())
            SleepConditionVariableCS(&cv_, &lock.mutex()->section_, INFINITE);
    }
    CONDITION_VARIABLE cv_;
};
} // namespace std
#endif
