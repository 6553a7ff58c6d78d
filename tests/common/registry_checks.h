// What the registry does with the data the settings store reads and writes, asserted through
// the Windows API alone. The host tests run it against the stand-in and the Wine tests against
// the real registry, so the two are shown to agree.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace registry_checks {

struct Query {
    LONG result;
    DWORD type;
    DWORD size;
    std::vector<BYTE> buffer; // the whole 4-byte buffer after the call
};

// A query as the store makes it: a 4-byte buffer, size 4; the type asked for here only to
// show what the registry holds.
inline Query QueryFour(HKEY key, const char* name, BYTE fill = 0) {
    Query query;
    BYTE buffer[4] = {fill, fill, fill, fill};
    query.type = 0xDEAD;
    query.size = 4;
    query.result = RegQueryValueExA(key, name, nullptr, &query.type, buffer, &query.size);
    query.buffer.assign(buffer, buffer + 4);
    return query;
}

inline LONG Set(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data) {
    return RegSetValueExA(key, name, 0, type, data.empty() ? (const BYTE*)"" : data.data(),
                          (DWORD)data.size());
}

inline const char* TypeName(DWORD type) {
    return type == REG_DWORD ? "REG_DWORD" : type == REG_BINARY ? "REG_BINARY" : "another type";
}

