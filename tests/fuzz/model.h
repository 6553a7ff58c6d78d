// What the program should decide for a machine, worked out again from the driver facts and
// the registry as an input laid it out, without any of the product's functions: which keys
// detection chooses, what the reads return and what the writes leave in the registry. The
// fuzz target compares the product with it step by step.
#pragma once
#include "driver_checks.h"
#include "driver_facts.h"
#include "fake.h"
#include "seeds.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace model {
using checks::KeyOpener;
using checks::Lower;
using driver_facts::Api;

const size_t PathLimit = 255;      // a key path buffer of 256 bytes
const size_t TextBuffer = 63;      // identifying values are read into 63 bytes
const size_t Win9xNameLimit = 254; // the longest subkey name the Win9x listing takes
const size_t NtNameLimit = 255;    // and the NT one
const std::uint32_t NoNumber = 0xFFFFFFFFu;

// The device map's entries are read into the prefix's length and a key path buffer, a
// device key's display drivers into 256 bytes: a value that does not fit names nothing.
const std::string MachinePrefix = Lower(driver_facts::MachinePathPrefix);
const size_t MapEntryBuffer = MachinePrefix.size() + PathLimit + 1;
const size_t DriversBuffer = 256;

struct Paths {
    std::string d3d, ogl;
    bool decided = true; // false where the C library leaves the outcome undefined
    seeds::Path path = seeds::Path::Refusal;
};

inline const std::map<std::string, fake::Value>* ValuesOf(const fake::Snapshot& registry,
                                                          const std::string& path) {
    auto key = registry.find(checks::SnapshotName(path));
    return key == registry.end() ? nullptr : &key->second;
}

inline const fake::Value* Find(const fake::Snapshot& registry, const std::string& path,
                               const std::string& name) {
    const std::map<std::string, fake::Value>* values = ValuesOf(registry, path);
    if (values == nullptr)
        return nullptr;
    auto value = values->find(Lower(name));
    return value == values->end() ? nullptr : &value->second;
}

// The subkey names of a key, lower case, in the order the registry lists them, up to the
// first that does not fit the listing buffer.
inline std::vector<std::string> Subkeys(const fake::Snapshot& registry, const std::string& path,
                                        size_t nameLimit) {
    std::vector<std::string> names;
    std::string prefix = "hklm\\" + Lower(path) + "\\";
    for (auto it = registry.lower_bound(prefix);
         it != registry.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        std::string child = it->first.substr(prefix.size());
        if (child.find('\\') != std::string::npos)
            continue;
        if (child.size() > nameLimit)
            break;
        names.push_back(child);
    }
    return names;
}

// An identifying text: readable when its data fit 63 bytes, taken up to the first zero.
inline std::optional<std::string> Text(const fake::Snapshot& registry, const std::string& path,
                                       const std::string& name) {
    const fake::Value* value = Find(registry, path, name);
    if (value == nullptr || value->data.size() > TextBuffer)
        return std::nullopt;
    std::string text(value->data.begin(), value->data.end());
    return text.substr(0, text.find('\0'));
}

inline bool NamesTheDriver(const std::string& description) {
    std::string lower = Lower(description);
    return lower.find("geforce") != std::string::npos || lower.find("quadro") != std::string::npos;
}

// The class instance a "Driver" text names, as the C library's "%x" reads what follows its
// last backslash; nullopt when the text is refused, NoNumber with `decided` cleared when the
// number is too large for the library to define.
inline std::optional<std::uint32_t> DriverInstance(const std::string& driver, bool* decided) {
    if (driver.find('\\') == std::string::npos || Lower(driver.substr(0, 7)) != "display")
        return std::nullopt;
    std::string tail = driver.substr(driver.rfind('\\') + 1);
    errno = 0;
    unsigned long long number = std::strtoull(tail.c_str(), nullptr, 16);
    if (errno == ERANGE) {
        *decided = false;
        return NoNumber;
    }
    return (std::uint32_t)number;
}

inline void SetInstance(Paths* paths, std::uint32_t instance) {
    paths->d3d = driver_facts::InstanceKeyPath(instance, Api::Direct3D);
    paths->ogl = driver_facts::InstanceKeyPath(instance, Api::OpenGL);
}

