/*
 * Reads registry values with their type and raw bytes, and converts between a DWORD and four
 * bytes. A failed open or query gives nullopt, while a value with no data still counts as present.
 */
#include "support/support.h"

#include <iomanip>

namespace support {

void PrintTo(const RegistryValue& value, std::ostream* out) {
    *out << "type " << value.type << ", " << value.data.size() << " bytes";
    // The width applies to one output only, and the cast prints the byte as a number, not a
    // character.
    for (BYTE byte : value.data)
        *out << " " << std::hex << std::setw(2) << std::setfill('0') << (unsigned)byte;
    *out << std::dec;
}

std::optional<RegistryValue> ReadValue(HKEY root, const std::string& path,
                                       const std::string& name) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value;
    DWORD size = 0;
    // Without a buffer this fetches only the type and size; the second query fills the data.
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.data.assign(size, 0);
        if (size != 0)
            result =
                RegQueryValueExA(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
        value.data.resize(size);
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::vector<BYTE> FourBytes(DWORD number) {
    // 0x12345678 becomes 78 56 34 12.
    return {(BYTE)number, (BYTE)(number >> 8), (BYTE)(number >> 16), (BYTE)(number >> 24)};
}

std::optional<DWORD> NumberOf(const RegistryValue& value) {
    if (value.data.size() != 4)
        return std::nullopt;
    const std::vector<BYTE>& d = value.data;
    // The cast keeps a top byte of 0x80 or more from being shifted into an int's sign bit.
    return d[0] | d[1] << 8 | d[2] << 16 | (DWORD)d[3] << 24;
}

bool ValueExists(HKEY root, const std::string& path, const std::string& name) {
    return ReadValue(root, path, name).has_value();
}

} // namespace support
