/*
 * Builds one program record, cutting its path at the last backslash: "C:\Tools\app.exe" gives
 * "C:\Tools" and "app.exe".
 */
#include "Vistrel/appsync/AppInfo.h"

#include <utility>

namespace Lumira::AppSync {

AppInfo::AppInfo(std::u16string path_, std::u16string name_, std::int32_t kind_, std::u16string extra_)
    : path(std::move(path_)), name(std::move(name_)), kind(kind_), extra(std::move(extra_))
{
    // Reads the member, because the parameter has been moved from.
    const std::size_t separator = path.rfind(u'\\');
    if (separator == std::u16string::npos) {
        fileName = path;
    } else {
        folder = path.substr(0, separator);
        fileName = path.substr(separator + 1);
    }
}

} // namespace Lumira::AppSync
