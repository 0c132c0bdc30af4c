// The application's client identifier for usage reporting, kept as "ClientID"
// under the product's "GoogleAnalytics" key of the local machine's hive.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>
#include <string_view>

namespace Lumira {

inline constexpr std::string_view ClientIdValue = "ClientID";

// "Software\Lumira\Norvik Vistrel\GoogleAnalytics", built once.
const std::string& ClientIdKeyPath();

// Data1, Data2 and Data3 as "%x-", then the eight bytes of Data4 each as "%x"
// with a "-" before the third: no leading zeros, so not always 36 characters.
std::string FormatClientId(const GUID& guid);

// The stored identifier; empty when the key or the value is missing.
std::string ReadClientId();

// Stores a new identifier when none is stored; otherwise writes nothing.
void EnsureClientId();

} // namespace Lumira
