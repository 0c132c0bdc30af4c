/*
 * Implements the registry calls as a thin layer that turns a handle into a hive and a path and
 * hands the work to RegistryStore. A call resolves its handle, adds the levels of a sub-key if it
 * takes one, asks the current store and returns a status; value reads share one routine that fills
 * the caller's buffer. The state kept here is the table of open handles and the next id, both
 * under one mutex that is released before the store is called. Opening or creating a key adds an
 * entry that stays until RegCloseKey removes it.
 */
#include "Platform/registry/Registry.h"

#include "Platform/core/Text.h"
#include "Platform/registry/HiveDocument.h"
#include "Platform/registry/RegistryData.h"
#include "Platform/registry/RegistryStore.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Platform {

namespace {

constexpr LSTATUS Status(DWORD error) { return static_cast<LSTATUS>(error); }

// A handle names a key by its path; every call looks the key up again, so a
// handle sees what other processes changed since it was opened.
struct OpenedKey {
    RegistryHive hive;
    std::vector<std::string> path;
};

// Guards both the table and the next id.
std::mutex g_handlesMutex;
std::unordered_map<std::uintptr_t, OpenedKey> g_handles;
// Ids go 0x1000, 0x1004 and so on. Closing a handle does not give its id back, so a stale handle
// does not come to name the next key opened.
std::uintptr_t g_nextHandle = 0x1000;

// The predefined roots are not in the table and are matched first, with an empty path. Any other
// handle, null included, must be found in the table.
std::optional<OpenedKey> Resolve(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT) {
        return OpenedKey{RegistryHive::ClassesRoot, {}};
    }
    if (key == HKEY_CURRENT_USER) {
        return OpenedKey{RegistryHive::CurrentUser, {}};
    }
    if (key == HKEY_LOCAL_MACHINE) {
        return OpenedKey{RegistryHive::LocalMachine, {}};
    }
    std::lock_guard lock(g_handlesMutex);
    const auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == g_handles.end()) {
        return std::nullopt;
    }
    // Returns a copy, so the caller can go on without the lock even if another thread closes the
    // handle meanwhile.
    return it->second;
}

HKEY NewHandle(OpenedKey key)
{
    std::lock_guard lock(g_handlesMutex);
    const std::uintptr_t id = g_nextHandle;
    g_nextHandle += 4;
    g_handles.emplace(id, std::move(key));
    return reinterpret_cast<HKEY>(id);
}

