// Number, list and raw entries of the display, partition and preference
// answers, and the push of an update to the page, on top of the builder.
#pragma once

#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/JsonHelper.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Lumira::PageJson {

inline std::string Key(std::string_view key) { return "\"" + JsonHelper::Escape(key) + "\":"; }

// "key":123
inline void AddInt(JsonValue& json, std::string_view key, std::int32_t value) { json.AddInt(key, value); }

// "key":["a","b"]
inline void AddTexts(JsonValue& json, std::string_view key, std::vector<std::string> texts)
{
    json.AddArray(key, std::move(texts));
}

// "key":[{...},[...]], only the texts that are whole objects or arrays.
inline void AddRawArray(JsonValue& json, std::string_view key, std::vector<std::string> texts)
{
    json.AddRawArray(key, std::move(texts));
}

inline std::string Text(const JsonValue& json)
{
    std::string out;
    json.ToString(out);
    return out;
}

// Calls the page's "update_Data" with the text through a job on the page's
// window thread, as plug-ins call this from theirs; nothing without a page.
inline void UpdateData(HtmlPresenter* presenter, const std::string& text)
{
    if (presenter == nullptr || text.empty()) {
        return;
    }
    presenter->UpdateData(text);
}

} // namespace Lumira::PageJson
