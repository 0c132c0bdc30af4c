/*
 * Turns a list of application identities into a small XML document and back, and finds, writes and
 * deletes the file that holds it. Reading goes from path to bytes to parser, and writing from
 * formatter to a whole-file replacement, so the text steps work without a disk. Nothing is kept
 * between calls. Paths arrive as UTF-16 Windows paths and are mapped before each file access; one
 * that cannot be mapped counts as a failed read, write or delete.
 */
#include "Vistrel/appsync/AppSyncFilterFile.h"

#include "Vistrel/appsync/AppIdMap.h"
#include "Vistrel/appsync/XmlValueElement.h"
#include "Vistrel/core/product/IStorage.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/xml/XmlNesting.h"

#include <pugixml.hpp>

#include <filesystem>
#include <sstream>
#include <system_error>

namespace Lumira {
namespace {

constexpr std::string_view FilterFolder = "appsync";
constexpr std::string_view FilterFileName = "appsync_filter.xml";

std::u16string ValueOf(pugi::xml_node entry, const char* name)
{
    // A missing element or attribute gives an empty text, since pugixml's null nodes answer with
    // empty values.
    return Platform::Utf8ToUtf16(entry.child(name).attribute("value").value());
}

// A signed decimal number, read as far as it goes; only whether it is 0 matters.
bool IsNonZeroNumber(std::string_view text)
{
    // Blanks and one sign are skipped, then digits are scanned up to the first other character: "
    // -010" is non-zero at its 1, while "00x5" stops at the x and counts as 0. No value is built,
    // so a long number cannot overflow.
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) {
        ++at;
    }
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (text[at] != '0') {
            return true;
        }
    }
    return false;
}

} // namespace

std::u16string GetFilterPath(IStorage& storage)
{
    std::string folder;
    if (!storage.GetDataFolder(IStorage::UserDataFolder, folder) || folder.empty()) {
        return {};
    }
    folder = Platform::JoinWindowsPath(folder, FilterFolder);
    if (const auto mapped = Platform::MapWindowsPath(folder)) {
        // A folder that cannot be made fails the write into it, which reports it.
        (void)Platform::CreateDirectoryChain(*mapped);
    }
    return Platform::Utf8ToUtf16(Platform::JoinWindowsPath(folder, FilterFileName));
}

std::optional<std::vector<AppID>> ReadFilterFile(const std::u16string& path)
{
    const auto mapped = Platform::MapWindowsPath(Platform::Utf16ToUtf8(path));
    const auto bytes = mapped ? Platform::ReadWholeFile(*mapped) : std::nullopt;
    if (!bytes) {
        return std::nullopt;
    }
    return ParseFilterText(*bytes);
}

std::optional<std::vector<AppID>> ParseFilterText(std::string_view bytes)
{
    pugi::xml_document document;
    // A document that fails the nesting check is treated like one that does not parse: the caller
    // gets no list rather than a partial one.
    if (!document.load_buffer(bytes.data(), bytes.size()) || !Platform::XmlNestingWithin(document)) {
        return std::nullopt;
    }
    std::vector<AppID> identities;
    // Entries go by position, whatever their element name; text between them is no entry.
    for (pugi::xml_node entry : document.child("AppSyncFilter").children()) {
        if (entry.type() != pugi::node_element) {
            continue;
        }
        const bool modern = IsNonZeroNumber(entry.child("is_modern_app").attribute("value").value());
        AppID identity(ValueOf(entry, "name"), ValueOf(entry, "description"), u"", nullptr, modern ? 1 : 0);
        bool known = false;
        // A linear search that keeps the first of several equal entries, so the order of the file
        // is preserved.
        for (const AppID& kept : identities) {
            if (SameApplication(kept, identity)) {
                known = true;
                break;
            }
        }
        if (!known) {
            identities.push_back(std::move(identity));
        }
    }
    return identities;
}

std::string FormatFilter(const std::vector<AppID>& identities)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("AppSyncFilter");
    for (const AppID& identity : identities) {
        pugi::xml_node entry = root.append_child("AppID");
        // The key goes out under "name", which the parser hands back as the first argument of the
        // identity. An identity without a display name is described by its file name.
        AppendValueElement(entry, "name", Platform::Utf16ToUtf8(identity.GetKey()));
        AppendValueElement(entry, "description",
                           Platform::Utf16ToUtf8(identity.displayName.empty() ? identity.fileName : identity.displayName));
        // Desktop programs, whatever they were read as; a web-platform application
        // as modern, since only so is its host form with the name's capitals
        // read back and the removal kept across runs.
        AppendValueElement(entry, "is_modern_app", identity.IsWebHosted() ? "1" : "0");
    }
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

bool WriteFilterFile(const std::u16string& path, const std::vector<AppID>& identities)
{
    const auto mapped = Platform::MapWindowsPath(Platform::Utf16ToUtf8(path));
    return mapped && Platform::WriteFileAtomic(*mapped, FormatFilter(identities));
}

bool DeleteFilterFile(const std::u16string& path)
{
    const auto mapped = Platform::MapWindowsPath(Platform::Utf16ToUtf8(path));
    if (!mapped) {
        return false;
    }
    std::error_code error;
    // With an error code given, remove answers false for a file that is not there but sets no
    // error, so the code decides here and not the result.
    std::filesystem::remove(*mapped, error);
    return !error;
}

} // namespace Lumira
