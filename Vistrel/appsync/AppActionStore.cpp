/*
 * Keeps lists of preset records in memory and converts each list to and from the bytes of its
 * file. Lookups and edits work on the map alone; Load replaces one list from disk and Save writes
 * one back, so edits last only once saved. Find matches loosely, by package parts or file name,
 * while Set and Remove compare the whole stored text. A key has to exist, through AddKey, Load or
 * Save, before Set has an effect.
 */
#include "Vistrel/appsync/AppActionStore.h"

#include "Vistrel/appsync/AppID.h"
#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/RecordBytes.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/files/ExclusiveFile.h"
#include "Platform/files/FileNameSanitizer.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <algorithm>

namespace Lumira {
namespace {

constexpr std::string_view FileSuffix = "_appsyncAction.cfg";
constexpr std::uint32_t RecordBytesOnDisk = sizeof(AppActionRecord);

// The application comes first here although the record stores the value first. The size field gets
// its 1204 from the record's own initialiser.
AppActionRecord MakeRecord(std::u16string_view app, std::u16string_view value)
{
    AppActionRecord record;
    AppSync::SetFieldText(record.value, value);
    AppSync::SetFieldText(record.app, app);
    return record;
}

// Decides whether a stored entry covers the application asked for. The test is one-way: stored
// "c:\tools\edit.exe" matches "edit.exe", but stored "edit.exe" does not match the full path.
bool RecordMatches(std::u16string_view stored, std::u16string_view app)
{
    if (AppID::IsPackagedAppId(stored)) {
        std::u16string name;
        std::u16string publisher;
        AppID::SplitPackagedAppId(stored, name, publisher);
        // Both parts may stand anywhere in the text, so what lies between or around them, such as
        // a version, does not matter.
        return Platform::ContainsOrdinal(app, name) && Platform::ContainsOrdinal(app, publisher);
    }
    if (EqualsIgnoreCasePath(stored, app)) {
        return true;
    }
    std::u16string fileName;
    return GetFileNamePart(stored, fileName) && EqualsIgnoreCasePath(fileName, app);
}

// Collects the file in chunks of up to 65536 bytes. An empty chunk marks the end; a failed read
// drops what was gathered, so a partial file is never parsed.
std::optional<std::string> ReadAll(Platform::ExclusiveFile& file)
{
    std::string bytes;
    for (;;) {
        auto chunk = file.Read(1 << 16);
        if (!chunk) {
            return std::nullopt;
        }
        if (chunk->empty()) {
            return bytes;
        }
        bytes += *chunk;
    }
}

// The system error code of the failure just seen; never 0, so it never reads as success.
DWORD FailureCode()
{
    const DWORD error = Platform::GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_ACCESS_DENIED;
}

} // namespace

bool AppActionStore::Find(const std::u16string& key, std::u16string_view app, std::u16string& value) const
{
    const auto list = lists_.find(key);
    if (list == lists_.end()) {
        return false;
    }
    // The order of the list decides when several records match. On false the caller's value is
    // left as it was.
    for (const AppActionRecord& record : list->second) {
        if (RecordMatches(AppSync::FieldText(record.app), app)) {
            value.assign(AppSync::FieldText(record.value));
            return true;
        }
    }
    return false;
}

void AppActionStore::Set(const std::u16string& key, std::u16string_view app, std::u16string_view value)
{
    const auto list = lists_.find(key);
    if (list == lists_.end()) {
        return;
    }
    for (AppActionRecord& record : list->second) {
        // Compares the whole text, not with RecordMatches, so setting a bare file name does not
        // overwrite a record stored under a full path.
        if (EqualsIgnoreCasePath(AppSync::FieldText(record.app), app)) {
            AppSync::SetFieldText(record.value, value);
            return;
        }
    }
    // New records go last, so an older record that also matches is still found first.
    list->second.push_back(MakeRecord(app, value));
}

// An existing key keeps its records; try_emplace only adds an empty list where there was none.
void AppActionStore::AddKey(const std::u16string& key) { lists_.try_emplace(key); }

void AppActionStore::AddAndSet(const std::u16string& key, std::u16string_view app, std::u16string_view value)
{
    AddKey(key);
    Set(key, app, value);
}

void AppActionStore::Remove(const std::u16string& key, std::u16string_view app)
{
    const auto list = lists_.find(key);
    if (list == lists_.end()) {
        return;
    }
    auto& records = list->second;
    const auto found = std::find_if(records.begin(), records.end(), [&](const AppActionRecord& record) {
        return EqualsIgnoreCasePath(AppSync::FieldText(record.app), app);
    });
    // Only the first match goes, and the key stays even when its list becomes empty.
    if (found != records.end()) {
        records.erase(found);
    }
}

const std::vector<AppActionRecord>* AppActionStore::List(const std::u16string& key) const
{
    const auto list = lists_.find(key);
    // Points at the list inside the map, so later edits or loads of the same key show through it.
    // Pointers to single records do not survive those changes.
    return list == lists_.end() ? nullptr : &list->second;
}

std::optional<std::filesystem::path> AppActionStore::FilePath(const std::u16string& key) const
{
    if (folder_.empty()) {
        return std::nullopt;
    }
    // The key is a display's name: it must stay one file name in the folder.
    const std::string name = Platform::SanitizeFileName(Platform::Utf16ToUtf8(key)) + std::string(FileSuffix);
    return Platform::MapWindowsPath(Platform::Utf16ToUtf8(folder_) + name);
}

std::uint32_t AppActionStore::Load(const std::u16string& key)
{
    std::vector<AppActionRecord> records;
    std::uint32_t result = 0;
    if (const auto path = FilePath(key)) {
        if (auto file = Platform::ExclusiveFile::Open(*path, Platform::ExclusiveFile::Mode::ReadExisting)) {
            if (const auto bytes = ReadAll(*file)) {
                // Bytes that do not parse leave records empty, yet the result is still 1 because
                // the file was read.
                if (auto parsed = ParseFile(*bytes)) {
                    records = std::move(*parsed);
                }
                result = 1;
            }
        }
    }
    // Runs on the failure paths too: the old list is dropped and the key exists afterwards, ready
    // for Set.
    lists_[key] = std::move(records);
    return result;
}

std::uint32_t AppActionStore::Save(const std::u16string& key)
{
    if (folder_.empty()) {
        return 0;
    }
    // Indexing creates a missing key with an empty list. That is written as a header with count 0,
    // which ParseFile turns down, so loading it gives an empty list again.
    const auto& records = lists_[key];
    const auto path = FilePath(key);
    if (!path || !Platform::WriteFileAtomic(*path, FormatFile(records))) {
        // Read directly after the failure, before another call can change the last error. A
        // refused path may have set none, and then the fallback code applies.
        return FailureCode();
    }
    return 0;
}

std::optional<std::vector<AppActionRecord>> AppActionStore::ParseFile(std::string_view bytes)
{
    if (bytes.size() < HeaderBytes) {
        return std::nullopt;
    }
    // Header and count are widened to 64 bits so that the length sum below cannot wrap. Two
    // records need 12 + 2 * 1204 = 2420 bytes.
    const std::uint64_t header = RecordBytes::ReadU32(bytes, 0);
    const std::uint32_t recordSize = RecordBytes::ReadU32(bytes, 4);
    const std::uint64_t count = RecordBytes::ReadU32(bytes, 8);
    if (header < HeaderBytes || header > bytes.size() || recordSize != RecordBytesOnDisk || count == 0 ||
        header + count * recordSize != bytes.size()) {
        return std::nullopt;
    }
    std::vector<AppActionRecord> records;
    // The count has been checked against the real length by now, so a false count cannot ask for a
    // huge reservation.
    records.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(header + i * recordSize);
        // Offsets 604 and 4 are the application and value fields within a record. The record's own
        // size field at offset 0 is not read; MakeRecord sets it afresh.
        records.push_back(MakeRecord(RecordBytes::ReadText(bytes, at + 604), RecordBytes::ReadText(bytes, at + 4)));
    }
    return records;
}

std::string AppActionStore::FormatFile(const std::vector<AppActionRecord>& records)
{
    std::string out;
    out.reserve(HeaderBytes + records.size() * RecordBytesOnDisk);
    RecordBytes::AppendU32(out, HeaderBytes);
    RecordBytes::AppendU32(out, RecordBytesOnDisk);
    RecordBytes::AppendU32(out, static_cast<std::uint32_t>(records.size()));
    for (const AppActionRecord& record : records) {
        // Each record repeats its size, then come the two text fields of 600 bytes each: 4 + 600 +
        // 600 = 1204. The order must stay that of the struct, which ParseFile relies on.
        RecordBytes::AppendU32(out, RecordBytesOnDisk);
        RecordBytes::AppendText(out, AppSync::FieldText(record.value));
        RecordBytes::AppendText(out, AppSync::FieldText(record.app));
    }
    return out;
}

} // namespace Lumira
