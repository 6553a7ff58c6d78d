// Shared by the settings store's host tests: platform set-up, the driver's value names as the
// driver spells them, and views of the stand-in's registry journal.
#pragma once
#include "common/state.h"
#include "driver_facts.h"
#include "fake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace settings_test {
using driver_facts::FamilyName;
using driver_facts::Gen23Enable;
using driver_facts::Gen23SwitchOff;
using driver_facts::Gen23SwitchOn;
using driver_facts::Names;
using driver_facts::NamesFor;

using driver_facts::Families;
using driver_facts::Generations;

inline std::string D3DPath(int instance) {
    return driver_facts::InstanceKeyPath(instance, driver_facts::Api::Direct3D);
}
inline std::string OglPath(int instance) {
    return driver_facts::InstanceKeyPath(instance, driver_facts::Api::OpenGL);
}
const char NtKey[] = "SYSTEM\\CurrentControlSet\\Services\\nv\\Device0";
// Where the NT driver's file lies in the stand-in's system directory.
const std::string NtDriverPath =
    driver_facts::DriverFileIn(fake::StartSystemDirectory, driver_facts::Nt5);
// The least 32-bit number, which the driver's values may hold.
const LONG MostNegative = (LONG)0x80000000;

inline std::vector<uint8_t> Bytes(DWORD number) {
    return {(uint8_t)number, (uint8_t)(number >> 8), (uint8_t)(number >> 16),
            (uint8_t)(number >> 24)};
}

inline DWORD WrittenType(int os) {
    return os == Win9x ? REG_DWORD : REG_BINARY;
}

// A fresh stand-in and the platform's globals. On Win9x the settings keys of the given
// instances exist and the read paths name the first; on NT the one settings key exists.
inline void UsePlatform(int os, LONG generation, std::vector<int> instances = {0}) {
    fake::Reset();
    OsFamily = os;
    DriverGeneration = generation;
    ShownState = {-7, -7};
    if (os == Win9x) {
        for (int instance : instances) {
            fake::AddKey(D3DPath(instance));
            fake::AddKey(OglPath(instance));
        }
        std::strcpy(Direct3DKeyPath, D3DPath(instances.empty() ? 0 : instances[0]).c_str());
        std::strcpy(OpenGLKeyPath, OglPath(instances.empty() ? 0 : instances[0]).c_str());
    } else {
        fake::AddKey(NtKey);
        std::strcpy(Direct3DKeyPath, NtKey);
        std::strcpy(OpenGLKeyPath, NtKey);
    }
}

// The settings keys a value is read from and written to, by platform family (on Win9x, of the
// instance given).
inline std::string D3DKey(int os, int instance = 0) {
    return os == Win9x ? D3DPath(instance) : NtKey;
}
inline std::string OglKey(int os, int instance = 0) {
    return os == Win9x ? OglPath(instance) : NtKey;
}

// One registry call, compactly: "open PATH", "query PATH|NAME", "set PATH|NAME|TYPE|HEX",
// "flush PATH", "close PATH". Failed opens are left out unless asked for.
inline std::string Hex(const std::vector<uint8_t>& data) {
    std::string text;
    char byte[4];
    for (uint8_t b : data) {
        std::snprintf(byte, sizeof(byte), "%02x", b);
        text += byte;
    }
    return text;
}
inline std::string SetLine(const std::string& path, const std::string& name, DWORD type,
                           DWORD number) {
    return "set " + path + "|" + name + "|" + std::to_string(type) + "|" + Hex(Bytes(number));
}
inline std::vector<std::string> Trace(bool withFailedOpens = false) {
    std::vector<std::string> lines;
    for (const fake::RegCall& call : fake::RegJournal()) {
        if (call.function == "RegOpenKeyExA") {
            if (call.result == ERROR_SUCCESS || withFailedOpens)
                lines.push_back("open " + call.path);
        } else if (call.function == "RegQueryValueExA") {
            lines.push_back("query " + call.path + "|" + call.name);
        } else if (call.function == "RegSetValueExA") {
            lines.push_back("set " + call.path + "|" + call.name + "|" + std::to_string(call.type) +
                            "|" + Hex(call.data));
        } else if (call.function == "RegFlushKey") {
            lines.push_back("flush " + call.path);
        } else if (call.function == "RegCloseKey") {
            lines.push_back("close " + call.path);
        } else {
            lines.push_back(call.function + " " + call.path);
        }
    }
    return lines;
}
inline std::vector<std::string> SetLines() {
    std::vector<std::string> lines;
    for (const std::string& line : Trace())
        if (line.rfind("set ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// What differs between two snapshots, as "key|value" in lower case.
inline std::set<std::string> Changed(const fake::Snapshot& before, const fake::Snapshot& after) {
    std::set<std::string> changed;
    for (const auto& [key, values] : after) {
        auto old = before.find(key);
        for (const auto& [name, value] : values) {
            if (old == before.end() || !old->second.count(name) || !(old->second.at(name) == value))
                changed.insert(key + "|" + name);
        }
    }
    for (const auto& [key, values] : before) {
        auto now = after.find(key);
        if (now == after.end()) {
            changed.insert(key + "|(key removed)");
            continue;
        }
        for (const auto& [name, value] : values)
            if (!now->second.count(name))
                changed.insert(key + "|" + name + " (removed)");
    }
    for (const auto& [key, values] : after)
        if (!before.count(key))
            changed.insert(key + "|(key added)");
    return changed;
}
inline std::string SnapshotEntry(const std::string& path, const std::string& name) {
    std::string entry = "hklm\\" + path + "|" + name;
    for (char& c : entry)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
    return entry;
}

// Every key opened was closed, none was created, every open asked for full access.
inline void ExpectKeysTidy() {
    EXPECT_EQ(fake::OpenKeyCount(), 0);
    EXPECT_EQ(fake::CreatedKeyCount(), 0);
    EXPECT_TRUE(fake::RegCalls("RegCreateKeyExA").empty());
    for (const fake::RegCall& call : fake::RegCalls("RegOpenKeyExA"))
        EXPECT_EQ(call.access, (REGSAM)KEY_ALL_ACCESS) << call.path;
}

} // namespace settings_test
