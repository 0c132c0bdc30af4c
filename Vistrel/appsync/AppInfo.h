// One program that counts as part of an application (an `AppID`'s alternatives).
#pragma once

#include <cstdint>
#include <string>

namespace Lumira {

// Apart from the product's own application record (Vistrel/core/system's
// `AppInfo`): two classes of one name in one program would share their
// inline members and destroy each other's fields.
namespace AppSync {

class AppInfo {
public:
    AppInfo() = default;
    // Derives `folder` and `fileName` from `path`, case unchanged.
    AppInfo(std::u16string path, std::u16string name, std::int32_t kind, std::u16string extra);
    virtual ~AppInfo() = default;
    AppInfo(const AppInfo&) = default;
    AppInfo& operator=(const AppInfo&) = default;
    AppInfo(AppInfo&&) = default;
    AppInfo& operator=(AppInfo&&) = default;

    std::u16string path;
    std::u16string folder;   // `path` before its last "\"
    std::u16string fileName; // `path` after its last "\", or all of it
    std::u16string name;     // display name, or "($*)"
    std::int32_t kind = 0;
    std::u16string extra;    // carried along
};

} // namespace AppSync

using AppSync::AppInfo;

} // namespace Lumira
