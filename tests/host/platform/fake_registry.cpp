// In-memory registry: case-insensitive names, value bytes stored exactly as given,
// and on ERROR_MORE_DATA the value's first bytes left in the buffer, which the platform leaves
// undefined.
#include "fake_internal.h"

#include <cstring>
#include <memory>
#include <set>

namespace fake {
namespace {
using detail::Lower;

// Serves the registry API from two in-memory trees of keys, one for HKEY_LOCAL_MACHINE and one for
// HKEY_CURRENT_USER. Test helpers such as AddKey and SetValue change the trees directly, while the
// Reg functions work through handles, which are turned back into a key on each use. Each Reg
// function fills a RegCall, asks detail::ShouldFail whether to fail, does its work and leaves
// through Record, so the journal holds the failed calls too. detail::ResetRegistry clears trees,
// handles, journal and denials, and has to run between cases that must not see each other's state.
struct NamedValue {
    // The spelling to report; the map key that leads here is the lower-case form.
    std::string name;
    Value value;
};

// A key owns its subkeys, so erasing one from its parent destroys the whole subtree below it. Both
// maps sort by lower-case name, and that order is what the enumeration functions index.
struct Key {
    std::string name;
    std::map<std::string, NamedValue> values;            // by lower-case name
    std::map<std::string, std::unique_ptr<Key>> subkeys; // by lower-case name: name order
};

// An open handle holds a path, not a Key pointer. A key removed while a handle to it is open is
// then just not found, where a stored pointer would dangle; if the key is made again, the handle
// works again.
struct Handle {
    HKEY root;
    std::vector<std::string> path; // lower-case components
};

Key machineRoot, userRoot;
std::map<uintptr_t, Handle> handles;
// Values go up by 4 and are not reused before a reset, so a closed handle stays unknown. They
// start far below the predefined roots, which lie at 0x80000000 and up.
uintptr_t nextHandle = 0x1000;
std::vector<RegCall> journal;
std::set<std::string> writeDenied; // "root|lower path"
// Successful RegCreateKeyExA calls; keys made by AddKey or SetValue are not counted.
int createdKeys = 0;

// Null for a root without a tree, HKEY_CLASSES_ROOT among them.
Key* RootKey(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE)
        return &machineRoot;
    if (root == HKEY_CURRENT_USER)
        return &userRoot;
    return nullptr;
}

// HKEY_CLASSES_ROOT counts as a root though it has no tree: Resolve refuses it, yet RegCloseKey
// accepts it.
bool IsRoot(HKEY key) {
    return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT;
}

std::string RootName(HKEY root) {
    return root == HKEY_LOCAL_MACHINE ? "HKLM" : root == HKEY_CURRENT_USER ? "HKCU" : "?";
}

// Splits "a\b\c" into components; false for a path the registry refuses.
bool Split(const char* path, std::vector<std::string>* parts) {
    // A null path names the key itself: no component is added and the call succeeds.
    if (path == nullptr)
        return true;
    if (path[0] == '\\')
        return false;
    std::string part;
    for (const char* p = path;; p++) {
        if (*p == '\\' || *p == 0) {
            if (!part.empty()) {
                // The registry limits a key name to 255 characters. The components before the long
                // one are already in parts by now, so parts means nothing after false.
                if (part.size() > 255)
                    return false;
                parts->push_back(part);
            }
            part.clear();
            if (*p == 0)
                break;
        } else {
            part += *p;
        }
    }
    return true;
}

// Spells a lower-case path the way its keys were created, for the journal. From the first missing
// key on, the lower-case parts are used as they are: with only Software present, software\foo
// becomes Software\foo.
std::string JoinOriginal(Key* root, const std::vector<std::string>& lowerParts) {
    std::string joined;
    Key* key = root;
    for (const std::string& part : lowerParts) {
        std::string name = part;
        if (key != nullptr) {
            auto it = key->subkeys.find(part);
            key = it == key->subkeys.end() ? nullptr : it->second.get();
            if (key != nullptr)
                name = key->name;
        }
        if (!joined.empty())
            joined += '\\';
        joined += name;
    }
    return joined;
}

// An empty path gives root itself; a null root or a missing component gives null.
Key* Find(Key* root, const std::vector<std::string>& lowerParts) {
    Key* key = root;
    for (const std::string& part : lowerParts) {
        if (key == nullptr)
            return nullptr;
        auto it = key->subkeys.find(part);
        key = it == key->subkeys.end() ? nullptr : it->second.get();
    }
    return key;
}

// Walks down from root and adds what is missing. A key that exists keeps the spelling it was first
// made with, since the name is set only on a new child. root must not be null.
Key* Create(Key* root, const std::vector<std::string>& originalParts) {
    Key* key = root;
    for (const std::string& part : originalParts) {
        // For an unknown name operator[] puts an empty pointer into the map, which the test below
        // then fills.
        std::unique_ptr<Key>& child = key->subkeys[Lower(part)];
        if (!child) {
            child = std::make_unique<Key>();
            child->name = part;
        }
        key = child.get();
    }
    return key;
}

std::vector<std::string> LowerParts(const std::vector<std::string>& parts) {
    std::vector<std::string> lower;
    for (const std::string& part : parts)
        lower.push_back(Lower(part));
    return lower;
}

std::vector<std::string> SplitOrDie(const std::string& path) {
    std::vector<std::string> parts;
    Split(path.c_str(), &parts);
    return parts;
}

// Resolves a handle (or root) into its root and lower-case path.
bool Resolve(HKEY key, Handle* out) {
    // Roots are checked first, as they are never in handles. For a root without a tree out is
    // written although the result is false, so callers must go by the result.
    if (IsRoot(key)) {
        out->root = key;
        out->path.clear();
        return RootKey(key) != nullptr;
    }
    auto it = handles.find((uintptr_t)key);
    if (it == handles.end())
        return false;
    *out = it->second;
    return true;
}

// Also fills resolved, which the Reg functions pass to PathOf. Null means either an unknown handle
// or one whose key has been removed since it was opened.
Key* KeyOf(HKEY key, Handle* resolved) {
    if (!Resolve(key, resolved))
        return nullptr;
    return Find(RootKey(resolved->root), resolved->path);
}

std::string PathOf(const Handle& handle) {
    return JoinOriginal(RootKey(handle.root), handle.path);
}

// The one place that adds to the journal, at the end of a call. It hands the result back so that
// an exit can journal and return in one statement.
LONG Record(RegCall call, LONG result) {
    call.result = result;
    journal.push_back(std::move(call));
    return result;
}

// A null name means the key's default value, which is stored under the empty name.
std::string ValueName(LPCSTR name) {
    return name == nullptr ? std::string() : std::string(name);
}
} // namespace

