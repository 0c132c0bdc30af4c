// The application's localised texts from its default resources, and the
// flow direction its pages and root frame take from the resource context.
// Stateless; safe from any thread.
#pragma once

#include "Platform/xaml/Element.h"

#include <string>
#include <string_view>

namespace Norvik::AmporaClient::Helpers {

class ResourceHandler {
public:
    static ResourceHandler& Instance();

    // The text of `key`; empty for a missing key (never fails).
    std::string ResourceText(std::string_view key) const;
    // The same, or `fallback` when that text is empty.
    std::string ResourceText(std::string_view key, std::string_view fallback) const;
    // Left-to-right only for the qualifier "LTR"; any other value, or none, is right-to-left.
    Platform::Xaml::FlowDirection GetLayoutDirection() const;
};

} // namespace Norvik::AmporaClient::Helpers
