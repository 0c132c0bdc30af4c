// The About dialog of the dark theme: the dialog's code over its own markup.
#pragma once

#include "Norvik.AmporaClient/AboutDialog.xaml.h"

namespace Norvik::AmporaClient {

inline constexpr std::string_view AboutDialogDarkMarkup = "ms-appx:///AboutDialogDark.xaml";

class AboutDialogDark : public AboutDialog {
public:
    AboutDialogDark() : AboutDialog(AboutDialogDarkMarkup, "AboutContentDialog") {}
};

} // namespace Norvik::AmporaClient