void detail::ResetRegistry() {
    machineRoot = Key();
    userRoot = Key();
    // Handles hold paths, so one left over would resolve again as soon as a later case made the
    // same key.
    handles.clear();
    nextHandle = 0x1000;
    std::vector<RegCall>().swap(journal); // frees it, for leak checks
    writeDenied.clear();
    createdKeys = 0;
}

void AddKey(const std::string& path, HKEY root) {
    Create(RootKey(root), SplitOrDie(path));
}

// Takes the whole subtree along. Handles open on it stay counted, but calls such as
// RegQueryValueExA then answer ERROR_INVALID_HANDLE. An empty path removes nothing, as a root has
// no parent to be erased from.
void RemoveKey(const std::string& path, HKEY root) {
    std::vector<std::string> parts = LowerParts(SplitOrDie(path));
    if (parts.empty())
        return;
    std::string last = parts.back();
    parts.pop_back();
    if (Key* parent = Find(RootKey(root), parts))
        parent->subkeys.erase(last);
}

bool KeyExists(const std::string& path, HKEY root) {
    return Find(RootKey(root), LowerParts(SplitOrDie(path))) != nullptr;
}

// Creates the missing keys on the way. Unlike RegSetValueExA, overwriting here also replaces the
// stored spelling of the name.
void SetValue(const std::string& path, const std::string& name, DWORD type,
              const std::vector<uint8_t>& data, HKEY root) {
    Key* key = Create(RootKey(root), SplitOrDie(path));
    key->values[Lower(name)] = {name, {type, data}};
}

// The type is free to choose, so a four-byte number can be stored under a type its reader does not
// expect.
void SetDword(const std::string& path, const std::string& name, DWORD number, DWORD type) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &number, 4);
    SetValue(path, name, type, bytes);
}

// Without the terminator "ab" is stored as two bytes instead of three. Registry strings on the
// platform need not end in a zero either, and readers have to cope with that.
void SetString(const std::string& path, const std::string& name, const std::string& text,
               bool withTerminator) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (withTerminator)
        bytes.push_back(0);
    SetValue(path, name, REG_SZ, bytes);
}

void RemoveValue(const std::string& path, const std::string& name, HKEY root) {
    if (Key* key = Find(RootKey(root), LowerParts(SplitOrDie(path))))
        key->values.erase(Lower(name));
}

