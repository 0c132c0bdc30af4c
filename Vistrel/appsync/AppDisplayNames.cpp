/*
 * Finds a readable name for an application from its package manifest or its version resource. For
 * a packaged program the caller first cuts the image path down to the package folder and then
 * reads the manifest there; an empty result tells it to look elsewhere. For other programs the
 * version resource is searched by language, with the file name as the last resort. Nothing is kept
 * between calls.
 */
#include "Vistrel/appsync/AppDisplayNames.h"

#include "Vistrel/appsync/AppPathText.h"

#include "Platform/core/Text.h"
#include "Platform/desktop/UserLanguage.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/modules/VersionResources.h"

#include <pugixml.hpp>

#include <cstdint>
#include <optional>

namespace Lumira {

namespace {

constexpr std::uint16_t UsEnglish = 0x0409;

} // namespace

std::u16string GetPackageRoot(std::u16string_view path)
{
    const std::u16string prefix = ToLowerPath(
        Platform::Utf8ToUtf16(Platform::KnownFolderPath(Platform::KnownFolder::ProgramFiles)) + u"\\WindowsApps\\");
    const std::u16string lower = ToLowerPath(path);
    // Both sides are lower-cased, so the case of the incoming path does not matter.
    if (!lower.starts_with(prefix)) {
        return {};
    }
    const std::size_t end = lower.find(u'\\', prefix.size());
    // Keeps the first folder below the prefix: "...\windowsapps\foo_1\bin\a.exe" gives
    // "...\windowsapps\foo_1". With no further backslash the rest of the path is the folder.
    return prefix + lower.substr(prefix.size(), end == std::u16string::npos ? std::u16string::npos : end - prefix.size());
}

std::u16string ManifestDisplayNameFromXml(std::string_view xml)
{
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) {
        return {};
    }
    // A missing element gives an empty node and an empty node gives empty text, so the chain needs
    // no check at each step.
    const char* name = document.child("Package").child("Properties").child("DisplayName").text().get();
    const std::string_view text(name);
    // Such text is a reference to a resource and not a name to show.
    if (text.starts_with("ms-resource:")) {
        return {};
    }
    return Platform::Utf8ToUtf16(text);
}

std::u16string ReadManifestDisplayName(std::u16string_view packageRoot)
{
    const auto mapped = Platform::MapExistingWindowsPath(Platform::Utf16ToUtf8(packageRoot) + "\\AppxManifest.xml");
    if (!mapped) {
        return {};
    }
    const auto bytes = Platform::ReadWholeFile(*mapped);
    return bytes ? ManifestDisplayNameFromXml(*bytes) : std::u16string();
}

bool GetFileDescription(std::u16string_view path, std::u16string& out)
{
    const std::u16string lower = ToLowerPath(path);
    const auto info = Platform::GetFileVersionInfo(Platform::Utf16ToUtf8(lower));
    std::optional<std::string> taken;
    if (info) {
        const std::uint16_t user = Platform::GetUserDefaultLangID();
        for (const auto& [language, codePage] : info->Translations) {
            const auto description = Platform::QueryVersionString(*info, language, codePage, "FileDescription");
            // Blank descriptions are passed over so that they cannot win over a later entry with
            // real text.
            if (!description || description->empty()) {
                continue;
            }
            if ((language & 0xFF) == (user & 0xFF)) {
                taken = description;
                // Language and region both match, so no later entry can be better and the search
                // ends.
                if (language == user) {
                    break;
                }
            } else if (!taken || language == UsEnglish) {
                taken = description;
            }
        }
    }
    // Reached with nothing both when the file has no version information and when no entry held a
    // usable description.
    if (!taken) {
        GetFileNamePart(lower, out);
        return true;
    }
    out = Platform::Utf8ToUtf16(*taken);
    return true;
}

} // namespace Lumira
