/*
 * Turns names and values into finished JSON fragments and joins them into one object text. Each
 * Add method formats its entry at once, with the local helpers limiting the entry name and
 * escaping the text, and pushes it onto `items`. ToString then only sets commas and braces around
 * what is stored, so it can be called repeatedly and between additions.
 */
#include "Vistrel/ui/JsonHelper.h"

#include "Platform/core/Text.h"

#include <cstdio>

namespace Lumira {

namespace {

std::size_t Utf16Length(std::string_view text) { return Platform::Utf8ToUtf16(text).size(); }

// The name within its limit, cut where no surrogate pair is split.
std::string LimitedName(std::string_view entryName)
{
    if (entryName.size() <= JsonHelper::NameLimit) {
        return std::string(entryName); // fewer bytes than the limit: fewer units too
    }
    // More than 999 bytes can still fit, so the units decide: 600 two-byte letters are 1200 bytes
    // but 600 units, and the name stays whole.
    const std::u16string wide = Platform::Utf8ToUtf16(entryName);
    if (wide.size() <= JsonHelper::NameLimit) {
        return std::string(entryName);
    }
    return Platform::Utf16ToUtf8(Platform::TruncateUtf16(wide, JsonHelper::NameLimit));
}

std::string Quoted(std::string_view text) { return "\"" + JsonHelper::Escape(text) + "\""; }

std::string EntryStart(std::string_view entryName) { return Quoted(LimitedName(entryName)) + ":"; }

template <class T, class Format>
std::string ArrayEntry(std::string_view entryName, std::vector<T>& list, Format format)
{
    std::string entry = EntryStart(entryName) + "[";
    bool first = true;
    for (const auto& element : list) {
        if (!first) {
            entry += ",";
        }
        entry += format(element);
        first = false;
    }
    // The callers' && parameters move nothing by themselves; this is what leaves the caller's list
    // empty.
    list.clear();
    return entry + "]";
}

} // namespace

void JsonHelper::AddValue(std::string_view entryName, std::string_view value)
{
    // UTF-8 never has fewer bytes than UTF-16 has units, so the conversion runs only for long
    // values. 1000 ASCII letters are replaced by the notice; 500 two-byte letters, also 1000
    // bytes, are kept.
    if (value.size() > ValueLimit && Utf16Length(value) > ValueLimit) {
        value = OverflowText;
    }
    items.push_back(EntryStart(entryName) + Quoted(value));
}

void JsonHelper::AddInt(std::string_view entryName, std::int32_t value)
{
    items.push_back(EntryStart(entryName) + std::to_string(value));
}

void JsonHelper::AddArray(std::string_view entryName, std::vector<std::string>&& list)
{
    items.push_back(ArrayEntry(entryName, list, [](const std::string& text) { return Quoted(text); }));
}

void JsonHelper::AddIntList(std::string_view entryName, std::vector<std::int32_t>&& list)
{
    items.push_back(
        ArrayEntry(entryName, list, [](std::int32_t value) { return "\"" + std::to_string(value) + "\""; }));
}

void JsonHelper::AddRawArray(std::string_view entryName, std::vector<std::string>&& list)
{
    // Rejected texts are dropped without a notice, so the array may be shorter than the list; when
    // none passes, the entry is still added as "name":[].
    std::vector<std::string> kept;
    for (auto& text : list) {
        if (IsJsonContainerText(text)) {
            kept.push_back(std::move(text));
        }
    }
    // ArrayEntry clears only `kept`; the moved-from and rejected strings still sit in the caller's
    // list.
    list.clear();
    items.push_back(ArrayEntry(entryName, kept, [](const std::string& text) { return text; }));
}

bool JsonHelper::ToString(std::string& out) const
{
    out.clear();
    if (items.empty()) {
        return false;
    }
    out = "{";
    bool first = true;
    if (!name.empty()) {
        out += "\"name\":" + Quoted(name);
        first = false;
    }
    for (const auto& item : items) {
        if (!first) {
            out += ",";
        }
        out += item;
        first = false;
    }
    out += "}";
    return true;
}

std::string JsonHelper::ToString() const
{
    std::string out;
    static_cast<void>(ToString(out));
    return out;
}

bool JsonHelper::IsJsonContainerText(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    // Only the outer characters are examined, nothing between them is parsed. "[1]" passes because
    // its last "]" is at 2, which is 3 - 1; a blank before or after the brackets fails.
    const char close = text.front() == '{' ? '}' : text.front() == '[' ? ']' : '\0';
    return close != '\0' && text.size() >= 2 && text.rfind(close) == text.size() - 1;
}

std::string JsonHelper::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string MakeNamedValueJson(std::string_view name, std::string_view text)
{
    JsonHelper json{std::string(name)};
    // An empty text still makes an entry, so the result is never the empty string.
    json.AddValue("value", text);
    return json.ToString();
}

} // namespace Lumira
