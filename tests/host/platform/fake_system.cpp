// System information, driver file versions and the heap.
#include "fake_internal.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace fake {
namespace {
// Answers the system calls from variables that detail::ResetSystem puts into a known start state
// and the Set functions change. A version lookup runs through several of the functions:
// LoadLibraryA gives a handle, GetProcAddress hands out the three version functions,
// GetFileVersionInfoA fills the caller's block and VerQueryValueA points into it. Heap blocks and
// library loads are tracked, so that leaks can be counted and a wrong release aborts. ResetSystem
// has to run before the first use, as there is no command line until then.
OSVERSIONINFOA version;
std::string systemDirectory;
std::string moduleFileName;
// Three states: no entry is a missing file, an empty optional is a file without version
// information, and a number is its version.
std::map<std::string, std::optional<DWORD>> files; // lower-case path -> dwFileVersionLS
std::set<void*> heapBlocks;
int loadedLibraries;
std::optional<UINT> rootBlockLength; // what VerQueryValueA reports; nullopt: the true size
bool rootBlockNull;
// Made-up handles, only ever compared here and never read through.
HMODULE const VersionLibrary = (HMODULE)0x7E55;
HMODULE const User32Module = (HMODULE)0x7E32;
HMODULE const ProgramModule = (HMODULE)0x400000;
std::unique_ptr<char[]> commandLine;
std::optional<WORD> startupShowCommand;
std::vector<UINT> exitCodes;

// Written by GetFileVersionInfoA at the start of a block and checked by VerQueryValueA, which so
// refuses a block that was never filled.
const char BlockMarker[8] = {'F', 'A', 'K', 'E', 'V', 'E', 'R', 0};
// The fixed info does not start at the block's first byte, so a caller has to use the pointer
// VerQueryValueA returns.
const size_t FixedInfoOffset = 40;
// 40 + 52 = 92 bytes, the least GetFileVersionInfoA accepts.
const DWORD VersionInfoSize = FixedInfoOffset + sizeof(VS_FIXEDFILEINFO);
} // namespace

void detail::ResetSystem() {
    // Clears the build number and service pack text as well; version 5.1 on the NT platform is
    // Windows XP.
    std::memset(&version, 0, sizeof(version));
    version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    version.dwMajorVersion = 5;
    version.dwMinorVersion = 1;
    systemDirectory = StartSystemDirectory;
    moduleFileName = "C:\\Velkari\\Velkari.exe";
    files.clear();
    // Frees what the last case left allocated, so a block must not be used after a reset.
    for (void* block : heapBlocks)
        std::free(block);
    heapBlocks.clear();
    loadedLibraries = 0;
    rootBlockLength.reset();
    rootBlockNull = false;
    SetCommandLine("\"C:\\Velkari\\Velkari.exe\"");
    startupShowCommand.reset();
    exitCodes.clear();
}

// Frees the previous text, so a pointer GetCommandLineA gave out earlier is dead after this call.
void SetCommandLine(const std::string& line) {
    // Exactly the text and its terminator, so that a read past them is caught.
    commandLine.reset(new char[line.size() + 1]);
    std::memcpy(commandLine.get(), line.c_str(), line.size() + 1);
}

void SetStartupShowCommand(std::optional<WORD> showCommand) {
    startupShowCommand = showCommand;
}

HMODULE ProcessModule() {
    return ProgramModule;
}

const std::vector<UINT>& ExitProcessCalls() {
    return exitCodes;
}

void SetVersion(DWORD platformId, DWORD major, DWORD minor, DWORD build) {
    version.dwPlatformId = platformId;
    version.dwMajorVersion = major;
    version.dwMinorVersion = minor;
    version.dwBuildNumber = build;
}

void SetSystemDirectory(const std::string& directory) {
    systemDirectory = directory;
}

void SetModuleFileName(const std::string& path) {
    moduleFileName = path;
}

void SetFileVersion(const std::string& path, std::optional<DWORD> fileVersionLS) {
    files[detail::Lower(path)] = fileVersionLS;
}

