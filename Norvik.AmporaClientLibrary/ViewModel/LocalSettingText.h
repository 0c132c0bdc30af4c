// A local setting read as text, the way the view models compare settings:
// texts as stored, Booleans as "True"/"False", numbers in decimal. A key that
// is empty or missing gives `missing` ("false" for the charge-mode view
// model, "False" for the common one); the store's failures reach the caller.
#pragma once

#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::ViewModel {

std::string LocalSettingText(std::string_view key, std::string_view missing);
// "true" when the setting, lower-cased, is "true".
bool LocalSettingIsTrue(std::string_view key);

} // namespace Norvik::AmporaClientLibrary::ViewModel
