// The page folder, the support and version-check pages, and the display-mode
// write that the window commands and the pages share.
#pragma once

#include <cstdint>
#include <string>

namespace Lumira {

// "AppPath" of the machine's application key, else the program folder, then "\ui\html".
std::string GetUIFolder();
// The address with its query: the registry's "SupportUrl" / "UpgradeUrl", else the built-in one.
std::string SupportPageAddress();
std::string UpgradePageAddress();
void OpenSupportPage();
void OpenUpgradePage();
// Queues control code 0xDC of the product display with the on-screen-display
// plug-in; false when there is no such plug-in, it is a holder, or it refused.
[[nodiscard]] bool SetOsdDisplayMode(std::uint16_t mode);

} // namespace Lumira
