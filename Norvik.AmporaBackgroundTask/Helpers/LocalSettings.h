// The background tasks' reads and writes of the application's local
// settings, as text. A Boolean reads "True" or "False", a number its decimal
// digits; an absent or empty key, or no stored value, reads "false". Writing
// with no key stores nothing. A store that cannot be read or written throws.
#pragma once

#include "Platform/winrt/ApplicationDataContainer.h"

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

std::string GetLocalSetting(std::optional<std::string_view> key);
void SetLocalSetting(std::optional<std::string_view> key, Platform::ApplicationDataValue value);
// Whether the stored text, lower-cased, is "true" (resp. "false"; absent reads "false").
bool LocalSettingIsTrue(std::string_view key);
bool LocalSettingIsFalse(std::string_view key);

} // namespace Norvik::AmporaBackgroundTask::Helpers
