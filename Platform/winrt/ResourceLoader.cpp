/*
 * Finds the package's strings for the current language and answers qualifier queries about that
 * language. GetString normalizes the key and calls LookUp, which parses the .resw file anew on
 * each call, for the current language and then for "en-US". ResourceContext instead holds the
 * language in a mutex-guarded cache until a reset empties it. GetString does not consult that
 * cache, so after a language change strings can follow the new language while qualifiers still
 * report the old one.
 */
#include "Platform/winrt/ResourceLoader.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/winrt/ApplicationLanguages.h"
#include "Platform/winrt/PackageContent.h"
#include "Platform/xml/XmlNesting.h"

#include <pugixml.hpp>

#include <mutex>
#include <optional>

namespace Platform::WinRT {
namespace {

std::optional<std::string> LookUp(std::string_view mapName, const std::string& language, std::string_view name)
{
    const auto slash = mapName.find('/');
    const std::string component = slash == std::string_view::npos ? "" : std::string(mapName.substr(0, slash)) + "/";
    const std::string_view map = slash == std::string_view::npos ? mapName : mapName.substr(slash + 1);
    if (map.empty())
        return std::nullopt;
    const std::string uri = "ms-appx:///" + component + "Strings/" + language + "/" + std::string(map) + ".resw";
    auto path = PackageContentPath(uri);
    // A path comes back even when no such file exists; a missing file shows up as a failed load
    // below.
    if (!path)
        return std::nullopt;
    pugi::xml_document document;
    if (!document.load_file(path->c_str()) || !XmlNestingWithin(document))
        return std::nullopt;
    // Names are compared with case, and the first match wins. A match with an empty or absent
    // value returns "", not nullopt, which keeps GetString from falling back to "en-US".
    for (auto data : document.document_element().children("data"))
        if (name == data.attribute("name").value())
            return std::string(data.child("value").text().get());
    return std::nullopt;
}

bool IsRightToLeft(std::string_view language)
{
    // "ar-SA" is cut to "ar"; without a hyphen the whole tag is kept.
    const std::string primary = ToLowerAscii(language.substr(0, language.find('-')));
    return primary == "ar" || primary == "he" || primary == "fa" || primary == "ur";
}

struct QualifierCache {
    std::mutex mutex;
    std::optional<std::string> language;
};

// Never destroyed: work of the thread pool left running at exit still reads it.
QualifierCache& Cache()
{
    static QualifierCache& cache = *new QualifierCache;
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(cache.mutex);
                                        cache.language.reset();
                                    }),
                                    true);
    (void)registered;
    return cache;
}

} // namespace

ResourceLoader ResourceLoader::GetForCurrentView(std::string_view mapName) { return ResourceLoader(std::string(mapName)); }
ResourceLoader ResourceLoader::GetForViewIndependentUse(std::string_view mapName)
{
    return ResourceLoader(std::string(mapName));
}

std::string ResourceLoader::GetString(std::string_view key) const
{
    // "Greeting/Text" is looked up as "Greeting.Text".
    std::string name(key);
    for (auto& c : name)
        if (c == '/')
            c = '.';
    const std::string language = CurrentResourceLanguage();
    if (auto text = LookUp(mapName_, language, name))
        return *text;
    // Skipped when "en-US" was the language just tried, which would only parse the same file
    // again.
    if (language != "en-US")
        if (auto text = LookUp(mapName_, "en-US", name))
            return *text;
    return {};
}

std::string ResourceContext::QualifierValue(std::string_view qualifier)
{
    auto& cache = Cache();
    std::string language;
    {
        std::lock_guard lock(cache.mutex);
        // This runs before the qualifier is looked at, so even an unknown one, which yields "",
        // fixes the language until the next reset.
        if (!cache.language)
            cache.language = CurrentResourceLanguage();
        // Copied under the lock, so a concurrent reset cannot change the text used below.
        language = *cache.language;
    }
    if (qualifier == "LayoutDirection")
        return IsRightToLeft(language) ? "RTL" : "LTR";
    if (qualifier == "Language")
        return language;
    return {};
}

void ResourceContext::ResetGlobalQualifierValues()
{
    auto& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.language.reset();
}

} // namespace Platform::WinRT
