// Per-profile action records: for each key (a profile name), which preset to
// apply for which application, and the action file "<folder><key>_appsyncAction.cfg"
// that holds one key's list: a 12-byte header (12, 1204, count), then the records.
//
// No lock of its own: the configuration object that owns it serialises access.
#pragma once

#include "Vistrel/appsync/AppActionRecord.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class AppActionStore {
public:
    static constexpr std::uint32_t HeaderBytes = 12;

    // The preset for an application: the first record that matches, in list order.
    bool Find(const std::u16string& key, std::u16string_view app, std::u16string& value) const;
    // On an existing key only: the first record whose `app` equals app ignoring
    // case gets the value (its `app` text kept), else a record is appended.
    void Set(const std::u16string& key, std::u16string_view app, std::u16string_view value);
    void AddKey(const std::u16string& key);
    void AddAndSet(const std::u16string& key, std::u16string_view app, std::u16string_view value);
    void Remove(const std::u16string& key, std::u16string_view app);

    // Replaces the key's list with its file's records. 0 when there is no
    // folder or the file cannot be opened, 1 when it was read (a damaged file
    // gives an empty list).
    std::uint32_t Load(const std::u16string& key);
    // Writes the key's list (the old file stays until the new one is whole).
    // 0 when written or when there is no folder; otherwise the system error code.
    std::uint32_t Save(const std::u16string& key);

    // Ends with "\"; empty: no file is read or written.
    void SetFolder(std::u16string folder) { folder_ = std::move(folder); }
    const std::u16string& Folder() const { return folder_; }

    // The key's records; null when the key does not exist.
    const std::vector<AppActionRecord>* List(const std::u16string& key) const;
    // The host path of the key's file; none when the folder is empty or the path is refused.
    std::optional<std::filesystem::path> FilePath(const std::u16string& key) const;

    // The records of an action file, or none when it does not add up (too short,
    // a header under 12 bytes or past the end, a record size other than 1204,
    // a count that does not match the length, no records).
    static std::optional<std::vector<AppActionRecord>> ParseFile(std::string_view bytes);
    static std::string FormatFile(const std::vector<AppActionRecord>& records);

private:
    std::map<std::u16string, std::vector<AppActionRecord>> lists_;
    std::u16string folder_;
};

} // namespace Lumira
