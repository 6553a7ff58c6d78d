#include "support/support.h"

#include "simdriver.h"

namespace support {

const char RunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char RunValueName[] = "Velkari";

bool ReadValue(HKEY root, const std::string& path, const std::string& name, RegistryValue* value) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE, size = 0;
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value->type = type;
        value->data.assign(size, 0);
        if (size != 0)
            result = RegQueryValueExA(key, name.c_str(), nullptr, &type, value->data.data(), &size);
        value->data.resize(size);
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool ValueExists(HKEY root, const std::string& path, const std::string& name) {
    RegistryValue value;
    return ReadValue(root, path, name, &value);
}

bool WriteValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                const void* data, DWORD size) {
    return simdriver::SetValue(root, path, name, type, data, size);
}

bool WriteString(HKEY root, const std::string& path, const std::string& name,
                 const std::string& text) {
    return simdriver::SetString(root, path, name, text);
}

bool DeleteValue(HKEY root, const std::string& path, const std::string& name) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    LONG result = RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

} // namespace support
