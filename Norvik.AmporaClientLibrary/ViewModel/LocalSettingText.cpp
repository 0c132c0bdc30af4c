/*
 * Looks a local setting up and picks its text by the stored type; LocalSettingIsTrue goes through
 * the same text, so a stored Boolean true and the text "TRUE" both count.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/LocalSettingText.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/ApplicationDataContainer.h"

#include <type_traits>
#include <variant>

namespace Norvik::AmporaClientLibrary::ViewModel {

std::string LocalSettingText(std::string_view key, std::string_view missing)
{
    if (key.empty()) {
        return std::string(missing);
    }
    const auto value = Platform::ApplicationData::LocalSettings().Lookup(key);
    if (!value) {
        return std::string(missing);
    }
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // Bool must be tested before the integral types, of which it is one: true would
            // otherwise read "1" and not match "True".
            if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_integral_v<V>) {
                return std::to_string(v);
            } else {
                // Anything else gives this fixed name, not its contents.
                return "Windows.Storage.ApplicationDataCompositeValue";
            }
        },
        *value);
}

bool LocalSettingIsTrue(std::string_view key) { return Platform::ToLowerAscii(LocalSettingText(key, "false")) == "true"; }

} // namespace Norvik::AmporaClientLibrary::ViewModel
