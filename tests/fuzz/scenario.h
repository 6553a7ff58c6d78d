// The fuzz input format: bytes decoded into a machine (platform family, system directory,
// driver file, registry tree) and the arguments of the writes. Every byte string decodes to
// some machine; ScenarioWriter builds the inputs of the seed corpus in the same format.
//
// Header: family, file mode, version low word (2), version high word (2), system directory
// length, fault position (2), d3d switch, ogl switch, quality, mode.
// Then records until the input ends; each begins with an opcode byte:
//   0 key       anchor, relative path
//   1 value     anchor, relative path, name, type, data
//   2 deny      anchor, relative path (the key refuses full access)
//   3 pci       device name, instance name, description, driver text
//   4 map       number N, type, prefix, anchor, relative path: the device map's value
//               "\Device\VideoN" holding prefix and key path, zero-terminated
//   5 max       type, number (4): the device map's "MaxObjectNumber"
//   6 drivers   anchor, relative path, type, form, count, count names: the key's
//               "InstalledDisplayDrivers", each name ended by a zero, then one more zero
//               (form 0), none more (1), or the last name without its zero (2)
// An anchor is a byte choosing a base key (Display class instance keys take one more byte,
// the instance number). A string is a length byte L: below 0x80 L literal bytes; below 0xC0
// a well-known name; otherwise a long literal of ((L - 0xC0) << 8 | next byte) bytes.
#pragma once
#include "driver_facts.h"
#include "program_facts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace scenario {

// The names a string byte may stand for: the driver's value names among names of its keys,
// identifying values and the device map's. Their order is part of the input format, and each
// is used by some seed (the corpus replay checks), so that a change of it changes the seeds.
inline const std::vector<std::string>& KnownNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {
            "DeviceDesc",
            "Driver",
            "Device Description",
            "NVIDIA GeForce2 MX/MX 400",
            "NVIDIA Quadro4 900 XGL",
            "Display\\0001",
            "DISPLAY\\000a",
            "Display\\",
            "Device0",
            "Device3",
            "0000",
            "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}",
            "VEN_10DE&DEV_0110&SUBSYS_00000000&REV_B2",
            "BUS_01&DEV_00&FUNC_00",
        };
        std::vector<std::string> values = driver_facts::AllNames();
        list.insert(list.end(), values.begin(), values.end());
        list.insert(list.end(), {
                                    "Velkari",
                                    "Display\\003F",
                                    "Display\\0040",
                                    "RIVA TNT2",
                                    "geforce",
                                    "QUADRO",
                                    "Device9",
                                    "Device10",
                                    "NVIDIA",
                                    "InstalledDisplayDrivers",
                                    "MaxObjectNumber",
                                    "nv4_disp",
                                    "NV4_DISP",
                                    "RDPDD",
                                    "\\Registry\\Machine\\",
                                    "\\REGISTRY\\Machine\\",
                                });
        return list;
    }();
    return names;
}

// How often each known name has been decoded, in the table's order: the corpus replay
// requires a seed for every one, so that no byte of the table goes untried.
inline std::vector<unsigned long>& KnownNameUses() {
    static std::vector<unsigned long> uses(KnownNames().size());
    return uses;
}

enum Anchor : uint8_t {
    Root,
    EnumPci,
    Video,
    ServiceNv4,
    ServiceNv,
    InstanceDirect3D,
    InstanceOpenGL,
    DisplayClass,
    RunKey,
    DeviceMap,
    AnchorCount
};

inline const char* AnchorPath(int anchor) {
    switch (anchor) {
    case EnumPci:
        return "Enum\\PCI";
    case Video:
        return driver_facts::VideoRoot;
    case ServiceNv4:
        return "System\\CurrentControlSet\\Services\\nv4";
    case ServiceNv:
        return "System\\CurrentControlSet\\Services\\nv";
    case DisplayClass:
        return driver_facts::ClassDisplayRoot;
    case RunKey:
        return program_facts::RunKeyPath;
    case DeviceMap:
        return driver_facts::DeviceMapKey;
    default:
        return "";
    }
}

enum FileMode : uint8_t { NoFile, NoVersionResource, WithVersion, WithVersionAndSlash };

enum Opcode : uint8_t { OpKey, OpValue, OpDeny, OpPci, OpMap, OpMax, OpDrivers, OpcodeCount };

// The forms of an "InstalledDisplayDrivers" list.
enum ListForm : uint8_t { DoubleZero, SingleZero, Unterminated, ListFormCount };

const size_t MaxLongString = 16383; // the platform's longest value name
const size_t MaxKeyName = 255;      // the platform's longest key name

struct Header {
    uint8_t family = 0;
    uint8_t fileMode = WithVersion;
    uint16_t versionLow = 0;
    uint16_t versionHigh = 0;
    uint8_t systemDirectoryLength = 0; // 0: the usual directory
    uint16_t faultAt = 0;              // 0: no fault
    uint8_t d3d = 0, ogl = 0, quality = 0, mode = 0;
};