// The two settings are independent: a null pointer can come with the true length, and a wrong
// length with a good pointer.
void SetRootBlockAnswer(std::optional<UINT> length, bool nullPointer) {
    rootBlockLength = length;
    rootBlockNull = nullPointer;
}

int OpenHeapBlocks() {
    return (int)heapBlocks.size();
}

int LoadedLibraryCount() {
    return loadedLibraries;
}
} // namespace fake

using namespace fake;

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    LONG error;
    if (detail::ShouldFail("GetVersionExA", &error)) {
        SetLastError(error);
        return FALSE;
    }
    // The size must match exactly, so the larger OSVERSIONINFOEXA is refused as well.
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *info = version;
    // The copy above brought in the stored size field, which ResetSystem left at 0.
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return TRUE;
}

// size counts the terminator, the result on success does not. With a directory of 10 characters, a
// size of 10 returns 11 and copies nothing, while 11 returns 10. A caller tells the cases apart by
// comparing the result with size.
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) {
    LONG error;
    if (detail::ShouldFail("GetSystemDirectoryA", &error)) {
        SetLastError(error);
        return 0;
    }
    UINT length = (UINT)systemDirectory.size();
    if (length + 1 > size)
        return length + 1; // the size needed, nothing copied
    std::memcpy(buffer, systemDirectory.c_str(), length + 1);
    return length;
}