// Returns a copy, which stays valid when the registry changes. An empty result covers both a
// missing key and a missing value.
std::optional<Value> GetValue(const std::string& path, const std::string& name, HKEY root) {
    Key* key = Find(RootKey(root), LowerParts(SplitOrDie(path)));
    if (key == nullptr)
        return std::nullopt;
    auto it = key->values.find(Lower(name));
    if (it == key->values.end())
        return std::nullopt;
    return it->second.value;
}

// Goes by size alone: a value of exactly four bytes is read as a number whatever its type.
std::optional<DWORD> GetDword(const std::string& path, const std::string& name) {
    std::optional<Value> value = GetValue(path, name);
    if (!value || value->data.size() != 4)
        return std::nullopt;
    DWORD number;
    std::memcpy(&number, value->data.data(), 4);
    return number;
}

namespace {
void SnapshotKey(const std::string& prefix, const Key& key, Snapshot* snapshot) {
    // operator[] enters the key even when it has no values, so an added empty key shows as a
    // difference between two snapshots.
    std::map<std::string, Value>& values = (*snapshot)[prefix];
    for (const auto& [lower, named] : key.values)
        values[lower] = named.value;
    for (const auto& [lower, child] : key.subkeys)
        SnapshotKey(prefix + "\\" + lower, *child, snapshot);
}
} // namespace

Snapshot TakeSnapshot() {
    Snapshot snapshot;
    SnapshotKey("hklm", machineRoot, &snapshot);
    SnapshotKey("hkcu", userRoot, &snapshot);
    return snapshot;
}

// Denies exactly this key, not its subkeys. The entry must have the form RegOpenKeyExA builds for
// its lookup, such as HKLM|software\foo, or it would never match. Handles that are already open
// are not affected.
void DenyWriteAccess(const std::string& path, HKEY root) {
    std::string joined;
    for (const std::string& part : LowerParts(SplitOrDie(path)))
        joined += (joined.empty() ? "" : "\\") + part;
    writeDenied.insert(RootName(root) + "|" + joined);
}

// Refers to the live journal, whose entries the next Reg call may move. RegCalls copies, for
// results that must last.
const std::vector<RegCall>& RegJournal() {
    return journal;
}

std::vector<RegCall> RegCalls(const std::string& function) {
    std::vector<RegCall> calls;
    for (const RegCall& call : journal)
        if (call.function == function)
            calls.push_back(call);
    return calls;
}

int OpenKeyCount() {
    return (int)handles.size();
}

int CreatedKeyCount() {
    return createdKeys;
}
} // namespace fake

using namespace fake;

// The handle does not remember its access rights, so a denial is decided once, here. The journaled
// path is the base key's path as created, followed by subKey as passed.
LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    RegCall call;
    call.function = "RegOpenKeyExA";
    call.access = access;
    Handle base;
    bool resolved = Resolve(key, &base);
    call.path = (resolved ? PathOf(base) : std::string("?"));
    if (subKey && *subKey)
        call.path += (call.path.empty() ? "" : "\\") + std::string(subKey);
    LONG error;
    // A failure asked for by the test is decided before the arguments are looked at, so it wins
    // over the errors below.
    if (detail::ShouldFail("RegOpenKeyExA", &error))
        return Record(call, error);
    if (result == nullptr)
        return Record(call, ERROR_INVALID_PARAMETER);
    if (!resolved)
        return Record(call, ERROR_INVALID_HANDLE);
    std::vector<std::string> parts;
    if (!Split(subKey, &parts))
        return Record(call, ERROR_FILE_NOT_FOUND);
    Handle opened = base;
    for (const std::string& part : LowerParts(parts))
        opened.path.push_back(part);
    // Existence comes before the denial: a denied path that has no key gives ERROR_FILE_NOT_FOUND.
    if (Find(RootKey(opened.root), opened.path) == nullptr)
        return Record(call, ERROR_FILE_NOT_FOUND);
    std::string joined;
    for (const std::string& part : opened.path)
        joined += (joined.empty() ? "" : "\\") + part;
    // Only requests that include a right to write are denied. KEY_READ has none of these bits,
    // while KEY_WRITE and KEY_ALL_ACCESS do.
    if ((access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK)) &&
        writeDenied.count(RootName(opened.root) + "|" + joined))
        return Record(call, ERROR_ACCESS_DENIED);
    uintptr_t handle = nextHandle;
    nextHandle += 4;
    handles[handle] = opened;
    *result = (HKEY)handle;
    return Record(call, ERROR_SUCCESS);
}

LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, void*,
                            PHKEY result, LPDWORD disposition) {
    RegCall call;
    call.function = "RegCreateKeyExA";
    // Journaled as passed, without the base key's path that RegOpenKeyExA puts in front.
    call.path = subKey ? subKey : "";
    LONG error;
    if (detail::ShouldFail("RegCreateKeyExA", &error))
        return Record(call, error);
    Handle base;
    std::vector<std::string> parts;
    if (!Resolve(key, &base) || !Split(subKey, &parts) || result == nullptr)
        return Record(call, ERROR_INVALID_PARAMETER);
    createdKeys++;
    Key* root = RootKey(base.root);
    Key* parent = Find(root, base.path);
    // Makes each missing level, not just the last one, in the caller's spelling.
    Create(parent, parts);
    Handle opened = base;
    for (const std::string& part : LowerParts(parts))
        opened.path.push_back(part);
    if (disposition)
        *disposition = 1;
    uintptr_t handle = nextHandle;
    nextHandle += 4;
    handles[handle] = opened;
    *result = (HKEY)handle;
    (void)access;
    return Record(call, ERROR_SUCCESS);
}

// nameLength counts the terminator on the way in but not on the way out: the name Run needs 4 and
// comes back as 3. The index is a position in lower-case name order, so removing a subkey shifts
// those after it.
LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR,
                          LPDWORD, PFILETIME) {
    RegCall call;
    call.function = "RegEnumKeyExA";
    call.name = std::to_string(index);
    Handle handle;
    // This first lookup serves only the journal's path.
    Key* node = KeyOf(key, &handle);
    call.path = node ? PathOf(handle) : "?";
    LONG error;
    if (detail::ShouldFail("RegEnumKeyExA", &error))
        return Record(call, error);
    // Looked up again: a platform-call hook may have changed the registry.
    node = KeyOf(key, &handle);
    if (node == nullptr)
        return Record(call, ERROR_INVALID_HANDLE);
    if (name == nullptr || nameLength == nullptr)
        return Record(call, ERROR_INVALID_PARAMETER);
    if (index >= node->subkeys.size())
        return Record(call, ERROR_NO_MORE_ITEMS);
    auto it = node->subkeys.begin();
    std::advance(it, index);
    const std::string& subName = it->second->name;
    if (subName.size() + 1 > *nameLength) {
        // The platform leaves the buffer undefined here: make trusting it visible.
        std::memset(name, 'X', *nameLength);
        return Record(call, ERROR_MORE_DATA);
    }
    std::memcpy(name, subName.c_str(), subName.size() + 1);
    *nameLength = (DWORD)subName.size();
    return Record(call, ERROR_SUCCESS);
}

// With data null it reports the size alone, for a caller that allocates next. The type is set
// before the size is checked, so it is filled on ERROR_MORE_DATA too. The journal gets the bytes
// only when the whole value was delivered.
LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                             LPDWORD dataSize) {
    RegCall call;
    call.function = "RegQueryValueExA";
    call.name = ValueName(name);
    Handle handle;
    Key* node = KeyOf(key, &handle);
    call.path = node ? PathOf(handle) : "?";
    LONG error;
    if (detail::ShouldFail("RegQueryValueExA", &error))
        return Record(call, error);
    node = KeyOf(key, &handle);
    if (node == nullptr)
        return Record(call, ERROR_INVALID_HANDLE);
    if (data != nullptr && dataSize == nullptr)
        return Record(call, ERROR_INVALID_PARAMETER);
    auto it = node->values.find(Lower(ValueName(name)));
    if (it == node->values.end())
        return Record(call, ERROR_FILE_NOT_FOUND);
    const Value& value = it->second.value;
    if (type)
        *type = value.type;
    DWORD size = (DWORD)value.data.size();
    if (data == nullptr) {
        if (dataSize)
            *dataSize = size;
        return Record(call, ERROR_SUCCESS);
    }
    // For a value of 4 bytes and room for 2, two bytes are copied, the size becomes 4 and the
    // caller can retry with that.
    if (*dataSize < size) {
        // The platform leaves the buffer undefined; the value's first bytes there are what a
        // reader that took the buffer anyway would most likely be fooled by.
        std::memcpy(data, value.data.data(), *dataSize);
        *dataSize = size;
        return Record(call, ERROR_MORE_DATA);
    }
    // An empty vector's data pointer may be null, which memcpy must not be given even for 0 bytes.
    if (size)
        std::memcpy(data, value.data.data(), size);
    *dataSize = size;
    call.data = value.data;
    return Record(call, ERROR_SUCCESS);
}

