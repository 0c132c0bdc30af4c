// The readers of the evidence Tarnel holds against the platform lists. Each
// only reads, afresh on every call, and turns every failure into the absence
// of evidence (no text, an empty set, false) without reporting it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tarnel {

// Board product: WMI first; only when WMI gives no answer, the registry
// (HKLM "HARDWARE\DESCRIPTION\System\BIOS" "BaseBoardProduct").
std::optional<std::u16string> ReadBaseBoardProduct();

// "Product" of the first Win32_BaseBoard instance of "root\CIMV2" when it is
// text (an empty text included). Needs COM on the calling thread.
std::optional<std::u16string> QueryBaseBoardProductWmi();

// "MatchingDeviceId" of every second-level subkey of HKLM
// "SYSTEM\CurrentControlSet\Control\Video", each once, in code-unit order.
std::set<std::u16string> CollectMatchingDeviceIds();

// The DeviceID of every display device, in enumeration order.
std::vector<std::u16string> EnumAdapterDeviceIds();

// Whether the BIOS feature-byte value of the ini file holds a token.
bool HasFeatureByteToken();

// Whether the test marker folder exists in the common application-data folder.
bool IsTestMarkerPresent();

} // namespace Tarnel
