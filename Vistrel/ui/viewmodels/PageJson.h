// Number, list and raw entries of the display, partition and preference
// answers, and the push of an update to the page, on top of JsonValue.
#pragma once

#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/JsonHelper.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira::PageJson {

inline std::string Key(std::string_view key) { return "\"" + JsonHelper::Escape(key) + "\":"; }

// "key":123
inline void AddInt(JsonValue& json, std::string_view key, std::int64_t value)
{
    json.AddItem(Key(key) + std::to_string(value));
}

// "key":["a","b"]
inline void AddTexts(JsonValue& json, std::string_view key, const std::vector<std::string>& texts)
{
    std::string item = Key(key) + "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        item += (i != 0 ? ",\"" : "\"") + JsonHelper::Escape(texts[i]) + "\"";
    }
    json.AddItem(item + "]");
}

// An object or array text, whole: what may go into an answer unquoted.
inline bool IsJsonContainerText(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    const char close = text.front() == '{' ? '}' : text.front() == '[' ? ']' : '\0';
    return close != '\0' && text.size() >= 2 && text.find_last_of(close) == text.size() - 1;
}

// "key":[{...},[...]], only the texts that are whole objects or arrays.
inline void AddRawArray(JsonValue& json, std::string_view key, const std::vector<std::string>& texts)
{
    std::string item = Key(key) + "[";
    bool first = true;
    for (const auto& text : texts) {
        if (IsJsonContainerText(text)) {
            item += (first ? "" : ",") + text;
            first = false;
        }
    }
    json.AddItem(item + "]");
}

inline std::string Text(const JsonValue& json)
{
    std::string out;
    json.ToString(out);
    return out;
}

// Calls the page's "update_Data" with the text; nothing without a page.
inline void UpdateData(HtmlPresenter* presenter, const std::string& text)
{
    if (presenter == nullptr || text.empty()) {
        return;
    }
    if (IGui* gui = presenter->GetGui()) {
        static_cast<void>(gui->CallScript("update_Data", {text}));
    }
}

} // namespace Lumira::PageJson
