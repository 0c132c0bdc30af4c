// The page folder, the tray menu's support and version-check pages, and the
// display-mode write that the window commands and the pages share.
//
// The two addresses carry what the maker's support service needs to know the
// installation: build, versions, languages, system, the display adapters with
// their drivers and the monitors with their timings. A registry address of any
// other kind than an absolute http or https address is not opened: the
// built-in https address is. The adapter and monitor parameters are
// percent-escaped (the nine characters of the escape table and every byte
// above 127; "&" and "=" stay, they separate the parameters); other values go
// as they are. Nothing here is cut: a long value makes a long address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Lumira {

class IProduct;

inline constexpr std::string_view BuiltInSupportUrl = "https://support.norvik.example/scripts/support_contact.php?";
inline constexpr std::string_view BuiltInUpgradeUrl = "https://support.norvik.example/scripts/dt_version.php?";
// The edition's manufacturer codes of the two addresses.
inline constexpr std::string_view SupportManufacturerCode = "NVK";
inline constexpr std::string_view UpgradeManufacturerCode = "NVU";

// "AppPath" of the machine's application key, else the program folder, then "\ui\html".
std::string GetUIFolder();

// "WIN10_64", "WIN8_1_64", "WIN8_64" or "WIN7_64".
std::string GetOsKind();
// "&NDevDesc=...&NVer=..." per display adapter, numbered from the second on.
void AppendAdapterParams(std::string& block);
// "&MFG0=...&PNP0=...&TIMING0=...&RES0=..." per display of the product's
// displays plug-in, then "&COUNT=n".
void AppendMonitorParams(IProduct* product, std::string& block);
std::string PercentEscape(std::string_view block);

// The address with its query: the registry's "SupportUrl" / "UpgradeUrl"
// when it is a web address, else the built-in one.
std::string SupportPageAddress(IProduct* product);
std::string SupportPageAddress();
std::string UpgradePageAddress();
// Open the address in the user's browser.
void OpenSupportPage();
void OpenUpgradePage();

// Queues control code 0xDC of the product display with the on-screen-display
// plug-in; false when there is no such plug-in, it is a holder, or it refused.
[[nodiscard]] bool SetOsdDisplayMode(std::uint16_t mode);

} // namespace Lumira
