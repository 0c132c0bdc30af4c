// The package's local and roaming settings. Each store is one JSON file under
// the state root, read afresh on every access and replaced atomically under a
// lock on every change, so the application and its background host (separate
// processes) share it and neither loses the other's writes.
//
// A store that cannot be read or written (a damaged file, an unwritable folder,
// no package identity) makes the operation throw std::runtime_error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Platform {

// A composite value holds the plain types only.
using ApplicationDataCompositeEntry = std::variant<std::string, bool, std::int32_t, std::uint32_t>;
using ApplicationDataCompositeValue = std::map<std::string, ApplicationDataCompositeEntry, std::less<>>;
using ApplicationDataValue =
    std::variant<std::string, bool, std::int32_t, std::uint32_t, ApplicationDataCompositeValue>;

enum class ApplicationDataLocality { Local, Roaming };

class ApplicationDataContainer {
public:
    explicit ApplicationDataContainer(ApplicationDataLocality locality) : locality_(locality) {}

    std::optional<ApplicationDataValue> Lookup(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    void Insert(std::string_view key, ApplicationDataValue value);
    // True when the key was there.
    bool Remove(std::string_view key);
    std::size_t Size() const;

    // The store's file, for tests that damage or inspect it.
    std::filesystem::path StorePath() const;

private:
    ApplicationDataLocality locality_;
};

class ApplicationData {
public:
    static ApplicationDataContainer LocalSettings() { return ApplicationDataContainer(ApplicationDataLocality::Local); }
    static ApplicationDataContainer RoamingSettings()
    {
        return ApplicationDataContainer(ApplicationDataLocality::Roaming);
    }
};

} // namespace Platform