// Windows 95/98/Me: the first PCI device with an adapter of the driver decides, then both
// keys must open, else the highest instance whose key opens, for each key on its own.
// A composed path longer than its buffer names no key the program could open.
inline Paths DetectWin9x(const fake::Snapshot& registry, const KeyOpener& keys) {
    Paths paths;
    const std::string root = "Enum\\PCI";
    for (const std::string& device :
         keys.Opens(root) ? Subkeys(registry, root, Win9xNameLimit) : std::vector<std::string>()) {
        std::string devicePath = root + "\\" + device;
        if (devicePath.size() > PathLimit || !keys.Opens(devicePath))
            continue;
        for (const std::string& instance : Subkeys(registry, devicePath, Win9xNameLimit)) {
            std::string instancePath = devicePath + "\\" + instance;
            if (instancePath.size() > PathLimit || !keys.Opens(instancePath))
                continue;
            std::optional<std::string> description = Text(registry, instancePath, "DeviceDesc");
            if (!description || !NamesTheDriver(*description))
                continue;
            if (paths.d3d.empty())
                SetInstance(&paths, 0);
            std::optional<std::string> driver = Text(registry, instancePath, "Driver");
            std::optional<std::uint32_t> number =
                driver ? DriverInstance(*driver, &paths.decided) : std::nullopt;
            if (number) {
                SetInstance(&paths, *number);
                break;
            }
        }
        if (!paths.d3d.empty())
            break;
    }
    if (!paths.d3d.empty() && keys.Opens(paths.d3d) && keys.Opens(paths.ogl)) {
        paths.path = seeds::Path::PciInstance;
        return paths;
    }
    paths.d3d.clear();
    paths.ogl.clear();
    for (Api api : {Api::Direct3D, Api::OpenGL}) {
        std::string& path = api == Api::Direct3D ? paths.d3d : paths.ogl;
        for (int n = driver_facts::DisplayInstances - 1; n >= 0 && path.empty(); n--)
            if (keys.Opens(driver_facts::InstanceKeyPath(n, api)))
                path = driver_facts::InstanceKeyPath(n, api);
    }
    if (!paths.d3d.empty() && !paths.ogl.empty())
        paths.path = seeds::Path::Scan;
    return paths;
}

// An NT key's "Device Description", when the key opens and the text can be read.
inline std::optional<std::string> NtDescription(const fake::Snapshot& registry,
                                                const KeyOpener& keys, const std::string& path) {
    if (path.size() > PathLimit || !keys.Opens(path))
        return std::nullopt;
    return Text(registry, path, "Device Description");
}

// The display drivers a key lists in "InstalledDisplayDrivers": the names, each ended by a
// zero, up to the first empty one, the last one also when the data end without its zero. A
// REG_SZ value is a list of one; a value of another type, or too long to read, lists none.
inline std::vector<std::string> DisplayDrivers(const fake::Snapshot& registry,
                                               const std::string& path) {
    std::vector<std::string> drivers;
    const fake::Value* value = Find(registry, path, driver_facts::InstalledDisplayDriversName);
    if (value == nullptr || value->data.size() > DriversBuffer ||
        (value->type != REG_MULTI_SZ && value->type != REG_SZ))
        return drivers;
    std::string data(value->data.begin(), value->data.end());
    if (value->type == REG_SZ)
        data = data.substr(0, data.find('\0'));
    std::string name;
    for (char c : data + '\0') {
        if (c != 0) {
            name += c;
            continue;
        }
        if (name.empty())
            break;
        drivers.push_back(name);
        name.clear();
    }
    return drivers;
}

inline bool ListsThisDriver(const std::vector<std::string>& drivers) {
    for (const std::string& driver : drivers)
        if (Lower(driver) == driver_facts::NtDisplayDriver)
            return true;
    return false;
}

// Whether a key that opens is the driver's: it lists the driver's display driver, or its
// description names the driver.
inline bool IsDriversKey(const fake::Snapshot& registry, const KeyOpener& keys,
                         const std::string& path) {
    if (path.size() > PathLimit || !keys.Opens(path))
        return false;
    std::optional<std::string> description = Text(registry, path, "Device Description");
    return ListsThisDriver(DisplayDrivers(registry, path)) ||
           (description && NamesTheDriver(*description));
}