LONG WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data,
                           DWORD dataSize) {
    RegCall call;
    call.function = "RegSetValueExA";
    call.name = ValueName(name);
    call.type = type;
    // Copied before the failure check, so the journal shows what a failed write tried to store.
    if (data)
        call.data.assign(data, data + dataSize);
    Handle handle;
    Key* node = KeyOf(key, &handle);
    call.path = node ? PathOf(handle) : "?";
    LONG error;
    if (detail::ShouldFail("RegSetValueExA", &error))
        return Record(call, error);
    node = KeyOf(key, &handle);
    if (node == nullptr)
        return Record(call, ERROR_INVALID_HANDLE);
    // Null data with size 0 passes and stores an empty value.
    if (data == nullptr && dataSize != 0)
        return Record(call, ERROR_INVALID_PARAMETER);
    // Overwriting keeps the spelling the value was created with, as the platform does.
    auto existing = node->values.find(Lower(call.name));
    // A value created as Foo and set again as FOO is still enumerated as Foo.
    std::string stored = existing == node->values.end() ? call.name : existing->second.name;
    node->values[Lower(call.name)] = {stored, {type, call.data}};
    return Record(call, ERROR_SUCCESS);
}

// Gives name, type and size, but refuses a data buffer: the bytes have to be read with
// RegQueryValueExA. When the name does not fit, no output is written.
LONG WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD,
                          LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    RegCall call;
    call.function = "RegEnumValueA";
    call.name = std::to_string(index);
    Handle handle;
    Key* node = KeyOf(key, &handle);
    call.path = node ? PathOf(handle) : "?";
    LONG error;
    if (detail::ShouldFail("RegEnumValueA", &error))
        return Record(call, error);
    node = KeyOf(key, &handle);
    if (node == nullptr)
        return Record(call, ERROR_INVALID_HANDLE);
    if (name == nullptr || nameLength == nullptr || data != nullptr)
        return Record(call, ERROR_INVALID_PARAMETER);
    if (index >= node->values.size())
        return Record(call, ERROR_NO_MORE_ITEMS);
    auto it = node->values.begin();
    std::advance(it, index);
    const std::string& valueName = it->second.name;
    if (valueName.size() + 1 > *nameLength)
        return Record(call, ERROR_MORE_DATA);
    std::memcpy(name, valueName.c_str(), valueName.size() + 1);
    *nameLength = (DWORD)valueName.size();
    if (type)
        *type = it->second.value.type;
    if (dataSize)
        *dataSize = (DWORD)it->second.value.data.size();
    return Record(call, ERROR_SUCCESS);
}

// Removing a value moves the later ones down by one index, which a loop over RegEnumValueA has to
// allow for.
LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR name) {
    RegCall call;
    call.function = "RegDeleteValueA";
    call.name = ValueName(name);
    Handle handle;
    Key* node = KeyOf(key, &handle);
    call.path = node ? PathOf(handle) : "?";
    LONG error;
    if (detail::ShouldFail("RegDeleteValueA", &error))
        return Record(call, error);
    node = KeyOf(key, &handle);
    if (node == nullptr)
        return Record(call, ERROR_INVALID_HANDLE);
    if (node->values.erase(Lower(call.name)) == 0)
        return Record(call, ERROR_FILE_NOT_FOUND);
    return Record(call, ERROR_SUCCESS);
}

// Nothing needs writing out here; the call is journaled, can be made to fail, and checks that the
// handle still leads to a key.
LONG WINAPI RegFlushKey(HKEY key) {
    RegCall call;
    call.function = "RegFlushKey";
    Handle handle;
    Key* node = KeyOf(key, &handle);
    call.path = node ? PathOf(handle) : "?";
    LONG error;
    if (detail::ShouldFail("RegFlushKey", &error))
        return Record(call, error);
    node = KeyOf(key, &handle);
    return Record(call, node ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

LONG WINAPI RegCloseKey(HKEY key) {
    RegCall call;
    call.function = "RegCloseKey";
    Handle handle;
    // Resolved before the erase below, as the path cannot be found from the handle afterwards.
    bool known = Resolve(key, &handle);
    call.path = known ? PathOf(handle) : "?";
    // A close always releases the handle, even when told to report a failure.
    LONG error;
    bool fail = detail::ShouldFail("RegCloseKey", &error);
    // Roots are not in handles, so there is nothing to release and closing one succeeds unless a
    // failure was asked for.
    if (IsRoot(key))
        return Record(call, fail ? error : ERROR_SUCCESS);
    // A second close of the same handle ends here, and this error wins over one the test asked
    // for.
    if (!known)
        return Record(call, ERROR_INVALID_HANDLE);
    handles.erase((uintptr_t)key);
    return Record(call, fail ? error : ERROR_SUCCESS);
}