// Every fact in turn, each under a trace that names it: a failure is reported at its line here,
// with the fact and the caller's line (CHECK_REGISTRY_BEHAVIOUR) in its trace.
// scratch: an open, writable, empty key with a subkey-free neighbourhood of its own.
inline void CheckRegistryBehaviour(HKEY scratch) {
    for (DWORD type : {(DWORD)REG_DWORD, (DWORD)REG_BINARY}) {
        SCOPED_TRACE(std::string("four bytes of ") + TypeName(type) +
                     " come back as written, with their type and size");
        ASSERT_EQ(Set(scratch, "Four", type, {0x90, 0x59, 0x01, 0x57}), ERROR_SUCCESS);
        Query q = QueryFour(scratch, "Four");
        EXPECT_EQ(q.result, ERROR_SUCCESS);
        EXPECT_EQ(q.type, type);
        EXPECT_EQ(q.size, 4u);
        EXPECT_EQ(q.buffer, (std::vector<BYTE>{0x90, 0x59, 0x01, 0x57}));
    }

    // What the buffer holds after more than fits is not defined, so the store must not use it.
    for (DWORD type : {(DWORD)REG_BINARY, (DWORD)REG_DWORD}) {
        SCOPED_TRACE(std::string("more than fits, of ") + TypeName(type) +
                     ": ERROR_MORE_DATA and the size needed");
        ASSERT_EQ(Set(scratch, "Eight", type, {8, 0, 0, 0, 0, 0, 0, 0}), ERROR_SUCCESS);
        Query q = QueryFour(scratch, "Eight");
        EXPECT_EQ(q.result, ERROR_MORE_DATA);
        EXPECT_EQ(q.size, 8u);
        ASSERT_EQ(Set(scratch, "Five", type, {1, 2, 3, 4, 5}), ERROR_SUCCESS);
        q = QueryFour(scratch, "Five");
        EXPECT_EQ(q.result, ERROR_MORE_DATA);
        EXPECT_EQ(q.size, 5u);
    }

    Query q;
    {
        SCOPED_TRACE("shorter data fill the front of the buffer and leave the rest as it was");
        ASSERT_EQ(Set(scratch, "One", REG_BINARY, {2}), ERROR_SUCCESS);
        q = QueryFour(scratch, "One", 0x77);
        EXPECT_EQ(q.result, ERROR_SUCCESS);
        EXPECT_EQ(q.size, 1u);
        EXPECT_EQ(q.buffer, (std::vector<BYTE>{2, 0x77, 0x77, 0x77}));
        ASSERT_EQ(Set(scratch, "Two", REG_DWORD, {0x02, 0x01}), ERROR_SUCCESS);
        q = QueryFour(scratch, "Two", 0);
        EXPECT_EQ(q.result, ERROR_SUCCESS);
        EXPECT_EQ(q.type, (DWORD)REG_DWORD);
        EXPECT_EQ(q.size, 2u);
        EXPECT_EQ(q.buffer, (std::vector<BYTE>{0x02, 0x01, 0, 0}));
        ASSERT_EQ(Set(scratch, "None", REG_BINARY, {}), ERROR_SUCCESS);
        q = QueryFour(scratch, "None", 0x77);
        EXPECT_EQ(q.result, ERROR_SUCCESS);
        EXPECT_EQ(q.size, 0u);
    }
    {
        SCOPED_TRACE("a string is data like any other to a reader that does not look at the type");
        ASSERT_EQ(Set(scratch, "Text", REG_SZ, {'8', 0}), ERROR_SUCCESS);
        q = QueryFour(scratch, "Text");
        EXPECT_EQ(q.result, ERROR_SUCCESS);
        EXPECT_EQ(q.type, (DWORD)REG_SZ);
        EXPECT_EQ(q.size, 2u);
        EXPECT_EQ(q.buffer, (std::vector<BYTE>{'8', 0, 0, 0}));
        ASSERT_EQ(Set(scratch, "LongText", REG_SZ, {'1', '2', '3', '4', '5', 0}), ERROR_SUCCESS);
        q = QueryFour(scratch, "LongText");
        EXPECT_EQ(q.result, ERROR_MORE_DATA);
    }
    {
        SCOPED_TRACE("an absent value is not found");
        q = QueryFour(scratch, "Absent", 0x77);
        EXPECT_EQ(q.result, ERROR_FILE_NOT_FOUND);
    }
    {
        // So the generation-23 companion's two spellings name one value.
        SCOPED_TRACE("names match without regard to letter case, and keep the first spelling");
        ASSERT_EQ(Set(scratch, "D3D_D3d_00762911", REG_BINARY, {1, 0, 0, 0}), ERROR_SUCCESS);
        ASSERT_EQ(Set(scratch, "D3d_D3D_00762911", REG_BINARY, {2, 0, 0, 0}), ERROR_SUCCESS);
        q = QueryFour(scratch, "d3d_d3d_00762911");
        EXPECT_EQ(q.result, ERROR_SUCCESS);
        EXPECT_EQ(q.buffer, (std::vector<BYTE>{2, 0, 0, 0}));
        std::vector<std::string> spellings;
        for (DWORD index = 0;; index++) {
            char name[64];
            DWORD length = sizeof(name);
            if (RegEnumValueA(scratch, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            if (std::string(name).find("0076") != std::string::npos)
                spellings.push_back(name);
        }
        EXPECT_EQ(spellings, (std::vector<std::string>{"D3D_D3d_00762911"}));
    }
    HKEY key = nullptr;
    {
        SCOPED_TRACE("a subkey that does not exist does not open and is not made by trying");
        EXPECT_EQ(RegOpenKeyExA(scratch, "Missing", 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegOpenKeyExA(scratch, "Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    }
    {
        // A path left empty must never be opened, or the writes would land on the parent.
        SCOPED_TRACE("an empty subkey path opens the key itself");
        ASSERT_EQ(RegOpenKeyExA(scratch, "", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        EXPECT_EQ(Set(key, "ThroughEmpty", REG_DWORD, {5, 0, 0, 0}), ERROR_SUCCESS);
        RegCloseKey(key);
        q = QueryFour(scratch, "ThroughEmpty");
        EXPECT_EQ(q.result, ERROR_SUCCESS);
        EXPECT_EQ(q.buffer, (std::vector<BYTE>{5, 0, 0, 0}));
    }
}

} // namespace registry_checks

// The behaviour checked on an open scratch key, with the caller's file and line in the trace of any
// failure.
#define CHECK_REGISTRY_BEHAVIOUR(scratch)                                                          \
    do {                                                                                           \
        ::testing::ScopedTrace registryChecksCaller(__FILE__, __LINE__, "registry behaviour");     \
        ::registry_checks::CheckRegistryBehaviour(scratch);                                        \
    } while (0)
