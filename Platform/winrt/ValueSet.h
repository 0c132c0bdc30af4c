// The property set that app-service messages carry: text keys, each holding a
// text, a Boolean or a 32-bit integer. Frames carry it as one JSON object, the
// values as JSON strings, Booleans and integers.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Platform {

using ValueSetValue = std::variant<std::string, bool, std::int32_t>;

class ValueSet {
public:
    // Replaces an earlier value of the key.
    void Insert(std::string key, ValueSetValue value);
    bool HasKey(std::string_view key) const;
    bool Remove(std::string_view key);
    std::size_t Size() const { return values_.size(); }
    // Nullptr when absent.
    const ValueSetValue* Lookup(std::string_view key) const;
    // The value only when it is held as that type.
    std::optional<std::string> TryGetString(std::string_view key) const;
    std::optional<bool> TryGetBoolean(std::string_view key) const;
    std::optional<std::int32_t> TryGetInt32(std::string_view key) const;
    // Any value as text, as the value's own ToString gives it ("True" and
    // "False" for a Boolean); nullopt when absent.
    std::optional<std::string> TextOf(std::string_view key) const;

    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

    nlohmann::json ToJson() const;
    // Nullopt unless `json` is an object whose members are texts, Booleans or
    // integers that fit 32 bits.
    static std::optional<ValueSet> FromJson(const nlohmann::json& json);

    bool operator==(const ValueSet&) const = default;

private:
    std::map<std::string, ValueSetValue, std::less<>> values_;
};

} // namespace Platform
