/*
 * Builds two pieces of JSON text by hand for a caller to join: the presets piece ends with a comma
 * after its bracket and the configs piece does not, so presets go first. Text values pass through
 * the JSON library for quoting and escaping, while numbers and fixed words are written directly.
 * Each function replaces its own string in the output and leaves the other alone.
 */
#include "Vistrel/appsync/AppSyncExport.h"

#include "Vistrel/core/tables/ResourceStrings.h"

#include "Platform/core/Text.h"

#include <nlohmann/json.hpp>

namespace Lumira {
namespace {

constexpr UINT NoChangeText = 115;

// A JSON string with its quotes; bytes that are no UTF-8 become U+FFFD.
std::string Quoted(std::string_view utf8)
{
    // -1 keeps the value on one line, and false leaves non-ASCII characters as UTF-8 instead of
    // escaping them.
    return nlohmann::json(std::string(utf8)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Quoted(std::u16string_view text) { return Quoted(Platform::Utf16ToUtf8(text)); }

} // namespace

void ExportConfigs(AppSyncExport& out, const AppSync::_SETTING* settings, std::int32_t count)
{
    std::string& text = out.configs;
    text = "\t\"configs\": [\n";
    for (std::int32_t i = 0; settings != nullptr && i < count; ++i) {
        const AppSync::_SETTING& setting = settings[i];
        text += "\t\t{\"id\":" + std::to_string(setting.id) + ", ";
        text += setting.noPoll != 0 ? "\"nopoll\":1, " : "\"nopoll\":0, ";
        text += "\"appname\":" + Quoted(AppSync::FieldText(setting.displayName)) + ", ";
        text += "\"preset\":" + Quoted(AppSync::FieldText(setting.preset)) + " ";
        // No comma after the last record: with a count of 2, record 0 ends in "},"  and record 1
        // in "}".
        text += i + 1 == count ? "}\n" : "},\n";
    }
    text += "\t]\n";
}

void ExportPresets(AppSyncExport& out, const std::vector<std::u16string>& names)
{
    std::string& text = out.presets;
    text = "\t\"presets\": [\n\t\t" + Quoted(LoadResString(NoChangeText));
    for (const std::u16string& name : names) {
        text += ",\n\t\t" + Quoted(name);
    }
    text += "\n\t],\n";
}

} // namespace Lumira