// The key a device map value names: a REG_SZ text that begins with the kernel's name of
// HKEY_LOCAL_MACHINE, letter case aside, names what follows it, when that fits a key path
// (and is not empty: the root itself is no device's key).
inline std::optional<std::string> MapEntryKey(const fake::Value& value) {
    if (value.type != REG_SZ || value.data.size() > MapEntryBuffer)
        return std::nullopt;
    std::string text(value.data.begin(), value.data.end());
    text = text.substr(0, text.find('\0'));
    if (Lower(text.substr(0, MachinePrefix.size())) != MachinePrefix)
        return std::nullopt;
    std::string path = text.substr(MachinePrefix.size());
    if (path.empty() || path.size() > PathLimit)
        return std::nullopt;
    return path;
}

// The device map's "MaxObjectNumber", when it is a number.
inline std::optional<std::uint32_t> MaxObjectNumber(const fake::Snapshot& registry) {
    const fake::Value* value =
        Find(registry, driver_facts::DeviceMapKey, driver_facts::MaxObjectNumberName);
    if (value == nullptr || value->type != REG_DWORD || value->data.size() != 4)
        return std::nullopt;
    std::uint32_t number = 0;
    for (size_t i = 0; i < 4; i++)
        number |= (std::uint32_t)value->data[i] << (8 * i);
    return number;
}

// The keys the device map names, in its order: "\Device\Video0" upward, to "MaxObjectNumber"
// or, without it, to the first number missing; never beyond the bound.
inline std::vector<std::string> MapKeys(const fake::Snapshot& registry, const KeyOpener& keys) {
    std::vector<std::string> named;
    if (!keys.Opens(driver_facts::DeviceMapKey))
        return named;
    std::optional<std::uint32_t> max = MaxObjectNumber(registry);
    for (unsigned n = 0; n < driver_facts::DeviceMapEntryCount && (!max || n <= *max); n++) {
        const fake::Value* value =
            Find(registry, driver_facts::DeviceMapKey, driver_facts::DeviceMapEntryName(n));
        if (value == nullptr && !max)
            break;
        std::optional<std::string> path = value ? MapEntryKey(*value) : std::nullopt;
        if (path)
            named.push_back(*path);
    }
    return named;
}

// NT, the device map first: the first key it names that is the driver's. When there is none
// and a key it names that opens lists display drivers (others'), the driver runs no device.
inline std::optional<Paths> DetectFromMap(const fake::Snapshot& registry, const KeyOpener& keys) {
    bool othersLive = false;
    for (const std::string& path : MapKeys(registry, keys)) {
        if (!keys.Opens(path))
            continue;
        Paths paths;
        if (IsDriversKey(registry, keys, path)) {
            paths.d3d = paths.ogl = path;
            paths.path = seeds::Path::DeviceMap;
            return paths;
        }
        othersLive = othersLive || !DisplayDrivers(registry, path).empty();
    }
    if (!othersLive)
        return std::nullopt;
    Paths refused;
    refused.path = seeds::Path::MapRefusal;
    return refused;
}

// NT without an answer from the map: among the video root's subkeys, from the last listed to
// the first, the first "0000" key that opens and is the driver's. When none is: the last
// one, untested, if it has no description that can be read; otherwise, as without a video
// root, the first service device key that opens, when its description names the driver.
inline Paths DetectNt(const fake::Snapshot& registry, const KeyOpener& keys) {
    if (std::optional<Paths> fromMap = DetectFromMap(registry, keys))
        return *fromMap;
    Paths paths;
    std::string found;
    bool services = !keys.Opens(driver_facts::VideoRoot);
    std::vector<std::string> adapters;
    if (!services)
        adapters = Subkeys(registry, driver_facts::VideoRoot, NtNameLimit);
    for (auto adapter = adapters.rbegin(); adapter != adapters.rend() && found.empty(); ++adapter) {
        std::string candidate = std::string(driver_facts::VideoRoot) + "\\" + *adapter + "\\0000";
        if (IsDriversKey(registry, keys, candidate))
            found = candidate;
    }
    if (found.empty() && !adapters.empty()) {
        std::string last = std::string(driver_facts::VideoRoot) + "\\" + adapters.back() + "\\0000";
        if (NtDescription(registry, keys, last))
            services = true;
        else if (last.size() <= PathLimit)
            found = last;
    }
    if (!found.empty())
        paths.path = seeds::Path::VideoKey;
    if (services) {
        for (const std::string& candidate : driver_facts::ServiceCandidates()) {
            if (!keys.Opens(candidate))
                continue;
            std::optional<std::string> description =
                Text(registry, candidate, "Device Description");
            if (description && NamesTheDriver(*description)) {
                found = candidate;
                paths.path = seeds::Path::ServiceKey;
            }
            break;
        }
    }
    paths.d3d = paths.ogl = found;
    return paths;
}

