// Checks shared by the fuzz target and the fault-injection tests: what must hold after any
// detection, read or write, whatever the registry held and whichever platform call failed.
// Each check returns an empty string when it holds, else a description of the violation.
#pragma once
#include "driver_facts.h"
#include "fake.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace checks {

inline std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
    return text;
}

const std::string ClassRoot = std::string(driver_facts::ClassDisplayRoot) + "\\";
using driver_facts::GenerationOfRelease;
using driver_facts::ServiceCandidates;
using driver_facts::VideoRoot;

enum class KeyKind { Direct3D, OpenGL, Nt, Other };

// The driver's values that may be written into a key of this kind, for this family and
// generation: the value catalogue, by name (compared without regard to letter case).
inline std::set<std::string> WritableNames(int family, long generation, KeyKind kind) {
    std::set<std::string> names;
    auto add = [&](std::initializer_list<std::string> list) {
        for (const std::string& name : list)
            names.insert(Lower(name));
    };
    driver_facts::Names n = driver_facts::NamesFor(family, generation);
    bool modeBand = generation >= 12;
    if (kind == (family == driver_facts::Win9x ? KeyKind::Direct3D : KeyKind::Nt))
        add({n.d3dSwitch, n.d3dEnable, n.d3dQuality});
    if (kind == (family == driver_facts::Win9x ? KeyKind::OpenGL : KeyKind::Nt)) {
        if (modeBand)
            add({n.oglMode});
        else
            add({n.oglSwitch, n.oglQuality});
    }
    return names;
}

// The Win9x settings key of one display class instance.
inline std::string InstanceKey(unsigned instance, KeyKind kind) {
    return driver_facts::InstanceKeyPath(instance, kind == KeyKind::Direct3D
                                                       ? driver_facts::Api::Direct3D
                                                       : driver_facts::Api::OpenGL);
}

// The lower-case path a registry call opens for `path`, as the platform reads one: empty
// components skipped; nothing for a leading backslash or a name longer than 255 characters.
inline std::optional<std::string> OpenedPath(const std::string& path) {
    if (!path.empty() && path[0] == '\\')
        return std::nullopt;
    std::string opened, part;
    for (char c : path + "\\") {
        if (c != '\\') {
            part += c;
            continue;
        }
        if (part.size() > 255)
            return std::nullopt;
        if (!part.empty())
            opened += (opened.empty() ? "" : "\\") + Lower(part);
        part.clear();
    }
    return opened;
}

// The snapshot's name of the key at `path` under HKEY_LOCAL_MACHINE, "" when none can be.
inline std::string SnapshotName(const std::string& path) {
    std::optional<std::string> opened = OpenedPath(path);
    if (!opened)
        return "";
    return opened->empty() ? "hklm" : "hklm\\" + *opened;
}

// Which kind of settings key a path names (letter case ignored), given the paths in use.
inline KeyKind KindOf(const std::string& path, int family, const std::string& ntKeyPath) {
    std::string lower = Lower(path);
    if (driver_facts::IsNt(family))
        return (!ntKeyPath.empty() && OpenedPath(path) == OpenedPath(ntKeyPath)) ? KeyKind::Nt
                                                                                 : KeyKind::Other;
    static const std::map<std::string, KeyKind> instanceKeys = [] {
        std::map<std::string, KeyKind> keys;
        for (unsigned n = 0; n < 64; n++) {
            keys[Lower(InstanceKey(n, KeyKind::Direct3D))] = KeyKind::Direct3D;
            keys[Lower(InstanceKey(n, KeyKind::OpenGL))] = KeyKind::OpenGL;
        }
        return keys;
    }();
    auto it = instanceKeys.find(lower);
    return it == instanceKeys.end() ? KeyKind::Other : it->second;
}

inline std::string Describe(const fake::RegCall& call) {
    return call.function + "(" + call.path + (call.name.empty() ? "" : ", " + call.name) + ")";
}

// Every key opened since the operation began has been closed.
inline std::string CheckKeysClosed(const char* operation) {
    if (fake::OpenKeyCount() != 0)
        return std::string(operation) + " left " + std::to_string(fake::OpenKeyCount()) +
               " key(s) open";
    return "";
}

