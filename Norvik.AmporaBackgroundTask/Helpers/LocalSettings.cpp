/*
 * Reads settings of several stored types as text and writes them in their own type. The two tests
 * build on GetLocalSetting, so its "false" for a missing value carries over to them.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/LocalSettings.h"

#include "Platform/core/Text.h"

#include <variant>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

// One overload for each type a setting can hold; std::visit does not compile if one is missing. A
// composite has no text form here and reads "false".
struct AsText {
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(bool flag) const { return flag ? "True" : "False"; }
    std::string operator()(std::int32_t number) const { return std::to_string(number); }
    std::string operator()(std::uint32_t number) const { return std::to_string(number); }
    std::string operator()(const Platform::ApplicationDataCompositeValue&) const { return "false"; }
};

} // namespace

std::string GetLocalSetting(std::optional<std::string_view> key)
{
    if (!key || key->empty()) {
        return "false";
    }
    const auto value = Platform::ApplicationData::LocalSettings().Lookup(*key);
    if (!value) {
        return "false";
    }
    return std::visit(AsText{}, *value);
}

void SetLocalSetting(std::optional<std::string_view> key, Platform::ApplicationDataValue value)
{
    if (!key) {
        return;
    }
    Platform::ApplicationData::LocalSettings().Insert(*key, std::move(value));
}

// Lower-casing lets a stored Boolean, read as "True", and the text "true" count alike.
bool LocalSettingIsTrue(std::string_view key) { return Platform::ToLowerAscii(GetLocalSetting(key)) == "true"; }

// Not the opposite of LocalSettingIsTrue: a stored number 1 reads "1" and fails both tests.
bool LocalSettingIsFalse(std::string_view key) { return Platform::ToLowerAscii(GetLocalSetting(key)) == "false"; }

} // namespace Norvik::AmporaBackgroundTask::Helpers
