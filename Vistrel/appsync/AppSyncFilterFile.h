// The applications the user took off the presets list, kept between runs in
// "appsync_filter.xml" so that a refresh from the running applications does
// not bring them back.
#pragma once

#include "Vistrel/appsync/AppID.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IStorage;

// The roaming data folder's "\appsync\appsync_filter.xml"; makes the "appsync"
// folder when missing. Empty when the data folder cannot be had.
std::u16string GetFilterPath(IStorage& storage);

// The identities in file order (duplicates dropped); none when the file cannot
// be read or is no XML document, so the caller keeps what it holds. A document
// without "AppSyncFilter" gives an empty list.
std::optional<std::vector<AppID>> ReadFilterFile(const std::u16string& path);
std::optional<std::vector<AppID>> ParseFilterText(std::string_view bytes);

// The identities in the order given (the filter set's); false when the file
// could not be written (the old one is kept).
bool WriteFilterFile(const std::u16string& path, const std::vector<AppID>& identities);
std::string FormatFilter(const std::vector<AppID>& identities);

// A missing file is no error.
bool DeleteFilterFile(const std::u16string& path);

} // namespace Lumira