inline Paths Detect(int family, const fake::Snapshot& registry, const KeyOpener& keys) {
    return family == 0 ? DetectWin9x(registry, keys) : DetectNt(registry, keys);
}

// ---- Reads ----

// A driver number: the data of up to 4 bytes, least significant first; 0 for anything else.
inline std::uint32_t Number(const fake::Snapshot& registry, const std::string& path,
                            const std::string& name) {
    const fake::Value* value = Find(registry, path, name);
    if (value == nullptr || value->data.size() > 4)
        return 0;
    std::uint32_t number = 0;
    for (size_t i = 0; i < value->data.size(); i++)
        number |= (std::uint32_t)value->data[i] << (8 * i);
    return number;
}

struct Reads {
    std::uint32_t d3d = 0, ogl = 0, d3dQuality = 0, oglQuality = 0;
};

inline Reads Read(int family, long generation, const Paths& paths, const fake::Snapshot& registry,
                  const KeyOpener& keys) {
    driver_facts::Names names = driver_facts::NamesFor(family, generation);
    auto read = [&](const std::string& path, const std::string& name) {
        return keys.Opens(path) ? Number(registry, path, name) : 0;
    };
    Reads reads;
    reads.d3d = read(paths.d3d, names.d3dSwitch);
    // NT keeps both switches in the one key, which Direct3D's path names.
    if (family == 0 || keys.Opens(paths.d3d))
        reads.ogl = read(family == 0 ? paths.ogl : paths.d3d, names.oglSwitch);
    if (generation >= driver_facts::FirstNumberedGeneration &&
        reads.d3d != driver_facts::Gen23SwitchOn)
        reads.d3d = 0;
    if (generation > 6 && reads.d3d != 0)
        reads.d3d = reads.ogl = 1;
    reads.d3dQuality = read(paths.d3d, names.d3dQuality);
    bool modeBand = generation >= driver_facts::FirstModeGeneration;
    reads.oglQuality = read(paths.ogl, modeBand ? names.oglMode : names.oglQuality);
    if (!modeBand)
        return reads;
    // A mode read back: the number stored for it, else the number itself. The Direct3D
    // quality stored for no anti-aliasing reads as 2x: the switch alone says "none".
    std::uint32_t d3dStored = reads.d3dQuality, oglStored = reads.oglQuality;
    for (const driver_facts::ModeNumbers& row : driver_facts::ModeRows) {
        if (row.mode != 0 && d3dStored == row.d3dQuality)
            reads.d3dQuality = (std::uint32_t)row.mode;
        if (oglStored == row.oglMode)
            reads.oglQuality = (std::uint32_t)row.mode;
    }
    return reads;
}

// ---- Writes ----

// The keys a write of one API's values reaches: every Win9x instance key that opens, or
// the NT key of that API's path.
inline std::vector<std::string> WrittenKeys(int family, const Paths& paths, const KeyOpener& keys,
                                            Api api) {
    std::vector<std::string> written;
    if (family == 0) {
        for (unsigned n = 0; n < driver_facts::DisplayInstances; n++)
            if (keys.Opens(driver_facts::InstanceKeyPath(n, api)))
                written.push_back(driver_facts::InstanceKeyPath(n, api));
    } else {
        const std::string& path = api == Api::Direct3D ? paths.d3d : paths.ogl;
        if (keys.Opens(path))
            written.push_back(path);
    }
    return written;
}