// The key below `key` named by `subKey`, or the status to fail with.
std::optional<OpenedKey> Below(HKEY key, std::string_view subKey, LSTATUS& status)
{
    auto base = Resolve(key);
    if (!base) {
        status = Status(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    auto levels = RegistryDetail::SplitKeyPath(subKey);
    // The limit holds for the whole path, not just the part passed in: a handle 510 levels deep
    // plus 3 more makes 513 and is refused. An empty sub-key adds nothing and leaves the key
    // itself.
    if (!levels || base->path.size() + levels->size() > RegistryDetail::kMaxKeyDepth) {
        status = Status(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    base->path.insert(base->path.end(), levels->begin(), levels->end());
    status = ERROR_SUCCESS;
    return base;
}

// Hands out a value under the size protocol of the reads. The type is set even when the buffer is
// too small. For 10 bytes of data and a size of 4, the size becomes 10, the buffer stays untouched
// and the status is ERROR_MORE_DATA.
LSTATUS Deliver(DWORD valueType, const std::vector<BYTE>& bytes, DWORD* type, BYTE* data, DWORD* size)
{
    if (type) {
        *type = valueType;
    }
    // Without a size there is no buffer either, since ReadValue refuses that pair, so the caller
    // wanted at most the type.
    if (!size) {
        return ERROR_SUCCESS;
    }
    const auto needed = static_cast<DWORD>(bytes.size());
    if (data && *size < needed) {
        *size = needed;
        return Status(ERROR_MORE_DATA);
    }
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (data && needed > 0) {
        std::memcpy(data, bytes.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// UTF-16LE as stored, NULs included, to 8-bit text.
std::vector<BYTE> Narrow(const std::vector<BYTE>& bytes)
{
    // The NULs are converted like other characters, so terminators survive: 41 00 00 00 becomes 41
    // 00.
    const std::string text = Utf16ToUtf8(RegistryDetail::Utf16LeUnits(bytes));
    return std::vector<BYTE>(text.begin(), text.end());
}

// One value of the key behind `key`, read by `fetch` and handed out as every
// value read hands it out.
template <class Fetch>
LSTATUS ReadValue(HKEY key, DWORD* type, BYTE* data, DWORD* size, Fetch&& fetch)
{
    if (data && !size) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    const auto opened = Resolve(key);
    if (!opened) {
        return Status(ERROR_INVALID_HANDLE);
    }
    RegistryValue value;
    // The value is read into a local first, so on failure the caller's type, buffer and size are
    // left alone.
    const LSTATUS status = fetch(RegistryStore::Current(), *opened, value);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    return Deliver(value.type, value.data, type, data, size);
}

LSTATUS Query(HKEY key, std::string_view name, DWORD* type, BYTE* data, DWORD* size, bool narrow)
{
    const auto fetch = [&](const RegistryStore& store, const OpenedKey& opened, RegistryValue& value) {
        const LSTATUS status = store.QueryValue(opened.hive, opened.path, name, value);
        // Narrowing comes before the size is worked out, so the caller sees the size of the 8-bit
        // text: "AB" with its NUL counts 3 bytes instead of 6. Other types pass unchanged.
        if (status == ERROR_SUCCESS && narrow && IsTextType(value.type)) {
            value.data = Narrow(value.data);
        }
        return status;
    };
    return ReadValue(key, type, data, size, fetch);
}

} // namespace

LSTATUS RegOpenKeyEx(HKEY key, std::string_view subKey, HKEY* result)
{
    if (!result) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    *result = nullptr;
    LSTATUS status = ERROR_SUCCESS;
    auto target = Below(key, subKey, status);
    if (!target) {
        return status;
    }
    // The store confirms that the key exists before a handle is made, so a failed open leaves no
    // entry in the table and a null result.
    status = RegistryStore::Current().OpenKey(target->hive, target->path);
    if (status == ERROR_SUCCESS) {
        *result = NewHandle(std::move(*target));
    }
    return status;
}

LSTATUS RegCreateKeyEx(HKEY key, std::string_view subKey, HKEY* result, DWORD* disposition)
{
    if (!result) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    *result = nullptr;
    LSTATUS status = ERROR_SUCCESS;
    auto target = Below(key, subKey, status);
    if (!target) {
        return status;
    }
    bool created = false;
    status = RegistryStore::Current().CreateKey(target->hive, target->path, &created);
    if (status == ERROR_SUCCESS) {
        // Set only on success; after a failure the caller's disposition keeps its old content.
        if (disposition) {
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        }
        *result = NewHandle(std::move(*target));
    }
    return status;
}

LSTATUS RegCloseKey(HKEY key)
{
    // These handles have no table entry, so the erase below would report them as invalid.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        return ERROR_SUCCESS;
    }
    std::lock_guard lock(g_handlesMutex);
    // Erase returns how many entries went, so closing the same handle twice fails the second time.
    return g_handles.erase(reinterpret_cast<std::uintptr_t>(key)) == 1 ? ERROR_SUCCESS : Status(ERROR_INVALID_HANDLE);
}

LSTATUS RegQueryValueEx(HKEY key, std::string_view name, DWORD* type, BYTE* data, DWORD* size)
{
    return Query(key, name, type, data, size, false);
}

LSTATUS RegQueryValueExA(HKEY key, std::string_view name, DWORD* type, BYTE* data, DWORD* size)
{
    return Query(key, name, type, data, size, true);
}

LSTATUS RegSetValueEx(HKEY key, std::string_view name, DWORD type, const BYTE* data, DWORD size)
{
    // Null data with size 0 is allowed and stores an empty value.
    if (!data && size > 0) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    const auto opened = Resolve(key);
    if (!opened) {
        return Status(ERROR_INVALID_HANDLE);
    }
    const std::span<const BYTE> bytes = data ? std::span<const BYTE>(data, size) : std::span<const BYTE>();
    return RegistryStore::Current().SetValue(opened->hive, opened->path, name, type, bytes);
}

LSTATUS RegDeleteValue(HKEY key, std::string_view name)
{
    const auto opened = Resolve(key);
    if (!opened) {
        return Status(ERROR_INVALID_HANDLE);
    }
    return RegistryStore::Current().DeleteValue(opened->hive, opened->path, name);
}

LSTATUS RegDeleteKey(HKEY key, std::string_view subKey)
{
    LSTATUS status = ERROR_SUCCESS;
    const auto target = Below(key, subKey, status);
    if (!target) {
        return status;
    }
    // An empty sub-key targets the key behind the handle itself. Handles open on the deleted key
    // keep their entries, and later calls through them look the path up anew.
    return RegistryStore::Current().DeleteKey(target->hive, target->path);
}

LSTATUS RegDeleteKeyValue(HKEY key, std::string_view subKey, std::string_view name)
{
    LSTATUS status = ERROR_SUCCESS;
    const auto target = Below(key, subKey, status);
    if (!target) {
        return status;
    }
    const RegistryStore store = RegistryStore::Current();
    // Opening first lets a missing sub-key be reported with the status an open would give, before
    // any delete is tried.
    status = store.OpenKey(target->hive, target->path);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    status = store.DeleteValue(target->hive, target->path, name);
    // The key can also vanish between the two store calls. The caller gave a path to it and not a
    // handle, so this is reported as not found.
    return status == Status(ERROR_KEY_DELETED) ? Status(ERROR_FILE_NOT_FOUND) : status;
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, std::string* name, DWORD nameCapacity)
{
    if (!name) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    const auto opened = Resolve(key);
    if (!opened) {
        return Status(ERROR_INVALID_HANDLE);
    }
    std::string found;
    const LSTATUS status = RegistryStore::Current().EnumKey(opened->hive, opened->path, index, found);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // Counts the NUL: a name of 255 units needs 256, which is the default capacity. The name is
    // written only after this check.
    if (Utf8ToUtf16(found).size() + 1 > nameCapacity) {
        return Status(ERROR_MORE_DATA);
    }
    *name = std::move(found);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type, BYTE* data, DWORD* size)
{
    const auto fetch = [&](const RegistryStore& store, const OpenedKey& opened, RegistryValue& value) {
        const LSTATUS status = store.EnumValue(opened.hive, opened.path, index, value);
        // The name is handed over before the data are delivered, so it is already set when a small
        // buffer gives ERROR_MORE_DATA. It has no capacity limit here, unlike in RegEnumKeyEx.
        if (status == ERROR_SUCCESS && name) {
            *name = value.name;
        }
        return status;
    };
    return ReadValue(key, type, data, size, fetch);
}

LSTATUS RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values,
                        DWORD* maxValueNameLength, DWORD* maxValueLength)
{
    const auto opened = Resolve(key);
    if (!opened) {
        return Status(ERROR_INVALID_HANDLE);
    }
    // The numbers come from a single store query, and none of the outputs is touched if it fails.
    RegistryKeyInfo info;
    const LSTATUS status = RegistryStore::Current().QueryInfo(opened->hive, opened->path, info);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (subKeys) {
        *subKeys = info.subKeys;
    }
    if (maxSubKeyLength) {
        *maxSubKeyLength = info.maxSubKeyLength;
    }
    if (values) {
        *values = info.values;
    }
    if (maxValueNameLength) {
        *maxValueNameLength = info.maxValueNameLength;
    }
    if (maxValueLength) {
        *maxValueLength = info.maxValueLength;
    }
    return ERROR_SUCCESS;
}

} // namespace Platform
