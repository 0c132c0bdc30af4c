/*
 * Turns a path and a name into a normalised identity and decides when two identities mean the same
 * application. The constructors that take arguments go through Init, which picks a form (modern,
 * packaged, hosted or plain program) and fills the fields that the key and comparison methods read
 * later. Compare orders by the key text first and then lets Equals overrule a difference, while
 * window data counts between equal keys. The packaged-id helpers at the end serve Init as well as
 * the shortcut code.
 */
#include "Vistrel/appsync/AppID.h"

#include "Vistrel/appsync/AppDisplayNames.h"
#include "Vistrel/appsync/AppPathText.h"

#include <utility>

namespace Lumira {

namespace {

constexpr std::u16string_view WwaHost = u"wwahost.exe";
constexpr std::u16string_view DllHost = u"dllhost.exe";
constexpr std::u16string_view RunDll32 = u"rundll32.exe";

} // namespace

AppID::AppID(const std::u16string& path_, const std::u16string& name)
{
    Init(path_, name, {}, nullptr, 1);
}

AppID::AppID(const std::u16string& path_, const std::u16string& name, const std::u16string& folder_, HICON icon_,
             std::int32_t kind_)
{
    Init(path_, name, folder_, icon_, kind_);
}

AppID::AppID(std::vector<AppInfo>&& list)
{
    // An empty list leaves a default identity. Reset, called by Init, does not touch the
    // alternatives, and the swap comes last because Init reads from the list's first element.
    if (!list.empty()) {
        const AppInfo& first = list.front();
        Init(first.path, first.name, first.folder, nullptr, first.kind);
    }
    alternatives.swap(list);
}

void AppID::Reset()
{
    path.clear();
    fileName.clear();
    displayName.clear();
    folder.clear();
    appUserModelId.clear();
    window = AppWindowInfo{};
    icon = nullptr;
    isModern = 0;
    isPackaged = false;
    kind = 0;
}

void AppID::Init(const std::u16string& path_, const std::u16string& name, const std::u16string& folder_, HICON icon_,
                 std::int32_t kind_)
{
    // The arguments must not be this object's own fields, since they would be emptied here before
    // being read.
    Reset();
    displayName = name;
    icon = icon_;
    kind = kind_;
    isModern = kind_ == 1 ? 1 : 0;
    folder = folder_;
    // A packaged id is looked for only when the caller passes another kind; that branch then sets
    // the kind to 1 itself. The host names are searched with case, so a host's path has to arrive
    // lower-cased.
    if (kind_ == 1) {
        if (ContainsText(path_, WwaHost)) {
            path = std::u16string(WebHostPrefix) + name;
            fileName = path;
            return;
        }
        path = path_;
        GetFileNamePart(path, fileName);
    } else if (IsPackagedAppId(path_)) {
        isPackaged = true;
        displayName = name;
        path = path_;
        folder.clear();
        fileName.clear();
        packageDisplayName = name;
        SplitPackagedAppId(path, packageName, publisherId);
        kind = 1;
        isModern = 1;
        // Without a comma, find gives npos and the whole path is taken;
        // "Vendor.Product_pub123!App,x" gives "Vendor.Product_pub123!App".
        appUserModelId = path.substr(0, path.find(u','));
        return;
    } else if (ContainsText(path_, DllHost)) {
        // Programs run by one host share its executable, so the name goes into the path to tell
        // them apart: "Photo Viewer" becomes "#dllhost.exe#photo viewer".
        path = u"#dllhost.exe#" + ToLowerPath(name);
        fileName = path;
        return;
    } else if (ContainsText(path_, RunDll32)) {
        path = u"#rundll32.exe#" + ToLowerPath(name);
        fileName = path;
        return;
    } else {
        if (!GetFileNamePart(path_, fileName)) {
            // Known by its file name alone.
            path.clear();
            return;
        }
        path = path_;
        if (name.empty()) {
            GetFileDescription(path, displayName);
        }
    }
    // A folder given by the caller wins. Host forms and packaged ids have returned by now, as
    // their paths have no real folder to cut off.
    if (folder.empty()) {
        GetFolderPart(path, folder);
    }
}

bool AppID::IsWebHosted() const
{
    return kind == 1 && !isPackaged && std::u16string_view(path).starts_with(WebHostPrefix);
}

std::u16string AppID::GetKey() const
{
    return path.empty() ? fileName : path;
}

std::u16string AppID::GetCompareKey() const
{
    // The Windows folder shrinks to its marker, so copies in different system folders sort
    // together: with Windows in "c:\windows", "c:\windows\system32\notepad.exe" named "Notepad"
    // gives "($WinDir)notepad.exeNotepad".
    if (isPackaged) {
        return packageDisplayName;
    }
    const std::u16string base = IsUnderWindowsFolder(path) ? std::u16string(WindowsFolderMarker) : folder;
    return base + fileName + displayName;
}

bool AppID::Equals(const AppID& other) const
{
    // Only this side's alternatives are asked, so a.Equals(b) and b.Equals(a) can differ. A single
    // alternative is the element the identity was built from and is covered by the fields.
    if (alternatives.size() > 1) {
        return MatchesAny(other);
    }
    const bool pathsComparable = AreComparable(path, other.path);
    if (pathsComparable && EqualsIgnoreCasePath(path, other.path)) {
        return true;
    }
    // An equal display name is settled by the file names if both are usable. A packaged identity
    // has none, so it matches a desktop program by display name alone.
    if (AreComparable(displayName, other.displayName) && displayName == other.displayName) {
        if (AreComparable(fileName, other.fileName)) {
            return fileName == other.fileName;
        }
        return true;
    }
    // Two usable paths that differ mean two programs, except under the Windows folder, where the
    // "system32" and "syswow64" copies of one file name count as one. If a path is missing or
    // holds the wildcard, the file name decides, so "app.exe" matches "c:\tools\app.exe".
    if (pathsComparable && !(IsUnderWindowsFolder(path) && IsUnderWindowsFolder(other.path))) {
        return false;
    }
    // Two identities without a file name share nothing to compare.
    return !fileName.empty() && EqualsIgnoreCasePath(fileName, other.fileName);
}

bool AppID::MatchesAny(const AppID& other) const
{
    for (const AppInfo& alternative : alternatives) {
        if (AreComparable(alternative.name, other.displayName) && alternative.name == other.displayName) {
            return true;
        }
        if (AreComparable(alternative.path, other.path)) {
            // Under the Windows folder a program is known by its file name, as Equals has it.
            const bool same = IsUnderWindowsFolder(alternative.path) && IsUnderWindowsFolder(other.path)
                                  ? EqualsIgnoreCasePath(alternative.fileName, other.fileName)
                                  : EqualsIgnoreCasePath(alternative.path, other.path);
            if (same) {
                return true;
            }
            // Usable paths have settled this alternative; going on to the file name would match a
            // namesake in another folder.
            continue;
        }
        if (EqualsIgnoreCasePath(alternative.fileName, other.fileName)) {
            return true;
        }
    }
    return false;
}

std::int32_t AppID::Compare(const AppID& other) const
{
    const int r = CompareOrdinal(GetCompareKey(), other.GetCompareKey());
    if (r != 0) {
        return Equals(other) ? 0 : r;
    }
    // An identity without window data stands for any window of the application. Windows are not
    // looked at when the keys differ.
    if (window.IsEmpty() || other.window.IsEmpty() || window.Matches(other.window)) {
        return 0;
    }
    return CompareOrdinal(window.ToText(), other.window.ToText());
}

bool AppID::IsPackagedAppId(std::u16string_view text)
{
    std::u16string vendor;
    std::u16string product;
    std::u16string publisherId;
    SplitPackagedAppIdParts(text, vendor, product, publisherId);
    // All three parts are required, which turns away ordinary paths: "c:\my.app_2\x.exe" has no
    // "!" and so yields no publisher.
    return !vendor.empty() && !product.empty() && !publisherId.empty();
}

void AppID::SplitPackagedAppId(std::u16string_view text, std::u16string& name, std::u16string& publisherId)
{
    // A part that is not found leaves its output as it was, so callers that test for empty must
    // pass in empty strings.
    std::u16string_view rest = text;
    if (const std::size_t underscore = text.find(u'_'); underscore != std::u16string_view::npos) {
        name = text.substr(0, underscore);
        rest = text.substr(underscore + 1);
    }
    if (const std::size_t bang = rest.find(u'!'); bang != std::u16string_view::npos) {
        publisherId = rest.substr(0, bang);
    }
}

void AppID::SplitPackagedAppIdParts(std::u16string_view text, std::u16string& vendor, std::u16string& product,
                                    std::u16string& publisherId)
{
    std::u16string name;
    SplitPackagedAppId(text, name, publisherId);
    // The first dot splits, so "Vendor.Product.Lite" gives the product "Product.Lite". Without a
    // dot the vendor is not set, and IsPackagedAppId then says no.
    if (const std::size_t dot = name.find(u'.'); dot != std::u16string::npos) {
        vendor = name.substr(0, dot);
        product = name.substr(dot + 1);
    } else {
        product = name;
    }
}

} // namespace Lumira