class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() {
        uint16_t low = U8();
        return (uint16_t)(low | (U8() << 8));
    }
    uint32_t U32() {
        uint32_t low = U16();
        return low | (uint32_t)U16() << 16;
    }
    std::string Bytes(size_t count) {
        size_t available = size_ - (at_ < size_ ? at_ : size_);
        if (count > available)
            count = available;
        std::string text(reinterpret_cast<const char*>(data_ + at_), count);
        at_ += count;
        return text;
    }
    std::string String() {
        uint8_t length = U8();
        if (length < 0x80)
            return Bytes(length);
        if (length < 0xC0) {
            size_t index = (length - 0x80) % KnownNames().size();
            KnownNameUses()[index]++;
            return KnownNames()[index];
        }
        size_t longLength = ((size_t)(length - 0xC0) << 8) | U8();
        return Bytes(longLength > MaxLongString ? MaxLongString : longLength);
    }
    Header ReadHeader() {
        Header header;
        header.family = U8() % 3;
        header.fileMode = U8() % 4;
        header.versionLow = U16();
        header.versionHigh = U16();
        header.systemDirectoryLength = U8();
        header.faultAt = U16();
        header.d3d = U8();
        header.ogl = U8();
        header.quality = U8();
        header.mode = U8();
        return header;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A name as the ANSI registry functions see it: up to its first zero byte.
inline std::string CName(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

// A key path below a base: empty components dropped, each cut to the platform's limit.
inline std::string KeyPath(const std::string& base, const std::string& relative) {
    std::string path = base;
    std::string part;
    std::string text = CName(relative) + "\\";
    for (char c : text) {
        if (c != '\\') {
            part += c;
            continue;
        }
        if (!part.empty()) {
            if (part.size() > MaxKeyName)
                part.resize(MaxKeyName);
            path += (path.empty() ? "" : "\\") + part;
        }
        part.clear();
    }
    return path;
}

inline std::string InstancePath(unsigned instance, bool direct3d) {
    return driver_facts::InstanceKeyPath(instance, direct3d ? driver_facts::Api::Direct3D
                                                            : driver_facts::Api::OpenGL);
}

// Reads an anchor and a relative path: the key path a record names.
inline std::string ReadKeyPath(Reader& in) {
    int anchor = in.U8() % AnchorCount;
    std::string base = AnchorPath(anchor);
    if (anchor == InstanceDirect3D || anchor == InstanceOpenGL)
        base = InstancePath(in.U8(), anchor == InstanceDirect3D);
    return KeyPath(base, in.String());
}

// Builds inputs in the format above.
class Writer {
  public:
    explicit Writer(const Header& header) {
        U8(header.family);
        U8(header.fileMode);
        U16(header.versionLow);
        U16(header.versionHigh);
        U8(header.systemDirectoryLength);
        U16(header.faultAt);
        U8(header.d3d);
        U8(header.ogl);
        U8(header.quality);
        U8(header.mode);
    }
    Writer& Key(Anchor anchor, const std::string& relative, uint8_t instance = 0) {
        U8(OpKey);
        Anchored(anchor, instance);
        String(relative);
        return *this;
    }
    Writer& Value(Anchor anchor, const std::string& relative, const std::string& name, uint8_t type,
                  const std::string& data, uint8_t instance = 0) {
        U8(OpValue);
        Anchored(anchor, instance);
        String(relative);
        String(name);
        U8(type);
        if (data.size() < 0xFF) {
            U8((uint8_t)data.size());
        } else {
            U8(0xFF);
            U16((uint16_t)data.size());
        }
        bytes_ += data;
        return *this;
    }
    Writer& Dword(Anchor anchor, const std::string& relative, const std::string& name,
                  uint32_t number, uint8_t type, uint8_t instance = 0) {
        std::string data;
        for (int i = 0; i < 4; i++)
            data += (char)((number >> (8 * i)) & 0xFF);
        return Value(anchor, relative, name, type, data, instance);
    }
    Writer& Deny(Anchor anchor, const std::string& relative, uint8_t instance = 0) {
        U8(OpDeny);
        Anchored(anchor, instance);
        String(relative);
        return *this;
    }
    Writer& Pci(const std::string& device, const std::string& instance,
                const std::string& description, const std::string& driver) {
        U8(OpPci);
        String(device);
        String(instance);
        String(description);
        String(driver);
        return *this;
    }
    // The device map's "\Device\VideoN", naming the key below the anchor as prefix and path.
    Writer& Map(uint8_t number, uint8_t type, const std::string& prefix, Anchor anchor,
                const std::string& relative, uint8_t instance = 0) {
        U8(OpMap);
        U8(number);
        U8(type);
        String(prefix);
        Anchored(anchor, instance);
        String(relative);
        return *this;
    }
    Writer& Max(uint8_t type, uint32_t number) {
        U8(OpMax);
        U8(type);
        U16((uint16_t)(number & 0xFFFF));
        U16((uint16_t)(number >> 16));
        return *this;
    }
    Writer& Drivers(Anchor anchor, const std::string& relative, uint8_t type,
                    const std::vector<std::string>& names, ListForm form = DoubleZero,
                    uint8_t instance = 0) {
        U8(OpDrivers);
        Anchored(anchor, instance);
        String(relative);
        U8(type);
        U8(form);
        U8((uint8_t)names.size());
        for (const std::string& name : names)
            String(name);
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

  private:
    void U8(uint8_t byte) { bytes_ += (char)byte; }
    void U16(uint16_t word) {
        U8((uint8_t)(word & 0xFF));
        U8((uint8_t)(word >> 8));
    }
    void Anchored(Anchor anchor, uint8_t instance) {
        U8(anchor);
        if (anchor == InstanceDirect3D || anchor == InstanceOpenGL)
            U8(instance);
    }
    // A known name as its byte, so that the seeds try every byte of the table.
    void String(const std::string& text) {
        const std::vector<std::string>& known = KnownNames();
        for (size_t i = 0; i < known.size() && i < 0x40; i++)
            if (known[i] == text) {
                U8((uint8_t)(0x80 + i));
                return;
            }
        if (text.size() < 0x80) {
            U8((uint8_t)text.size());
        } else {
            U8((uint8_t)(0xC0 + (text.size() >> 8)));
            U8((uint8_t)(text.size() & 0xFF));
        }
        bytes_ += text;
    }
    std::string bytes_;
};

} // namespace scenario
