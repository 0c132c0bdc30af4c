/*
 * Builds the support address from the stored site when that is a text passing the scheme test,
 * otherwise from the default, and appends the fixed path.
 */
#include "Norvik.AmporaClientLibrary/Helpers/SupportPageLink.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/ApplicationDataContainer.h"

#include <variant>

namespace Norvik::AmporaClientLibrary::Helpers {

namespace {

bool IsWebSite(std::string_view site)
{
    const std::string lower = Platform::ToLowerAscii(site);
    for (std::string_view scheme : {"https://", "http://"}) {
        if (lower.starts_with(scheme) && lower.size() > scheme.size()) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string SupportPageLink::NorvikSupportPageLink()
{
    std::string site(DefaultSite);
    const auto stored = Platform::ApplicationData::LocalSettings().Lookup(SettingKey);
    if (stored && std::holds_alternative<std::string>(*stored) && IsWebSite(std::get<std::string>(*stored))) {
        site = std::get<std::string>(*stored);
    }
    while (!site.empty() && site.back() == '/') {
        site.pop_back();
    }
    return site + std::string(Path);
}

} // namespace Norvik::AmporaClientLibrary::Helpers
