/*
 * Reads localised texts and the layout direction from the platform's resource loader and resource
 * context, asking them again on each call and caching nothing here.
 */
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"

#include "Platform/winrt/ResourceLoader.h"

namespace Norvik::AmporaClient::Helpers {

ResourceHandler& ResourceHandler::Instance()
{
    static ResourceHandler instance;
    return instance;
}

std::string ResourceHandler::ResourceText(std::string_view key) const
{
    return Platform::WinRT::ResourceLoader().GetString(key);
}

std::string ResourceHandler::ResourceText(std::string_view key, std::string_view fallback) const
{
    // An empty text is the only sign of a missing key, so a key that exists with an empty text
    // takes the fallback as well.
    std::string text = ResourceText(key);
    return text.empty() ? std::string(fallback) : text;
}

Platform::Xaml::FlowDirection ResourceHandler::GetLayoutDirection() const
{
    return Platform::WinRT::ResourceContext::QualifierValue("LayoutDirection") == "LTR"
               ? Platform::Xaml::FlowDirection::LeftToRight
               : Platform::Xaml::FlowDirection::RightToLeft;
}

} // namespace Norvik::AmporaClient::Helpers
