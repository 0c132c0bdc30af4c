/*
 * Helpers for the consent dialog: resource texts, layout direction, colour conversion and the
 * choice of language. Resource lookup and the language override log their failures and carry on,
 * while colour conversion throws so that its caller can choose a fallback.
 */
#include "NorvikPrivacyConsentUI/Common/Util.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/winrt/ApplicationLanguages.h"
#include "Platform/winrt/ResourceLoader.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace NorvikPrivacyConsentUI::Common {
namespace {

void LogFailure(std::string_view prefix)
{
    NorvikConsentManager::Logger::Instance().LogError(
        std::string(prefix) + NorvikConsentManager::DescribeFailure(std::current_exception()));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::invalid_argument("not a hexadecimal digit: '" + std::string(1, c) + "'");
}

} // namespace

bool Util::IsAppLanguageRightToLeft()
{
    return Platform::WinRT::ResourceContext::QualifierValue("LayoutDirection") == "RTL";
}

std::string Util::GetResource(std::string_view key)
{
    try {
        return Platform::WinRT::ResourceLoader::GetForCurrentView(ResourceMapName).GetString(key);
    } catch (...) {
        LogFailure("Error in GetResource() - ");
        return {};
    }
}

// Drops every "#", then reads the first six digits as three pairs behind a fixed 255. "#0096d6"
// gives 255, 0, 150, 214. Fewer than six digits throws; characters after the sixth are neither
// used nor checked.
Platform::Xaml::Color Util::ConvertColorFromHexString(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (c != '#')
            digits += c;
    if (digits.size() < 6)
        throw std::invalid_argument("a colour needs six hexadecimal digits: \"" + std::string(text) + "\"");
    // Two digits make at most 15 * 16 + 15 = 255, so the cast loses nothing: "d6" is 13 * 16 + 6 =
    // 214.
    auto byte = [&](std::size_t at) {
        return static_cast<std::uint8_t>(HexDigit(digits[at]) * 16 + HexDigit(digits[at + 1]));
    };
    return Platform::Xaml::Color{255, byte(0), byte(2), byte(4)};
}

void Util::CheckForLocaleOverride()
{
    try {
        auto folder = Platform::MapWindowsPath(Platform::KnownFolderPath(Platform::KnownFolder::PackageLocal));
        if (!folder)
            throw std::runtime_error("no local data folder");
        const auto path = *folder / "properties.json";
        auto languages = Platform::WinRT::ApplicationLanguages::Languages();
        if (languages.empty())
            throw std::runtime_error("no preferred language");
        std::string language = languages.front();
        if (std::filesystem::exists(path)) {
            std::ifstream file(path, std::ios::binary);
            if (!file)
                throw std::runtime_error("properties.json can't be read");
            std::ostringstream text;
            text << file.rdbuf();
            auto document = Platform::ParseJsonOrThrow(text.str());
            if (!document.is_object())
                throw std::runtime_error("properties.json is not a JSON object");
            if (const auto* forced = Platform::JsonMember(document, "FORCE_LANGUAGE")) {
                auto text = Platform::JsonAs<std::string>(*forced);
                // A value that isn't a string is passed on as its JSON text, so the number 5
                // becomes "5".
                language = text ? std::move(*text) : forced->dump();
            }
        }
        Platform::WinRT::ApplicationLanguages::PrimaryLanguageOverride(language);
        // Comes after the override so that qualifier values read from here on can follow the new
        // language.
        Platform::WinRT::ResourceContext::ResetGlobalQualifierValues();
    } catch (...) {
        LogFailure("Error in CheckForLocaleOverride() - ");
    }
}

} // namespace NorvikPrivacyConsentUI::Common
