// The About dialog: for now its title and a button that closes it.
#pragma once

#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Markup.h"

#include <memory>
#include <string_view>

namespace Norvik::AmporaClient {

inline constexpr std::string_view AboutDialogMarkup = "ms-appx:///AboutDialog.xaml";

class AboutDialog : public Platform::Xaml::ContentDialog {
public:
    AboutDialog();

    std::shared_ptr<Platform::Xaml::Element> Named(std::string_view name) const { return markup_.Named(name); }

private:
    Platform::Xaml::MarkupTree markup_;
    // Last, so it goes first: the markup's handler checks it.
    std::shared_ptr<AboutDialog*> alive_ = std::make_shared<AboutDialog*>(this);
};

} // namespace Norvik::AmporaClient
