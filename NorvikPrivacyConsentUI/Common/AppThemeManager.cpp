/*
 * Parses the host's JSON theme text once into an optional AppTheme and answers every getter from
 * it. Colour getters go through Pick, which layers a light default, a dark default and the host's
 * own colour; text getters fall back to the string resources, and question switches fall back to
 * true. Parsing is all or nothing, so one bad member leaves the manager without a theme and every
 * getter on its default.
 */
#include "NorvikPrivacyConsentUI/Common/AppThemeManager.h"

#include "NorvikConsentManager/FailureDescription.h"
#include "NorvikConsentManager/Logger.h"
#include "NorvikPrivacyConsentUI/Common/Util.h"
#include "Platform/core/Text.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace NorvikPrivacyConsentUI::Common {
namespace {

using Platform::Xaml::Color;
using Platform::Xaml::SolidColorBrush;

// Call this only inside a catch handler: std::current_exception yields a null pointer when no
// exception is being handled.
void LogFailure(const std::string& prefix)
{
    NorvikConsentManager::Logger::Instance().LogError(prefix +
                                                      NorvikConsentManager::DescribeFailure(std::current_exception()));
}

// Members are matched with exact case; a member of the wrong type rejects the whole text.
void ReadText(const nlohmann::json& object, const char* name, std::string& out)
{
    // An absent or null member leaves out as it was, which for a new record means an empty string,
    // read later as no override.
    auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return;
    auto text = Platform::JsonAs<std::string>(*found);
    if (!text)
        throw std::invalid_argument(std::string(name) + " is not a string");
    out = std::move(*text);
}

// Works like ReadText, but leaves the optional empty for an absent or null member, so the getters
// can tell an explicit false from no answer.
void ReadSwitch(const nlohmann::json& object, const char* name, std::optional<bool>& out)
{
    auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return;
    const auto flag = Platform::JsonAs<bool>(*found);
    if (!flag)
        throw std::invalid_argument(std::string(name) + " is not a Boolean");
    out = *flag;
}

// Fills a local record and returns it only when every member was accepted, so a throw part way
// through can't expose a half-read theme. Members with other names are ignored.
AppTheme ParseTheme(const std::string& text)
{
    auto json = Platform::ParseJsonOrThrow(text);
    if (!json.is_object())
        throw std::invalid_argument("the theme parameter is not a JSON object");
    AppTheme theme;
    if (auto found = json.find("Theme"); found != json.end() && !found->is_null()) {
        auto text = Platform::JsonAs<std::string>(*found);
        if (!text)
            throw std::invalid_argument("Theme is not a string");
        theme.Theme = std::move(*text);
    }
    // An empty UIElements object gives a record whose strings are all empty, which yields the same
    // colours as no record at all.
    if (auto found = json.find("UIElements"); found != json.end() && !found->is_null()) {
        if (!found->is_object())
            throw std::invalid_argument("UIElements is not an object");
        UIElements elements;
        ReadText(*found, "DialogBackgroundColor", elements.DialogBackgroundColor);
        ReadText(*found, "DialogBorderbrushColor", elements.DialogBorderbrushColor);
        ReadText(*found, "TextColor", elements.TextColor);
        ReadText(*found, "RadiobuttonCircleBackgroundColor", elements.RadiobuttonCircleBackgroundColor);
        ReadText(*found, "RadioButtonCircleFillColor", elements.RadioButtonCircleFillColor);
        ReadText(*found, "HyperlinkColor", elements.HyperlinkColor);
        ReadText(*found, "ManagedWarningTextColor", elements.ManagedWarningTextColor);
        ReadText(*found, "ButtonBackgroundColor", elements.ButtonBackgroundColor);
        ReadText(*found, "ButtonTextColor", elements.ButtonTextColor);
        theme.UIElements = elements;
    }
    ReadText(json, "PreferenceText", theme.PreferenceText);
    ReadText(json, "DoneButtonText", theme.DoneButtonText);
    ReadSwitch(json, "ShowSupportQuestion", theme.ShowSupportQuestion);
    ReadSwitch(json, "ShowProductQuestion", theme.ShowProductQuestion);
    ReadSwitch(json, "ShowMarketingQuestion", theme.ShowMarketingQuestion);
    ReadSwitch(json, "ShowSendInformationOutsideCountryQuestion", theme.ShowSendInformationOutsideCountryQuestion);
    return theme;
}

} // namespace

AppThemeManager::AppThemeManager(std::string param) : mParam(std::move(param))
{
    SerializeJsonParamToAppTheme();
}

void AppThemeManager::SerializeJsonParamToAppTheme()
{
    if (mParam.empty())
        return;
    try {
        mAppTheme = ParseTheme(mParam);
    } catch (...) {
        // ParseTheme throws before the assignment happens, so without this reset a repeated call
        // could keep the theme of an earlier parse.
        mAppTheme.reset();
        LogFailure("Error in SerializeJsonParamToAppTheme() - ");
    }
}

bool AppThemeManager::IsDark() const
{
    // Only the word dark, in any ASCII case, selects the dark defaults. A missing theme, a missing
    // name or any other name means light.
    return mAppTheme && mAppTheme->Theme && Platform::ToLowerAscii(*mAppTheme->Theme) == "dark";
}

