// The About dialog the light home page shows under high contrast: the
// dialog's code over its own markup, with contrast colours.
#pragma once

#include "Norvik.AmporaClient/AboutDialog.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view ContrastPageMarkup = "ms-appx:///ContrastPage.xaml";

class ContrastPage : public AboutDialog {
public:
    ContrastPage() : AboutDialog(ContrastPageMarkup, "AboutContrastDialog") {}
};

} // namespace Norvik::AmporaClient
