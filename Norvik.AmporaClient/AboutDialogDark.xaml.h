// The About dialog (dark twin): for now its title and a button that closes it.
#pragma once

#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view AboutDialogDarkMarkup = "ms-appx:///AboutDialogDark.xaml";

class AboutDialogDark : public Platform::Xaml::ContentDialog {
public:
    AboutDialogDark();

    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }

private:
    Platform::Xaml::MarkupTree markup_;
    // Last, so it goes first: the markup's handler checks it.
    std::shared_ptr<AboutDialogDark*> alive_ = std::make_shared<AboutDialogDark*>(this);
};

} // namespace Norvik::AmporaClient
