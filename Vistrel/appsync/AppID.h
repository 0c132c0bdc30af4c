// The value that names one application: an executable path, a host form
// ("#dllhost.exe#", "#rundll32.exe#" or "#wwahost.exe#" and the display name)
// or a packaged application id ("Vendor.Product_pub123!App"), with the
// programs that count as the same application.
//
// Ordering: `Compare` folds `Equals` into the order, so two identities with
// different keys can compare equal, and the order is no strict weak order.
// Identities are therefore never kept in sorted containers: AppIdMap.h keeps
// them in vectors and scans.
#pragma once

#include "Vistrel/appsync/AppInfo.h"
#include "Vistrel/appsync/AppWindowInfo.h"

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/ShellItems.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class AppID {
public:
    AppID() = default;
    // Kind 1, no folder, no icon.
    AppID(const std::u16string& path, const std::u16string& name);
    AppID(const std::u16string& path, const std::u16string& name, const std::u16string& folder, HICON icon,
          std::int32_t kind);
    // Built from the first element; the identity takes the list over (the
    // caller's list is left empty).
    explicit AppID(std::vector<AppInfo>&& list);
    AppID(const AppID&) = default;
    AppID& operator=(const AppID&) = default;
    AppID(AppID&&) = default;
    AppID& operator=(AppID&&) = default;
    virtual ~AppID() = default;

    // Negative, 0 or positive; 0 also for identities that are `Equals`.
    virtual std::int32_t Compare(const AppID& other) const;
    virtual void Touch() {}
    virtual std::u16string GetExtraText() const { return {}; }
    virtual bool Equals(const AppID& other) const;
    // Whether one of the alternatives names `other`.
    virtual bool MatchesAny(const AppID& other) const;

    // Clears all but the package texts and the alternatives.
    void Reset();
    // `path`, else `fileName`: the text stored for the application.
    std::u16string GetKey() const;
    std::u16string GetCompareKey() const;

    // A web-platform application's path: this, then its display name.
    static constexpr std::u16string_view WebHostPrefix = u"#wwahost.exe#";
    // Whether this is such an application (a modern one known by its host form).
    bool IsWebHosted() const;

    static bool IsPackagedAppId(std::u16string_view text);
    static void SplitPackagedAppId(std::u16string_view text, std::u16string& name, std::u16string& publisherId);
    static void SplitPackagedAppIdParts(std::u16string_view text, std::u16string& vendor, std::u16string& product,
                                        std::u16string& publisherId);

    // A shell item the user chose: a shortcut's program (through the installer
    // for its advertised shortcuts), or the item itself. `outFileName` follows `outPath`.
    static bool ResolveShortcut(const Platform::ItemIdList& item, const std::u16string& parsingName,
                                std::u16string& outFileName, std::u16string& outPath);
    // A dropped item: a packaged application by its id, else ResolveShortcut.
    static bool FromDroppedFile(const Platform::ItemIdList& item, std::u16string& outFileName,
                                std::u16string& outPath);

    std::int32_t kind = 0; // 0 desktop program, 1 modern application
    std::u16string path;
    std::u16string fileName;
    std::u16string displayName;
    std::u16string folder;
    HICON icon = nullptr;
    std::int32_t isModern = 0;
    bool isPackaged = false;
    std::u16string packageName;
    std::u16string packageDisplayName;
    std::u16string publisherId;
    std::u16string appUserModelId;
    AppWindowInfo window;
    std::vector<AppInfo> alternatives;

private:
    void Init(const std::u16string& path, const std::u16string& name, const std::u16string& folder, HICON icon,
              std::int32_t kind);
};

} // namespace Lumira
