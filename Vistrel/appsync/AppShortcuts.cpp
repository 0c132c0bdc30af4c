// AppID's shortcut resolution: a chosen or dropped shell item to its program.
#include "Vistrel/appsync/AppID.h"

#include "Vistrel/appsync/AppPathText.h"
#include "Vistrel/appsync/LibraryCalls.h"

#include "Platform/com/MsiModule.h"
#include "Platform/com/ShellLinkClass.h"
#include "Platform/core/Text.h"

#include <optional>
#include <vector>

namespace Lumira {

namespace {

constexpr DWORD ComponentPathUnits = 500;

struct MsiCalls {
    Platform::MsiGetShortcutTargetWFunction getShortcutTarget = nullptr;
    Platform::MsiProvideComponentWFunction provideComponent = nullptr;
};

// "Msi.dll" and its two functions.
MsiCalls TheMsiCalls()
{
    return LibraryCallsOnce<MsiCalls>([] {
        MsiCalls calls;
        calls.getShortcutTarget = reinterpret_cast<Platform::MsiGetShortcutTargetWFunction>(
            LookUpSystemFunction("Msi.dll", "MsiGetShortcutTargetW"));
        calls.provideComponent = reinterpret_cast<Platform::MsiProvideComponentWFunction>(
            LookUpSystemFunction("Msi.dll", "MsiProvideComponentW"));
        return calls;
    });
}

// The installed program of an advertised shortcut: none when it is no such
// shortcut; an empty text when the installer cannot give its path.
std::optional<std::u16string> InstallerTarget(const std::u16string& linkPath)
{
    const MsiCalls calls = TheMsiCalls();
    // Without this function no link can be recognised as advertised, so ResolveLink goes on to the
    // link's own target.
    if (calls.getShortcutTarget == nullptr) {
        return std::nullopt;
    }
    char16_t product[Platform::MsiCodeUnits] = {};
    char16_t feature[Platform::MsiCodeUnits] = {};
    char16_t component[Platform::MsiCodeUnits] = {};
    if (calls.getShortcutTarget(linkPath.c_str(), product, feature, component) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (calls.provideComponent == nullptr) {
        return std::u16string();
    }
    // A path longer than the first buffer is asked for again whole.
    std::vector<char16_t> buffer(ComponentPathUnits);
    // The installer reports the length without the terminator, hence the extra unit: a path of 620
    // units fails with 500, the buffer grows to 621, and the second call fits. Any other error, or
    // a second failure, ends in the empty text.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD units = static_cast<DWORD>(buffer.size());
        // This mode asks for what is already installed, so resolving a shortcut starts no
        // installation.
        const UINT result = calls.provideComponent(product, feature, component, Platform::INSTALLMODE_EXISTING,
                                                   buffer.data(), &units);
        if (result == ERROR_SUCCESS && units < buffer.size()) {
            return std::u16string(buffer.data(), units);
        }
        if (result != Platform::ERROR_MORE_DATA_MSI) {
            break;
        }
        buffer.assign(static_cast<std::size_t>(units) + 1, u'\0');
    }
    return std::u16string();
}

bool ResolveLink(Platform::IShellLinkW& link, const std::u16string& parsingName, std::u16string& outPath)
{
    // The installer is asked first because an advertised link's own path does not name the
    // program. An empty answer fails here instead of falling back to that path.
    if (const auto installed = InstallerTarget(parsingName)) {
        if (installed->empty()) {
            return false;
        }
        // Lower case matters beyond looks: AppID's Init searches for the host names with case.
        outPath = ToLowerPath(*installed);
        return true;
    }
    std::string target;
    if (link.GetPath(target) == S_OK && !target.empty()) {
        outPath = ToLowerPath(Platform::Utf8ToUtf16(target));
        return true;
    }
    // A link to something other than a file has no path, so the parsing name of its target stands
    // in. It keeps its case, unlike the file paths above.
    Platform::ItemIdList item;
    if (link.GetIDList(item) != S_OK) {
        return false;
    }
    const auto name = Platform::GetShellParsingName(item);
    if (!name) {
        return false;
    }
    outPath = Platform::Utf8ToUtf16(*name);
    return true;
}

} // namespace

bool AppID::ResolveShortcut(const Platform::ItemIdList& item, const std::u16string& parsingName,
                            std::u16string& outFileName, std::u16string& outPath)
{
    Platform::IShellLinkW* link = nullptr;
    // An item that is no link is taken as the program itself and counts as resolved.
    bool resolved = true;
    if (Platform::BindToShellLink(item, &link) != S_OK || link == nullptr) {
        outPath = ToLowerPath(parsingName);
    } else {
        resolved = ResolveLink(*link, parsingName, outPath);
        // The link is owned here and has to be released whether or not it resolved, so nothing may
        // return before this.
        link->Release();
    }
    // When ResolveLink fails, the path is still what the caller passed in and the file name is cut
    // from that; use both only after true.
    GetFileNamePart(outPath, outFileName);
    return resolved;
}

bool AppID::FromDroppedFile(const Platform::ItemIdList& item, std::u16string& outFileName, std::u16string& outPath)
{
    const auto name = Platform::GetShellParsingName(item);
    if (!name) {
        return false;
    }
    const std::u16string parsingName = Platform::Utf8ToUtf16(*name);
    // Tested before any lower-casing, so the id keeps its case. The file name output is not
    // written here; an AppID later built from the id with kind 0 has an empty one too.
    if (IsPackagedAppId(parsingName)) {
        outPath = parsingName;
        return true;
    }
    return ResolveShortcut(item, parsingName, outFileName, outPath);
}

} // namespace Lumira