// Every registry call from journal entry `from` on: no key created, no value deleted, and
// only catalogue values written, each 4 bytes of the family's type, into settings keys.
// Values named in `alsoAllowed` ("hklm\key|name", lower case) may be written or deleted.
inline std::string CheckRegistryCalls(size_t from, int family, long generation,
                                      const std::string& ntKeyPath, bool writesAllowed,
                                      const std::set<std::string>& alsoAllowed = {}) {
    const std::vector<fake::RegCall>& journal = fake::RegJournal();
    for (size_t i = from; i < journal.size(); i++) {
        const fake::RegCall& call = journal[i];
        if ((call.function == "RegSetValueExA" || call.function == "RegDeleteValueA") &&
            alsoAllowed.count("hklm\\" + Lower(call.path) + "|" + Lower(call.name)) != 0)
            continue;
        if (call.function == "RegCreateKeyExA" || call.function == "RegDeleteValueA" ||
            call.function == "RegDeleteKeyA")
            return "forbidden call " + Describe(call);
        if (call.function == "RegOpenKeyExA" && call.access != KEY_ALL_ACCESS)
            return "key opened without full access: " + Describe(call);
        if (call.function != "RegSetValueExA")
            continue;
        if (!writesAllowed)
            return "write during a read-only operation: " + Describe(call);
        KeyKind kind = KindOf(call.path, family, ntKeyPath);
        if (WritableNames(family, generation, kind).count(Lower(call.name)) == 0)
            return "value outside the catalogue written: " + Describe(call);
        DWORD type = family == driver_facts::Win9x ? REG_DWORD : REG_BINARY;
        if (call.type != type || call.data.size() != 4)
            return "value written with type " + std::to_string(call.type) + " and " +
                   std::to_string(call.data.size()) + " bytes: " + Describe(call);
    }
    if (fake::CreatedKeyCount() != 0)
        return "a key was created";
    return "";
}

// Between two snapshots: the same keys, no value removed, and every value added or changed
// a catalogue value of its key, 4 bytes of the family's type. Values named in `alsoAllowed`
// ("root\\key|name", lower case) may change in any way.
inline std::string CheckSnapshotChange(const fake::Snapshot& before, const fake::Snapshot& after,
                                       int family, long generation, const std::string& ntKeyPath,
                                       const std::set<std::string>& alsoAllowed = {}) {
    for (const auto& [key, values] : before)
        if (after.count(key) == 0)
            return "key removed: " + key;
    for (const auto& [key, values] : after) {
        auto old = before.find(key);
        if (old == before.end())
            return "key created: " + key;
        for (const auto& [name, value] : old->second)
            if (values.count(name) == 0 && alsoAllowed.count(key + "|" + name) == 0)
                return "value removed: " + key + " " + name;
        for (const auto& [name, value] : values) {
            auto was = old->second.find(name);
            if ((was != old->second.end() && was->second == value) ||
                alsoAllowed.count(key + "|" + name) != 0)
                continue;
            std::string path = key.substr(key.find('\\') + 1); // without the root
            if (key.rfind("hklm\\", 0) != 0 ||
                WritableNames(family, generation, KindOf(path, family, ntKeyPath)).count(name) == 0)
                return "value outside the catalogue changed: " + key + " " + name;
            DWORD type = family == driver_facts::Win9x ? REG_DWORD : REG_BINARY;
            if (value.type != type || value.data.size() != 4)
                return "value changed to a wrong type or size: " + key + " " + name;
        }
    }
    return "";
}

// A key path buffer: terminated inside its 256 bytes.
inline bool Terminated(const char* buffer) {
    return std::memchr(buffer, 0, 256) != nullptr;
}

