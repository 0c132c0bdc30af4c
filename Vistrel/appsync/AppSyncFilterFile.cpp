// STUB: stands in until the filter file is written; replaced at merge.
#include "Vistrel/appsync/AppSyncFilterFile.h"

namespace Lumira {

std::u16string GetFilterPath(IStorage&) { return {}; }
std::optional<std::vector<AppID>> ReadFilterFile(const std::u16string&) { return std::nullopt; }
std::optional<std::vector<AppID>> ParseFilterText(std::string_view) { return std::nullopt; }
bool WriteFilterFile(const std::u16string&, const std::vector<AppID>&) { return false; }
std::string FormatFilter(const std::vector<AppID>&) { return {}; }
bool DeleteFilterFile(const std::u16string&) { return false; }

} // namespace Lumira