DWORD WINAPI GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    LONG error;
    if (detail::ShouldFail("GetModuleFileNameA", &error)) {
        SetLastError(error);
        return 0;
    }
    DWORD length = (DWORD)moduleFileName.size();
    if (size == 0)
        return 0;
    // With a path of 22 characters and a size of 10, the buffer gets 9 characters and a zero, and
    // the result is 10. A result equal to size is thus the sign of a cut path.
    if (length + 1 > size) {
        // Cut short to the buffer and terminated, as current Windows does.
        std::memcpy(buffer, moduleFileName.c_str(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, moduleFileName.c_str(), length + 1);
    return length;
}

HANDLE WINAPI GetProcessHeap() {
    return (HANDLE)0x4EA9;
}

LPVOID WINAPI HeapAlloc(HANDLE, DWORD, SIZE_T bytes) {
    LONG error;
    // The error number is dropped: HeapAlloc reports failure by null alone.
    if (detail::ShouldFail("HeapAlloc", &error))
        return nullptr;
    // malloc may return null for 0 bytes, which would look like a failed allocation.
    void* block = std::malloc(bytes ? bytes : 1);
    heapBlocks.insert(block);
    return block;
}

BOOL WINAPI HeapFree(HANDLE, DWORD, LPVOID block) {
    if (block == nullptr)
        return TRUE;
    if (heapBlocks.erase(block) == 0)
        std::abort(); // freeing what was not allocated here: a fault worth a crash
    std::free(block);
    return TRUE;
}

namespace {
// The pointer leads into the map and may point to an empty optional, so callers check both. It
// holds until files is cleared.
const std::optional<DWORD>* FindFile(LPCSTR fileName) {
    if (fileName == nullptr)
        return nullptr;
    auto it = files.find(detail::Lower(fileName));
    return it == files.end() ? nullptr : &it->second;
}
} // namespace

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
    if (handle)
        *handle = 0;
    LONG error;
    if (detail::ShouldFail("GetFileVersionInfoSizeA", &error)) {
        SetLastError(error);
        return 0;
    }
    const std::optional<DWORD>* file = FindFile(fileName);
    if (file == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // The file exists but carries no version information, which gets an error of its own.
    if (!file->has_value()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return VersionInfoSize;
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
    LONG error;
    if (detail::ShouldFail("GetFileVersionInfoA", &error)) {
        SetLastError(error);
        return FALSE;
    }
    const std::optional<DWORD>* file = FindFile(fileName);
    if (file == nullptr || !file->has_value() || data == nullptr || size < VersionInfoSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Clears all the caller's bytes, also those beyond the 92 in use.
    std::memset(data, 0, size);
    std::memcpy(data, BlockMarker, sizeof(BlockMarker));
    VS_FIXEDFILEINFO info = {};
    info.dwSignature = 0xFEEF04BD;
    info.dwStrucVersion = 0x00010000;
    info.dwFileVersionMS = 0x00040000;
    // The first star follows the pointer, the second opens the optional; the check above made sure
    // of both.
    info.dwFileVersionLS = **file;
    std::memcpy((char*)data + FixedInfoOffset, &info, sizeof(info));
    return TRUE;
}

// The result points into the caller's own block, so it lives only as long as that block. A
// non-null block must have at least the marker's 8 bytes to compare. Only the root block is
// answered.
BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    LONG error;
    if (detail::ShouldFail("VerQueryValueA", &error))
        return FALSE;
    if (block == nullptr || subBlock == nullptr || buffer == nullptr ||
        std::memcmp(block, BlockMarker, sizeof(BlockMarker)) != 0)
        return FALSE;
    if (std::strcmp(subBlock, "\\") != 0)
        return FALSE;
    *buffer = rootBlockNull ? nullptr : (char*)block + FixedInfoOffset;
    if (length)
        *length = rootBlockLength.value_or((UINT)sizeof(VS_FIXEDFILEINFO));
    return TRUE;
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    LONG error;
    if (detail::ShouldFail("LoadLibraryA", &error)) {
        SetLastError(error);
        return nullptr;
    }
    std::string directory = systemDirectory;
    if (directory.empty() || directory.back() != '\\')
        directory += '\\';
    // Only the full path in the system directory loads, in upper or lower case. The bare name
    // version.dll is refused, so a caller that leaves the search to the loader fails.
    if (fileName == nullptr ||
        detail::Lower(fileName) != detail::Lower(directory + "version.dll")) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // FreeLibrary takes this down again; GetProcAddress answers for the library only while it is
    // above 0.
    loadedLibraries++;
    return VersionLibrary;
}

// Adds no reference, so there is nothing for FreeLibrary to undo. The name needs its extension:
// user32 alone is not found.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    LONG error;
    if (detail::ShouldFail("GetModuleHandleA", &error)) {
        SetLastError(error);
        return nullptr;
    }
    if (moduleName == nullptr)
        return ProgramModule;
    if (detail::Lower(moduleName) != "user32.dll") {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return User32Module;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    LONG error;
    if (detail::ShouldFail("GetProcAddress", &error)) {
        SetLastError(error);
        return nullptr;
    }
    const struct {
        const char* name;
        FARPROC function;
    } exports[] = {
        {"GetFileVersionInfoSizeA", (FARPROC)(void (*)(void))GetFileVersionInfoSizeA},
        {"GetFileVersionInfoA", (FARPROC)(void (*)(void))GetFileVersionInfoA},
        {"VerQueryValueA", (FARPROC)(void (*)(void))VerQueryValueA},
    };
    if (module == VersionLibrary && loadedLibraries > 0 && name != nullptr)
        for (const auto& entry : exports)
            if (std::strcmp(entry.name, name) == 0)
                return entry.function;
    // A function switched off by SetMessageFilters comes back null and ends in
    // ERROR_PROC_NOT_FOUND below.
    if (module == User32Module && name != nullptr)
        if (FARPROC function = detail::User32Function(name))
            return function;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    if (module != VersionLibrary || loadedLibraries == 0)
        std::abort(); // freeing what was not loaded here: a fault worth a crash
    loadedLibraries--;
    return TRUE;
}

void WINAPI GetStartupInfoA(LPSTARTUPINFOA info) {
    // Every field filled, as the platform fills them: what the caller left there counts for
    // nothing.
    std::memset(info, 0, sizeof(*info));
    info->cb = sizeof(*info);
    if (startupShowCommand) {
        info->dwFlags = STARTF_USESHOWWINDOW;
        info->wShowWindow = *startupShowCommand;
    } else {
        // Without the flag the field means nothing: a number a program must not pass on.
        info->wShowWindow = 0x5EED;
    }
}

LPSTR WINAPI GetCommandLineA() {
    return commandLine.get();
}

// Returns to its caller, unlike the platform's, so the code after the call still runs in a test.
void WINAPI ExitProcess(UINT exitCode) {
    exitCodes.push_back(exitCode);
}
