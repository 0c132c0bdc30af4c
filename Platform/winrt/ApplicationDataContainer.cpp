/*
 * Keeps settings as a JSON object of typed values, one file per locality. Every operation goes
 * through WithStore, which takes a file lock, and then reads the whole store; Insert and Remove
 * also write it back before the lock is released. No values are cached between calls, so two calls
 * are two separate transactions. Failures in the steps here are thrown through Fail.
 */
#include "Platform/winrt/ApplicationDataContainer.h"

#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/winrt/PackageFolderName.h"
#include "Platform/winrt/PackageIdentity.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace Platform {

namespace {

using Json = nlohmann::json;
using Store = std::map<std::string, ApplicationDataValue, std::less<>>;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("application data: " + what); }

// Held for the whole read or read-change-write of one store.
class StoreLock {
public:
    // Blocks until the lock is free. Each StoreLock opens the file itself, and flock belongs to
    // that open file, so threads of one process exclude each other too. For the same reason,
    // taking the lock again inside a WithStore callback can wait forever when either lock is
    // exclusive.
    StoreLock(const std::filesystem::path& lockPath, bool exclusive)
    {
        fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0 || flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // by hand.
            if (fd_ >= 0) {
                close(fd_);
            }
            Fail("the store cannot be locked");
        }
    }
    // Closing the descriptor releases the lock.
    ~StoreLock() { close(fd_); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int fd_ = -1;
};

// The type is stored beside the value because a JSON number alone cannot tell Int32 from UInt32:
// an Int32 of 5 becomes {"type":"Int32","value":5}.
Json EntryToJson(const ApplicationDataCompositeEntry& entry)
{
    return std::visit(
        [](const auto& value) -> Json {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return {{"type", "String"}, {"value", value}};
            } else if constexpr (std::is_same_v<T, bool>) {
                return {{"type", "Boolean"}, {"value", value}};
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return {{"type", "Int32"}, {"value", value}};
            } else {
                return {{"type", "UInt32"}, {"value", value}};
            }
        },
        entry);
}

Json ValueToJson(const ApplicationDataValue& value)
{
    if (const auto* composite = std::get_if<ApplicationDataCompositeValue>(&value)) {
        Json members = Json::object();
        for (const auto& [key, entry] : *composite) {
            members[key] = EntryToJson(entry);
        }
        return {{"type", "Composite"}, {"value", members}};
    }
    return std::visit(
        [](const auto& plain) -> Json {
            if constexpr (std::is_same_v<std::decay_t<decltype(plain)>, ApplicationDataCompositeValue>) {
                // Never reached, as composites returned above, but std::visit needs a branch that
                // compiles for every alternative.
                return {};
            } else {
                return EntryToJson(ApplicationDataCompositeEntry(plain));
            }
        },
        value);
}

template <class T>
T Bounded(const Json& number)
{
    const auto value = JsonAs<T>(number);
    // A number that does not convert throws; it is not clamped or wrapped.
    if (!value) {
        Fail("a number is not an integer of its range");
    }
    return *value;
}

ApplicationDataCompositeEntry EntryFromJson(const Json& json)
{
    const auto type = JsonMemberAs<std::string>(json, "type");
    const Json* value = JsonMember(json, "value");
    if (!type || !value) {
        Fail("a value has no type");
    }
    if (*type == "String") {
        if (auto text = JsonAs<std::string>(*value)) {
            return std::move(*text);
        }
    } else if (*type == "Boolean") {
        if (const auto flag = JsonAs<bool>(*value)) {
            return *flag;
        }
    } else if (*type == "Int32") {
        return Bounded<std::int32_t>(*value);
    } else if (*type == "UInt32") {
        return Bounded<std::uint32_t>(*value);
    }
    // Also reached when a String or Boolean tag has a value of another kind, and for a Composite
    // tag inside a composite, so composites cannot nest.
    Fail("a value has an unknown type");
}