// Whether `text` is a display class path of `kind` as the template prints it: the instance
// in upper-case hexadecimal, at least four digits, zero-padded only up to four.
inline bool IsClassPath(const std::string& text, KeyKind kind) {
    std::string tail = kind == KeyKind::Direct3D ? "\\NVIDIA\\Direct3D" : "\\NVIDIA\\OpenGL";
    size_t prefix = ClassRoot.size();
    if (text.size() < prefix + 4 + tail.size() || text.compare(0, prefix, ClassRoot) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string digits = text.substr(prefix, text.size() - prefix - tail.size());
    if (digits.size() > 8 || (digits.size() > 4 && digits[0] == '0'))
        return false;
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// Whether the key at `path` opens with full access in the registry as `before` holds it.
struct KeyOpener {
    const fake::Snapshot* before;
    std::set<std::string> denied; // lower-case paths that refuse full access
    bool Opens(const std::string& path) const {
        std::optional<std::string> opened = OpenedPath(path);
        return opened && before->count(SnapshotName(path)) != 0 && denied.count(*opened) == 0;
    }
};

// The lower-case names of the video root's subkeys in a snapshot, in the order the registry
// lists them.
inline std::vector<std::string> VideoSubkeys(const fake::Snapshot& snapshot) {
    std::vector<std::string> names;
    std::string prefix = "hklm\\" + Lower(VideoRoot) + "\\";
    for (auto it = snapshot.lower_bound(prefix);
         it != snapshot.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        std::string child = it->first.substr(prefix.size());
        if (child.find('\\') == std::string::npos)
            names.push_back(child);
    }
    return names;
}

// The lower-case key paths the device map's entries name in a snapshot: REG_SZ values whose
// text, up to a zero, begins with the machine prefix in any letter case.
inline std::set<std::string> MapNamedKeys(const fake::Snapshot& snapshot) {
    std::set<std::string> keys;
    auto map = snapshot.find("hklm\\" + Lower(driver_facts::DeviceMapKey));
    if (map == snapshot.end())
        return keys;
    const std::string prefix = Lower(driver_facts::MachinePathPrefix);
    for (const auto& [name, value] : map->second) {
        if (value.type != REG_SZ)
            continue;
        std::string text(value.data.begin(), value.data.end());
        text = Lower(text.substr(0, text.find('\0')));
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0)
            keys.insert(text.substr(prefix.size()));
    }
    return keys;
}

// The paths DiscoverSettingsKeys left: terminated, well formed, never cut short, and each
// naming a key that opened, or on NT the untested video candidate of a listed subkey (the
// last one, unless a listing failed part way) or a key the device map names that opened.
inline std::string CheckFoundPaths(int family, const char* d3dPath, const char* oglPath,
                                   const KeyOpener& keys,
                                   const std::vector<std::string>& videoSubkeys) {
    if (!Terminated(d3dPath) || !Terminated(oglPath))
        return "a key path is not terminated within its buffer";
    std::string d3d = d3dPath, ogl = oglPath;
    if (family == driver_facts::Win9x) {
        if (!d3d.empty() && !(IsClassPath(d3d, KeyKind::Direct3D) && keys.Opens(d3d)))
            return "Direct3D path is not a key that opened: " + d3d;
        if (!ogl.empty() && !(IsClassPath(ogl, KeyKind::OpenGL) && keys.Opens(ogl)))
            return "OpenGL path is not a key that opened: " + ogl;
        return "";
    }
    if (d3d != ogl)
        return "NT paths differ: " + d3d + " / " + ogl;
    if (d3d.empty())
        return "";
    size_t root = std::strlen(VideoRoot);
    if (d3d.size() > root + 6 && d3d.compare(0, root + 1, std::string(VideoRoot) + "\\") == 0 &&
        d3d.compare(d3d.size() - 5, 5, "\\0000") == 0) {
        std::string name = Lower(d3d.substr(root + 1, d3d.size() - root - 6));
        for (const std::string& subkey : videoSubkeys)
            if (name == subkey)
                return "";
    }
    for (const std::string& candidate : ServiceCandidates())
        if (d3d == candidate && keys.Opens(candidate))
            return "";
    if (MapNamedKeys(*keys.before).count(Lower(d3d)) != 0 && keys.Opens(d3d))
        return "";
    return "NT path is neither a video candidate, a service key nor a mapped key that opened: " +
           d3d;
}

inline bool IsGeneration(long generation) {
    for (const driver_facts::ReleaseRange& c : driver_facts::ReleaseRanges)
        if (c.generation == generation)
            return true;
    return false;
}

} // namespace checks
