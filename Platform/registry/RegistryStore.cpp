/*
 * Stores each registry hive as one file under the state root and carries out key and value
 * operations on the tree parsed from it. Reads check the path, ask for an injected fault, load the
 * hive and walk to the key; changes do the same checks and then run inside Modify, which holds a
 * lock file from the re-read to the write. Parsed trees are shared through a cache guarded by a
 * mutex and are never edited in place: a change works on a copy, which then replaces the cached
 * tree. Failures travel as returned statuses, and the file work restores the caller's last error.
 */
#include "Platform/registry/RegistryStore.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/registry/HiveDocument.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryFaults.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_map>

namespace Platform {

namespace {

using RegistryDetail::KeyNode;

constexpr LSTATUS Status(DWORD error) { return static_cast<LSTATUS>(error); }

// The last parse of each hive file, reused while the file's bytes stay the same.
struct CachedHive {
    // The exact bytes `root` was parsed from; comparing them is what tells a current entry from an
    // outdated one, whichever process wrote the file.
    std::string content;
    std::shared_ptr<const KeyNode> root; // null: the content is not a hive
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, CachedHive> g_cache;
// Open keys are their holders' to close; the parsed hives are only a cache.
const bool g_cacheReset = (RegisterProcessReset([] {
    std::lock_guard lock(g_cacheMutex);
    g_cache.clear();
}), true);

// `root` is set exactly when `status` is ERROR_SUCCESS, so callers must test the status before
// they use the tree.
struct LoadedHive {
    LSTATUS status = ERROR_SUCCESS;
    std::shared_ptr<const KeyNode> root;
};

LoadedHive LoadHive(const std::filesystem::path& file)
{
    // The file calls may change the thread's last error, which belongs to the caller. The read's
    // own error has to be fetched before the old one is put back.
    const DWORD callersError = GetLastError();
    auto content = ReadWholeFile(file);
    const DWORD readError = GetLastError();
    SetLastError(callersError);
    if (!content) {
        // A hive that was never written counts as an empty one, so a first read finds no keys and
        // a first change can start from a bare root.
        if (readError == ERROR_FILE_NOT_FOUND || readError == ERROR_PATH_NOT_FOUND) {
            return {ERROR_SUCCESS, std::make_shared<const KeyNode>()};
        }
        // Other read errors must not pass for an empty hive: Modify would then write a nearly
        // empty tree over the existing file.
        return {Status(ERROR_REGISTRY_IO_FAILED), nullptr};
    }
    if (content->empty()) {
        return {ERROR_SUCCESS, std::make_shared<const KeyNode>()};
    }

    std::lock_guard lock(g_cacheMutex);
    auto& cached = g_cache[file.string()];
    // A new entry starts with empty content, and empty files have returned above, so the first
    // load of a file differs here and is parsed.
    if (cached.content != *content) {
        auto parsed = RegistryDetail::ParseHive(*content);
        if (!parsed) {
            OutputDebugText("Registry: the hive file " + file.string() + " cannot be read; it is left unchanged");
        }
        // Content that failed to parse is remembered too, with a null root, so the same bytes are
        // neither parsed nor reported again on the next call.
        cached.content = std::move(*content);
        cached.root = parsed ? std::make_shared<const KeyNode>(std::move(*parsed)) : nullptr;
    }
    if (!cached.root) {
        return {Status(ERROR_REGISTRY_CORRUPT), nullptr};
    }
    return {ERROR_SUCCESS, cached.root};
}

// Stores the tree just written together with its text, so that the next load finds equal bytes and
// skips the parse.
void RememberHive(const std::filesystem::path& file, std::string content, KeyNode root)
{
    std::lock_guard lock(g_cacheMutex);
    g_cache[file.string()] = {std::move(content), std::make_shared<const KeyNode>(std::move(root))};
}

// An exclusive flock on the hive's lock file; every change of every process
// passes through it, so no change is lost between a read and its write.
class HiveLock {
public:
    explicit HiveLock(const std::filesystem::path& file)
    {
        // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, and with it
        // the lock. Each HiveLock opens the file anew, so flock also keeps threads of one process
        // apart; taking a second lock on the same hive inside the first would block forever.
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            // A signal may interrupt the wait; only that case is tried again.
            if (errno != EINTR) {
                ::close(fd_);
                // Marks the lock as not held and keeps the destructor from closing the descriptor
                // a second time.
                fd_ = -1;
                return;
            }
        }
    }
    ~HiveLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Follows `key` level by level and gives null as soon as one is missing. An empty path gives
// `node` itself, the hive's root. As a template it serves const trees for reads and mutable copies
// for changes.
template <class Node>
Node* Walk(Node* node, RegistryPath key)
{
    for (const auto& level : key) {
        if (!node) {
            return nullptr;
        }
        node = node->FindSubKey(level);
    }
    return node;
}

// An empty path is valid and means the hive's root; DeleteKey refuses that case for itself.
bool IsValidPath(RegistryPath key)
{
    if (key.size() > RegistryDetail::kMaxKeyDepth) {
        return false;
    }
    return std::all_of(key.begin(), key.end(), [](const std::string& level) {
        return RegistryDetail::IsValidKeyName(level);
    });
}

// Name lengths are counted in UTF-16 units, not in the UTF-8 bytes held here: "é" is 2 bytes but 1
// unit.
DWORD Units(std::string_view name) { return static_cast<DWORD>(Utf8ToUtf16(name).size()); }

// Re-reads the hive under its lock, lets `change` edit a copy, and writes the
// copy back when `change` succeeded and changed something.
template <class Change>
LSTATUS Modify(const std::filesystem::path& stateRoot, RegistryHive hive, Change&& change)
{
    const std::filesystem::path folder = stateRoot / "registry";
    const DWORD callersError = GetLastError();
    const bool folderReady = CreateDirectoryChain(folder);
    SetLastError(callersError);
    if (!folderReady) {
        return Status(ERROR_REGISTRY_IO_FAILED);
    }
    const std::string name(HiveShortName(hive));
    HiveLock lock(folder / (name + ".lock"));
    if (!lock.Held()) {
        return Status(ERROR_REGISTRY_IO_FAILED);
    }
    const std::filesystem::path file = folder / (name + ".json");
    // Loaded only once the lock is held; a tree read earlier could miss another process's change,
    // and writing it back would undo that change.
    const LoadedHive loaded = LoadHive(file);
    if (loaded.status != ERROR_SUCCESS) {
        return loaded.status;
    }
    // The cached tree may be in use by readers, so the edit goes to a deep copy. If `change` or
    // the write fails, the copy is dropped and the cache still matches the file.
    KeyNode root = *loaded.root;
    bool changed = false;
    const LSTATUS status = change(root, changed);
    // `change` must set `changed` for its edit to be saved; success without it returns here and
    // the file is not rewritten.
    if (status != ERROR_SUCCESS || !changed) {
        return status;
    }
    std::string text = RegistryDetail::SerializeHive(root);
    const bool written = WriteFileAtomic(file, text);
    SetLastError(callersError);
    if (!written) {
        return Status(ERROR_REGISTRY_IO_FAILED);
    }
    // Runs after the write has succeeded and still under the hive's lock, so the cache does not
    // get ahead of the file.
    RememberHive(file, std::move(text), std::move(root));
    return ERROR_SUCCESS;
}

// Finds `key` for a read and lets `read` see its node; every read fails alike
// on a bad path, an injected read fault, an unreadable hive or a missing key.
template <class Read>
LSTATUS ReadKey(const std::filesystem::path& file, RegistryHive hive, RegistryPath key, Read&& read)
{
    if (!IsValidPath(key)) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    if (auto fault = RegistryFaultFor(RegistryFault::Read, hive, key)) {
        return *fault;
    }
    // The shared pointer keeps the tree alive while `read` runs, even if another thread replaces
    // the cache entry. The node must not be kept afterwards, so readers copy out what they need.
    const LoadedHive loaded = LoadHive(file);
    if (loaded.status != ERROR_SUCCESS) {
        return loaded.status;
    }
    const KeyNode* node = Walk(loaded.root.get(), key);
    if (!node) {
        // A missing key here is reported as deleted, which sets it apart from the
        // ERROR_FILE_NOT_FOUND that QueryValue gives for a missing value in an existing key.
        return Status(ERROR_KEY_DELETED);
    }
    return read(*node);
}

// Modify for a change of one existing key's values; `change` sees the key's node.
template <class Change>
LSTATUS ModifyKey(const std::filesystem::path& stateRoot, RegistryHive hive, RegistryPath key, Change&& change)
{
    if (!IsValidPath(key)) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    if (auto fault = RegistryFaultFor(RegistryFault::Write, hive, key)) {
        return *fault;
    }
    return Modify(stateRoot, hive, [&](KeyNode& root, bool& changed) -> LSTATUS {
        // Walks the fresh copy, since the key may have been removed before the lock was obtained.
        KeyNode* node = Walk(&root, key);
        if (!node) {
            return Status(ERROR_KEY_DELETED);
        }
        return change(*node, changed);
    });
}

} // namespace

std::string_view HiveShortName(RegistryHive hive)
{
    switch (hive) {
    case RegistryHive::ClassesRoot:
        return "HKCR";
    case RegistryHive::CurrentUser:
        return "HKCU";
    case RegistryHive::LocalMachine:
        return "HKLM";
    }
    // Reached only by a number that is none of the enumerators.
    return "HKLM";
}

RegistryStore::RegistryStore(std::filesystem::path stateRoot) : root_(std::move(stateRoot)) {}

RegistryStore RegistryStore::Current() { return RegistryStore(StateRoot()); }

std::filesystem::path RegistryStore::HiveFile(RegistryHive hive) const
{
    return root_ / "registry" / (std::string(HiveShortName(hive)) + ".json");
}

LSTATUS RegistryStore::OpenKey(RegistryHive hive, RegistryPath key) const
{
    if (!IsValidPath(key)) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    if (auto fault = RegistryFaultFor(RegistryFault::Open, hive, key)) {
        return *fault;
    }
    const LoadedHive loaded = LoadHive(HiveFile(hive));
    if (loaded.status != ERROR_SUCCESS) {
        return loaded.status;
    }
    return Walk(loaded.root.get(), key) ? ERROR_SUCCESS : Status(ERROR_FILE_NOT_FOUND);
}

LSTATUS RegistryStore::CreateKey(RegistryHive hive, RegistryPath key, bool* created) const
{
    if (created) {
        *created = false;
    }
    if (!IsValidPath(key)) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    // Creating needs both the open and the write permission, so either kind of fault stops it,
    // even when the key already exists.
    if (auto fault = RegistryFaultFor(RegistryFault::Open, hive, key)) {
        return *fault;
    }
    if (auto fault = RegistryFaultFor(RegistryFault::Write, hive, key)) {
        return *fault;
    }
    // A first look without the lock: an existing key needs no change, so the call can succeed
    // without waiting for writers.
    const LoadedHive loaded = LoadHive(HiveFile(hive));
    if (loaded.status != ERROR_SUCCESS) {
        return loaded.status;
    }
    if (Walk(loaded.root.get(), key)) {
        return ERROR_SUCCESS;
    }
    return Modify(root_, hive, [&](KeyNode& root, bool& changed) -> LSTATUS {
        KeyNode* node = &root;
        // Walks again under the lock, because another process may have added levels since the
        // first look. With only "Software" present, the path Software, App, Settings adds App and
        // then Settings, all saved by one write.
        for (const auto& level : key) {
            KeyNode* next = node->FindSubKey(level);
            if (!next) {
                node->subKeys.push_back(KeyNode{level, {}, {}});
                // Taken after push_back, which may move the siblings to new storage. `node` itself
                // stays valid, as it lives in its parent's vector, which is not touched.
                next = &node->subKeys.back();
                changed = true;
            }
            node = next;
        }
        if (created) {
            *created = changed;
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegistryStore::DeleteKey(RegistryHive hive, RegistryPath key) const
{
    if (!IsValidPath(key)) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    // The hive's root cannot be deleted. This test must also come before key.size() - 1 below,
    // which would wrap for an empty path.
    if (key.empty()) {
        return Status(ERROR_ACCESS_DENIED);
    }
    if (auto fault = RegistryFaultFor(RegistryFault::Write, hive, key)) {
        return *fault;
    }
    return Modify(root_, hive, [&](KeyNode& root, bool& changed) -> LSTATUS {
        KeyNode* parent = Walk(&root, key.first(key.size() - 1));
        if (!parent) {
            return Status(ERROR_FILE_NOT_FOUND);
        }
        auto it = std::find_if(parent->subKeys.begin(), parent->subKeys.end(),
                               [&](const KeyNode& sub) { return EqualsIgnoreCase(sub.name, key.back()); });
        if (it == parent->subKeys.end()) {
            return Status(ERROR_FILE_NOT_FOUND);
        }
        // Only a key without subkeys can go, so a tree has to be deleted from its leaves upwards.
        // Its values are removed with it.
        if (!it->subKeys.empty()) {
            return Status(ERROR_ACCESS_DENIED);
        }
        parent->subKeys.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegistryStore::QueryValue(RegistryHive hive, RegistryPath key, std::string_view name,
                                  RegistryValue& out) const
{
    return ReadKey(HiveFile(hive), hive, key, [&](const KeyNode& node) -> LSTATUS {
        const RegistryValue* value = node.FindValue(name);
        if (!value) {
            return Status(ERROR_FILE_NOT_FOUND);
        }
        out = *value;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegistryStore::SetValue(RegistryHive hive, RegistryPath key, std::string_view name, DWORD type,
                                std::span<const BYTE> data) const
{
    // Checked before the hive is locked or loaded, so a bad name costs no file access.
    if (!RegistryDetail::IsValidValueName(name)) {
        return Status(ERROR_INVALID_PARAMETER);
    }
    return ModifyKey(root_, hive, key, [&](KeyNode& node, bool& changed) -> LSTATUS {
        std::vector<BYTE> bytes(data.begin(), data.end());
        if (RegistryValue* value = node.FindValue(name)) {
            // Compared before the bytes are moved away. Setting the same type and data again
            // leaves `changed` false and saves a rewrite of the hive. The stored spelling of the
            // name is kept; only type and data are replaced.
            changed = value->type != type || value->data != bytes;
            value->type = type;
            value->data = std::move(bytes);
        } else {
            node.values.push_back(RegistryValue{std::string(name), type, std::move(bytes)});
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegistryStore::DeleteValue(RegistryHive hive, RegistryPath key, std::string_view name) const
{
    return ModifyKey(root_, hive, key, [&](KeyNode& node, bool& changed) -> LSTATUS {
        auto it = std::find_if(node.values.begin(), node.values.end(),
                               [&](const RegistryValue& value) { return EqualsIgnoreCase(value.name, name); });
        if (it == node.values.end()) {
            return Status(ERROR_FILE_NOT_FOUND);
        }
        node.values.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegistryStore::EnumKey(RegistryHive hive, RegistryPath key, DWORD index, std::string& name) const
{
    return ReadKey(HiveFile(hive), hive, key, [&](const KeyNode& node) -> LSTATUS {
        // The index is a position in the tree as it is at this call. Removing a key moves later
        // ones down by one, so a loop that deletes while counting up would skip some.
        if (index >= node.subKeys.size()) {
            return Status(ERROR_NO_MORE_ITEMS);
        }
        name = node.subKeys[index].name;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegistryStore::EnumValue(RegistryHive hive, RegistryPath key, DWORD index, RegistryValue& out) const
{
    return ReadKey(HiveFile(hive), hive, key, [&](const KeyNode& node) -> LSTATUS {
        if (index >= node.values.size()) {
            return Status(ERROR_NO_MORE_ITEMS);
        }
        out = node.values[index];
        return ERROR_SUCCESS;
    });
}

LSTATUS RegistryStore::QueryInfo(RegistryHive hive, RegistryPath key, RegistryKeyInfo& out) const
{
    return ReadKey(HiveFile(hive), hive, key, [&](const KeyNode& node) -> LSTATUS {
        // Clears what the caller passed in, since the maxima below only grow and old values would
        // survive. A key without subkeys or values thus reports zeros.
        out = {};
        out.subKeys = static_cast<DWORD>(node.subKeys.size());
        out.values = static_cast<DWORD>(node.values.size());
        for (const auto& sub : node.subKeys) {
            out.maxSubKeyLength = std::max(out.maxSubKeyLength, Units(sub.name));
        }
        for (const auto& value : node.values) {
            out.maxValueNameLength = std::max(out.maxValueNameLength, Units(value.name));
            // Data is measured in bytes, unlike the names, and includes whatever terminating NULs
            // are stored with it.
            out.maxValueLength = std::max(out.maxValueLength, static_cast<DWORD>(value.data.size()));
        }
        return ERROR_SUCCESS;
    });
}

} // namespace Platform
