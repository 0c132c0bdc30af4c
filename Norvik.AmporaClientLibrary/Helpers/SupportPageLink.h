// The address of the maker's support page: the site kept in the local
// setting "NorvikSupportSite" (default "https://support.norvik.example")
// followed by the path "/in-en". A stored site that is not an http or https
// address is ignored, so the setting never launches another scheme.
#pragma once

#include <string>
#include <string_view>

namespace Norvik::AmporaClientLibrary::Helpers {

struct SupportPageLink {
    static constexpr std::string_view SettingKey = "NorvikSupportSite";
    static constexpr std::string_view DefaultSite = "https://support.norvik.example";
    static constexpr std::string_view Path = "/in-en";

    static std::string NorvikSupportPageLink();
};

} // namespace Norvik::AmporaClientLibrary::Helpers
