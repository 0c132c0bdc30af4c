// The argument checks that the WMI module's request records make on construction.
#pragma once

#include "Norvik.Zodado.Client/rpc/UtilHelper.h"

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects::Detail {

// A UtilHelper of the record's own, on the system-information provider and the module's table.
Utils::UtilHelper MakeRecordUtilHelper();

// Throws the argument error for `paramName`, logged as a warning under the record's name.
[[noreturn]] void ThrowArgumentError(const Utils::UtilHelper& helper, std::string_view recordName,
                                     std::string_view paramName);

// Checks and takes the class, filter and namespace that select WMI objects:
// class and namespace must hold text, an empty filter becomes absent.
void TakeObjectSelection(const Utils::UtilHelper& helper, std::string_view recordName,
                         std::optional<std::string> inWmiClass, std::optional<std::string> inFilter,
                         std::optional<std::string> inWmiNamespace, std::optional<std::string>& wmiClass,
                         std::optional<std::string>& filter, std::optional<std::string>& wmiNamespace);

inline bool IsNullOrEmpty(const std::optional<std::string>& text)
{
    return !text || text->empty();
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects::Detail
