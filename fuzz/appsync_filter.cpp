// "appsync_filter.xml" is outside input: any bytes give a list or none, and
// what was read is written so that the file holds each identity's texts as
// they are and reads again. (Identities rebuild their texts from what they are
// given and every entry but a web-platform application is written as a desktop
// program, so the list read back may merge entries: it never grows.)
#include "Vistrel/appsync/AppSyncFilterFile.h"

#include "Platform/core/Text.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string Value(pugi::xml_node entry, const char* name) { return entry.child(name).attribute("value").value(); }

bool WrittenAsRead(const std::string& written, const std::vector<Lumira::AppID>& identities)
{
    pugi::xml_document document;
    if (!document.load_string(written.c_str())) {
        return false;
    }
    std::size_t at = 0;
    for (pugi::xml_node entry : document.child("AppSyncFilter").children()) {
        if (at == identities.size()) {
            return false;
        }
        const Lumira::AppID& identity = identities[at++];
        const std::u16string& description = identity.displayName.empty() ? identity.fileName : identity.displayName;
        if (std::string_view(entry.name()) != "AppID" || Value(entry, "name") != Platform::Utf16ToUtf8(identity.GetKey()) ||
            Value(entry, "description") != Platform::Utf16ToUtf8(description) ||
            Value(entry, "is_modern_app") != (identity.IsWebHosted() ? "1" : "0")) {
            return false;
        }
    }
    return at == identities.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)Fuzz::FuzzStateRoot();
    const auto read = Lumira::ParseFilterText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) {
        return 0;
    }
    const std::string written = Lumira::FormatFilter(*read);
    const auto again = Lumira::ParseFilterText(written);
    if (!WrittenAsRead(written, *read) || !again || again->size() > read->size()) {
        std::abort();
    }
    return 0;
}