// Later layers overwrite earlier ones, and a failure keeps the last one that converted. With Theme
// "dark" and a host TextColor of "#12345", the brush goes from black to white, then the five-digit
// text throws, is logged under the getter's name, and white is returned.
SolidColorBrush AppThemeManager::Pick(const char* getter, Color light, const char* dark,
                                      std::string UIElements::*member) const
{
    SolidColorBrush brush{light};
    try {
        if (IsDark())
            brush.Color = Util::ConvertColorFromHexString(dark);
        // The parentheses around the member access are needed because .* binds more loosely than
        // the call to empty().
        if (mAppTheme && mAppTheme->UIElements && !((*mAppTheme->UIElements).*member).empty())
            brush.Color = Util::ConvertColorFromHexString((*mAppTheme->UIElements).*member);
    } catch (...) {
        LogFailure(std::string("Error in ") + getter + "() - ");
    }
    return brush;
}

// Converts the light default before entering the other overload, and so outside its try block: the
// text must be a well-formed colour, or the exception reaches the getter's caller.
SolidColorBrush AppThemeManager::Pick(const char* getter, const char* light, const char* dark,
                                      std::string UIElements::*member) const
{
    return Pick(getter, Util::ConvertColorFromHexString(light), dark, member);
}

SolidColorBrush AppThemeManager::GetDialogBackgroundColor() const
{
    return Pick("GetDialogBackgroundColor", "#FFFFFF", "#313131", &UIElements::DialogBackgroundColor);
}
SolidColorBrush AppThemeManager::GetDialogBorderbrushColor() const
{
    return Pick("GetDialogBorderbrushColor", "#FFFFFF", "#313131", &UIElements::DialogBorderbrushColor);
}
SolidColorBrush AppThemeManager::GetTextColor() const
{
    return Pick("GetTextColor", "#000000", "#FFFFFF", &UIElements::TextColor);
}
SolidColorBrush AppThemeManager::GetRadiobuttonCircleBackgroundColor() const
{
    // Both defaults are white, so only a host override changes this brush.
    return Pick("GetRadiobuttonCircleBackgroundColor", "#FFFFFF", "#FFFFFF",
                &UIElements::RadiobuttonCircleBackgroundColor);
}
SolidColorBrush AppThemeManager::GetRadioButtonCircleFillColor() const
{
    return Pick("GetRadioButtonCircleFillColor", "#0096d6", "#0096D6", &UIElements::RadioButtonCircleFillColor);
}
SolidColorBrush AppThemeManager::GetHyperlinkColor() const
{
    return Pick("GetHyperlinkColor", "#0096d6", "#00b2ff", &UIElements::HyperlinkColor);
}
SolidColorBrush AppThemeManager::GetManagedWarningTextColor() const
{
    // The light default is already a Color, so this call goes straight to the overload that takes
    // one.
    return Pick("GetManagedWarningTextColor", Platform::Xaml::Colors::Red, "#d14152", &UIElements::ManagedWarningTextColor);
}
SolidColorBrush AppThemeManager::GetButtonBackgroundColor() const
{
    return Pick("GetButtonBackgroundColor", "#0096d6", "#0096d6", &UIElements::ButtonBackgroundColor);
}
SolidColorBrush AppThemeManager::GetButtonTextColor() const
{
    return Pick("GetButtonTextColor", "#FFFFFF", "#FFFFFF", &UIElements::ButtonTextColor);
}

// An empty host text counts as not given and falls through to the resource. Util::GetResource
// itself turns a failed lookup into an empty string, so the result can be empty.
std::string AppThemeManager::GetPreferenceText() const
{
    try {
        if (mAppTheme && !mAppTheme->PreferenceText.empty())
            return mAppTheme->PreferenceText;
        return Util::GetResource("ChoosePreference/Text");
    } catch (...) {
        LogFailure("Error in GetPreferenceText() - ");
        return {};
    }
}

std::string AppThemeManager::GetDoneButtonText() const
{
    try {
        if (mAppTheme && !mAppTheme->DoneButtonText.empty())
            return mAppTheme->DoneButtonText;
        return Util::GetResource("DoneButton/Content");
    } catch (...) {
        LogFailure("Error in GetDoneButtonText() - ");
        return {};
    }
}

// False only when the host's theme parsed and set this switch to false. Because a rejected theme
// is dropped whole, a mistake elsewhere in the text brings a hidden question back. The three
// getters below follow the same rule.
bool AppThemeManager::GetShowSupportQuestion() const
{
    return !mAppTheme || mAppTheme->ShowSupportQuestion.value_or(true);
}
bool AppThemeManager::GetShowProductQuestion() const
{
    return !mAppTheme || mAppTheme->ShowProductQuestion.value_or(true);
}
bool AppThemeManager::GetShowMarketingQuestion() const
{
    return !mAppTheme || mAppTheme->ShowMarketingQuestion.value_or(true);
}
bool AppThemeManager::GetShowSendInformationOutsideCountryQuestion() const
{
    return !mAppTheme || mAppTheme->ShowSendInformationOutsideCountryQuestion.value_or(true);
}

} // namespace NorvikPrivacyConsentUI::Common
