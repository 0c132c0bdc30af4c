/*
 * Keeps an ordered map from text keys to text, Boolean or 32-bit integer values and converts it to
 * and from a JSON object. The typed getters and TextOf build on Lookup, whose null pointer stands
 * for a missing key. The type held in the variant decides which getter answers, which JSON type is
 * written and how the value reads as text.
 */
#include "Platform/winrt/ValueSet.h"

#include "Platform/json/JsonRead.h"

namespace Platform {

void ValueSet::Insert(std::string key, ValueSetValue value) { values_.insert_or_assign(std::move(key), std::move(value)); }

// The map's std::less<> lets find compare the view directly, without building a std::string.
bool ValueSet::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool ValueSet::Remove(std::string_view key)
{
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return false;
    }
    values_.erase(found);
    return true;
}

// The pointer leads into the map. It ends with the removal of that key or with the set, and a
// later Insert of the same key changes the value behind it.
const ValueSetValue* ValueSet::Lookup(std::string_view key) const
{
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

namespace {

// Nothing is converted: an integer 1 asked for as a Boolean gives nullopt, just as a missing key
// does.
template <class T>
std::optional<T> TryGet(const ValueSetValue* value)
{
    if (value == nullptr || !std::holds_alternative<T>(*value)) {
        return std::nullopt;
    }
    return std::get<T>(*value);
}

} // namespace

std::optional<std::string> ValueSet::TryGetString(std::string_view key) const { return TryGet<std::string>(Lookup(key)); }
std::optional<bool> ValueSet::TryGetBoolean(std::string_view key) const { return TryGet<bool>(Lookup(key)); }
std::optional<std::int32_t> ValueSet::TryGetInt32(std::string_view key) const { return TryGet<std::int32_t>(Lookup(key)); }

nlohmann::json ValueSet::ToJson() const
{
    // Made an object from the start, so an empty set gives {} and not null, which FromJson would
    // refuse.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& entry : values_) {
        std::visit([&](const auto& held) { out[entry.first] = held; }, entry.second);
    }
    return out;
}

std::optional<ValueSet> ValueSet::FromJson(const nlohmann::json& json)
{
    if (!json.is_object()) {
        return std::nullopt;
    }
    ValueSet set;
    for (const auto& [key, value] : json.items()) {
        if (auto text = JsonAs<std::string>(value)) {
            set.Insert(key, std::move(*text));
        } else if (const auto flag = JsonAs<bool>(value)) {
            set.Insert(key, *flag);
        } else if (const auto number = JsonAs<std::int32_t>(value)) {
            set.Insert(key, *number);
        } else {
            // One member that none of the three reads accepts refuses the whole object, so a
            // caller does not get a partly filled set.
            return std::nullopt;
        }
    }
    return set;
}

std::optional<std::string> ValueSet::TextOf(std::string_view key) const
{
    const ValueSetValue* value = Lookup(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::visit(
        [](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return held;
            } else if constexpr (std::is_same_v<T, bool>) {
                return held ? "True" : "False";
            } else {
                // Only the integer is left here, so -5 becomes "-5".
                return std::to_string(held);
            }
        },
        *value);
}

} // namespace Platform
