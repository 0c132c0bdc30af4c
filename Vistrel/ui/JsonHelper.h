// The JSON answers of the pages: an object of named items, optionally under
// a "name" member. Every text is escaped (quotation marks, backslashes and
// control characters), so a value from a monitor or a page never breaks the
// answer or adds members to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class JsonValue {
public:
    explicit JsonValue(std::string name = {}) : name_(std::move(name)) {}

    // "{", then "name":"<name>" when the name is not empty, the items, "}";
    // false with an empty text when there are no items.
    bool ToString(std::string& out) const;

    const std::string& Name() const { return name_; }
    void AddItem(std::string item) { items_.push_back(std::move(item)); }
    // "name":123; booleans go in as 1 and 0.
    void AddInt(std::string_view entryName, std::int32_t value);
    // "name":["-1","7"]; the list is taken over and left empty.
    void AddIntList(std::string_view entryName, std::vector<std::int32_t>&& list);
    bool Empty() const { return items_.empty(); }

private:
    std::string name_;
    std::vector<std::string> items_;
};

namespace JsonHelper {

// Texts this long or longer are replaced by this notice.
inline constexpr std::size_t ValueLimit = 1000;
inline constexpr std::string_view OverflowText = "JsonHelper::AddValue() buffer overflow";

std::string Escape(std::string_view text);
// "key":"text"
void AddValue(JsonValue& json, std::string_view key, std::string_view text);
// "key":["1","2"]
void AddStringList(JsonValue& json, std::string_view key, const std::vector<std::int32_t>& values);

} // namespace JsonHelper

// {"name":"<name>","value":"<text>"}
std::string MakeNamedValueJson(std::string_view name, std::string_view text);

} // namespace Lumira
