// The About dialog under high contrast in the light theme: for now its title and a button that closes it.
#pragma once

#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view ContrastPageMarkup = "ms-appx:///ContrastPage.xaml";

class ContrastPage : public Platform::Xaml::ContentDialog {
public:
    ContrastPage();

    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }

private:
    Platform::Xaml::MarkupTree markup_;
    // Last, so it goes first: the markup's handler checks it.
    std::shared_ptr<ContrastPage*> alive_ = std::make_shared<ContrastPage*>(this);
};

} // namespace Norvik::AmporaClient