// The registry as a write leaves it, written into a copy of what it held before.
struct Machine {
    int family;
    long generation;
    Paths paths;
    const KeyOpener* keys;
    fake::Snapshot registry;

    void Put(const std::vector<std::string>& where, const std::string& name, std::uint32_t number) {
        fake::Value value;
        value.type = family == 0 ? REG_DWORD : REG_BINARY;
        for (int i = 0; i < 4; i++)
            value.data.push_back((std::uint8_t)(number >> (8 * i)));
        for (const std::string& key : where)
            registry[checks::SnapshotName(key)][Lower(name)] = value;
    }
    std::vector<std::string> Keys(Api api) const { return WrittenKeys(family, paths, *keys, api); }
    driver_facts::Names Names() const { return driver_facts::NamesFor(family, generation); }

    // Returns what the re-read at its end gives.
    Reads WriteSwitches(long d3d, long ogl) {
        driver_facts::SwitchNumbers numbers = driver_facts::SwitchNumbersFor(generation);
        driver_facts::Names names = Names();
        std::vector<std::string> d3dKeys = Keys(Api::Direct3D);
        Put(d3dKeys, names.d3dSwitch, d3d != 0 ? numbers.switchOn : numbers.switchOff);
        Put(d3dKeys, names.d3dEnable, d3d != 0 ? numbers.enableOn : numbers.enableOff);
        if (generation < driver_facts::FirstModeGeneration) {
            // On NT the OpenGL switch lives in the one key the Direct3D path names.
            for (const std::string& key : family == 0 ? Keys(Api::OpenGL) : d3dKeys) {
                Put({key}, names.oglSwitch,
                    ogl != 0 ? driver_facts::OglSwitchOn : driver_facts::OglSwitchOff);
                const fake::Value* quality = Find(registry, key, names.oglQuality);
                if (ogl != 0 && (quality == nullptr || quality->data.size() > 4))
                    Put({key}, names.oglQuality, driver_facts::OglQualityDefault);
            }
        }
        return Read(family, generation, paths, registry, *keys);
    }
    void WriteD3DQuality(long quality) {
        std::uint32_t number = (std::uint32_t)quality;
        if (generation >= driver_facts::FirstModeGeneration) {
            WriteSwitches(quality, quality);
            if (quality >= 0 && quality < (long)std::size(driver_facts::ModeRows))
                number = driver_facts::ModeRows[quality].d3dQuality;
        }
        Put(Keys(Api::Direct3D), Names().d3dQuality, number);
    }
    void WriteOglQuality(long quality) {
        std::uint32_t number = (std::uint32_t)quality;
        if (generation >= driver_facts::FirstModeGeneration) {
            WriteSwitches(quality, quality);
            if (quality >= 0 && quality < (long)std::size(driver_facts::ModeRows))
                number = driver_facts::ModeRows[quality].oglMode;
        }
        Put(Keys(Api::OpenGL),
            generation >= driver_facts::FirstModeGeneration ? Names().oglMode : Names().oglQuality,
            number);
    }
};

inline std::string Bytes(const fake::Value& value) {
    std::string text = "type " + std::to_string(value.type) + ":";
    char hex[4];
    for (std::uint8_t byte : value.data) {
        std::snprintf(hex, sizeof(hex), " %02x", byte);
        text += hex;
    }
    return text;
}

// The first difference between the registry the model expects and the one the program left,
// or "" when they agree.
inline std::string Difference(const fake::Snapshot& expected, const fake::Snapshot& actual) {
    for (const auto& [key, values] : expected) {
        auto other = actual.find(key);
        if (other == actual.end())
            return "key missing: " + key;
        for (const auto& [name, value] : values) {
            auto found = other->second.find(name);
            if (found == other->second.end())
                return key + " " + name + " missing; the model writes " + Bytes(value);
            if (!(found->second == value))
                return key + " " + name + " holds " + Bytes(found->second) +
                       " where the model writes " + Bytes(value);
        }
        for (const auto& [name, value] : other->second)
            if (values.count(name) == 0)
                return key + " " + name + " written where the model writes nothing";
    }
    for (const auto& [key, values] : actual)
        if (expected.count(key) == 0)
            return "key added: " + key;
    return "";
}

} // namespace model