ApplicationDataValue ValueFromJson(const Json& json)
{
    // A missing type compares unequal here and is then rejected by EntryFromJson.
    if (JsonMemberAs<std::string>(json, "type") == "Composite") {
        const Json* members = JsonMember(json, "value");
        if (!members || !members->is_object()) {
            Fail("a composite value is not an object");
        }
        ApplicationDataCompositeValue composite;
        for (const auto& [key, entry] : members->items()) {
            composite.emplace(key, EntryFromJson(entry));
        }
        return composite;
    }
    // Moves the value from the four-type variant into the wider one, which has no direct
    // conversion from it.
    return std::visit([](auto&& plain) -> ApplicationDataValue { return plain; }, EntryFromJson(json));
}

std::filesystem::path StoreFolder()
{
    const auto family = PlainStateName(PackageIdentity::FamilyName());
    if (!family) {
        Fail("the package family name is no folder name");
    }
    return StateRoot() / "winrt" / "settings" / *family;
}

Store ReadStore(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return {};
    }
    const auto text = ReadWholeFile(path);
    if (!text) {
        Fail("the store cannot be read");
    }
    const Json json = ParseJsonOrDiscarded<Json>(*text);
    // Throwing here also protects the file: Insert and Remove read first, so a damaged store is
    // not replaced by a nearly empty one.
    if (!json.is_object()) {
        Fail("the store is damaged");
    }
    Store store;
    for (const auto& [key, value] : json.items()) {
        store.emplace(key, ValueFromJson(value));
    }
    return store;
}

void WriteStore(const std::filesystem::path& path, const Store& store)
{
    Json json = Json::object();
    for (const auto& [key, value] : store) {
        json[key] = ValueToJson(value);
    }
    if (!WriteFileAtomic(path, json.dump(2))) {
        Fail("the store cannot be written");
    }
}

} // namespace

std::filesystem::path ApplicationDataContainer::StorePath() const
{
    return StoreFolder() / (locality_ == ApplicationDataLocality::Local ? "local.json" : "roaming.json");
}

namespace {

template <class Work>
auto WithStore(const std::filesystem::path& path, bool exclusive, Work work)
{
    // The folder comes first because the lock file lives in it; even a Lookup can therefore create
    // both.
    if (!CreateDirectoryChain(path.parent_path())) {
        Fail("the store's folder cannot be made");
    }
    std::filesystem::path lockPath = path;
    // The lock is on a neighbour such as local.json.lock, not on the store. Writing replaces the
    // store file, and a lock held on the old file would not stop someone who opens the new one.
    lockPath += ".lock";
    StoreLock lock(lockPath, exclusive);
    // The result is built before the lock is released.
    return work();
}

} // namespace

std::optional<ApplicationDataValue> ApplicationDataContainer::Lookup(std::string_view key) const
{
    const auto path = StorePath();
    return WithStore(path, false, [&]() -> std::optional<ApplicationDataValue> {
        Store store = ReadStore(path);
        const auto found = store.find(key);
        if (found == store.end()) {
            return std::nullopt;
        }
        // Copied out, since the store it was found in ends with this callback.
        return found->second;
    });
}

// Costs a full read and throws as Lookup does. The answer may be outdated by the next call, as the
// lock is already released.
bool ApplicationDataContainer::HasKey(std::string_view key) const { return Lookup(key).has_value(); }

std::size_t ApplicationDataContainer::Size() const
{
    const auto path = StorePath();
    // Counts top-level keys; a composite is one, however many entries it holds.
    return WithStore(path, false, [&] { return ReadStore(path).size(); });
}

void ApplicationDataContainer::Insert(std::string_view key, ApplicationDataValue value)
{
    const auto path = StorePath();
    // The read belongs under the exclusive lock too: if two processes both read {a} and then added
    // b and c separately, the later write would lose the other's key.
    WithStore(path, true, [&] {
        Store store = ReadStore(path);
        // Replaces an existing value whole, including its type; composites are not merged.
        store.insert_or_assign(std::string(key), std::move(value));
        WriteStore(path, store);
    });
}

bool ApplicationDataContainer::Remove(std::string_view key)
{
    const auto path = StorePath();
    return WithStore(path, true, [&] {
        Store store = ReadStore(path);
        const auto found = store.find(key);
        if (found == store.end()) {
            // An absent key leaves the file unwritten.
            return false;
        }
        store.erase(found);
        WriteStore(path, store);
        return true;
    });
}

} // namespace Platform
