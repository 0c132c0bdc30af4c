// The JSON text of every page answer and update: one flat object, its "name"
// entry first when the name is set, then the entries in the order added. The
// builder only concatenates; each entry is formatted once when added.
//
// Every name and text is escaped (quotation marks, backslashes, control
// characters), so a value from a monitor, the registry or a page never breaks
// the answer or adds entries to it. Limits count UTF-16 units, as the pages
// do: a value longer than 999 becomes OverflowText, a name longer than 999 is
// cut to 999; escaping is applied after the limits, so it never turns a value
// that fits into the notice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class JsonHelper {
public:
    static constexpr std::size_t ValueLimit = 999;
    static constexpr std::size_t NameLimit = 999;
    static constexpr std::string_view OverflowText = "JsonHelper::AddValue() buffer overflow";

    JsonHelper() = default;
    explicit JsonHelper(std::string objectName) : name(std::move(objectName)) {}

    // "name":"value"
    void AddValue(std::string_view entryName, std::string_view value);
    // "name":123; booleans go in as 1 and 0.
    void AddInt(std::string_view entryName, std::int32_t value);
    // "name":["a","b"]; the list is taken over and left empty.
    void AddArray(std::string_view entryName, std::vector<std::string>&& list);
    // "name":["-1","7"]; the list is taken over and left empty.
    void AddIntList(std::string_view entryName, std::vector<std::int32_t>&& list);
    // "name":[{...},[...]]: the texts unquoted, only those IsJsonContainerText accepts.
    void AddRawArray(std::string_view entryName, std::vector<std::string>&& list);
    // Removes the entries; the name stays.
    void Clear() { items.clear(); }
    bool Empty() const { return items.empty(); }

    // False with `out` empty when there is no entry, whatever the name.
    bool ToString(std::string& out) const;
    // The same text; empty when there is no entry.
    std::string ToString() const;

    // A text that begins with "{" and ends with its last "}", or begins with
    // "[" and ends with its last "]".
    static bool IsJsonContainerText(std::string_view text);
    static std::string Escape(std::string_view text);

    // Finished entries, in the order added.
    std::vector<std::string> items;
    // The object's name; empty: no "name" entry.
    std::string name;
};

// {"name":"<name>","value":"<text>"}
std::string MakeNamedValueJson(std::string_view name, std::string_view text);

} // namespace Lumira
