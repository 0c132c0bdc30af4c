/*
 * Builds notification XML from plain content structs. Each GetXml makes a new document, writes an
 * attribute only where a field differs from its default, and leaves the texts and images to
 * AppendChildren, which toasts and tiles share. The XML library copies the strings it is given, so
 * the document does not depend on the content object afterwards.
 */
#include "Platform/winrt/NotificationContent.h"

#include "Platform/core/Clock.h"

#include <cstdio>
#include <cstdlib>

namespace Platform::Notifications {

namespace {

// The empty name for Default is not meant to be written: AppendChildren leaves the attribute out
// in that case. The switch has no default label, so compilers can warn of an enumerator without a
// name; the last return covers values outside the enumeration.
const char* StyleName(AdaptiveTextStyle style)
{
    switch (style) {
    case AdaptiveTextStyle::Default: return "";
    case AdaptiveTextStyle::Caption: return "caption";
    case AdaptiveTextStyle::Body: return "body";
    case AdaptiveTextStyle::Base: return "base";
    case AdaptiveTextStyle::Subtitle: return "subtitle";
    case AdaptiveTextStyle::Title: return "title";
    case AdaptiveTextStyle::Subheader: return "subheader";
    case AdaptiveTextStyle::Header: return "header";
    }
    return "";
}

const char* ScenarioName(ToastScenario scenario)
{
    switch (scenario) {
    case ToastScenario::Default: return "";
    case ToastScenario::Alarm: return "alarm";
    case ToastScenario::Reminder: return "reminder";
    case ToastScenario::IncomingCall: return "incomingCall";
    }
    return "";
}

const char* BrandingName(TileBranding branding)
{
    switch (branding) {
    case TileBranding::Default: return "";
    case TileBranding::None: return "none";
    case TileBranding::Logo: return "logo";
    case TileBranding::Name: return "name";
    case TileBranding::NameAndLogo: return "nameAndLogo";
    }
    return "";
}

// Elements follow the order of `children`. The node is a light handle, so passing it by value
// still adds to the caller's document.
void AppendChildren(pugi::xml_node binding, const std::vector<AdaptiveChild>& children)
{
    for (const auto& child : children) {
        if (const auto* text = std::get_if<AdaptiveText>(&child)) {
            auto node = binding.append_child("text");
            if (text->HintStyle != AdaptiveTextStyle::Default) {
                node.append_attribute("hint-style") = StyleName(text->HintStyle);
            }
            // Three states: unset writes no attribute, while an explicit false is written as
            // "false".
            if (text->HintWrap) {
                node.append_attribute("hint-wrap") = *text->HintWrap ? "true" : "false";
            }
            // Characters such as & and < are escaped when the document is written out, so the text
            // must be passed in unescaped.
            node.text().set(text->Text.c_str());
        } else if (const auto* image = std::get_if<AdaptiveImage>(&child)) {
            binding.append_child("image").append_attribute("src") = image->Source.c_str();
        }
    }
}

std::string Timestamp(const LocalDateTime& t)
{
    const auto offset = GetClock().LocalOffset().count();
    // The offset counts minutes. The sign is printed separately from absolute values, since -330 %
    // 60 would give -30 and a second minus sign; as written, -330 becomes -05:30.
    const long hours = std::labs(offset) / 60;
    const long minutes = std::labs(offset) % 60;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.Year, t.Month, t.Day, t.Hour,
                  t.Minute, t.Second, offset < 0 ? '-' : '+', hours, minutes);
    return text;
}

} // namespace

XmlDocumentPtr ToastContent::GetXml() const
{
    auto document = std::make_shared<pugi::xml_document>();
    auto toast = document->append_child("toast");
    if (!Launch.empty()) {
        toast.append_attribute("launch") = Launch.c_str();
    }
    // Foreground is the default and writes no attribute.
    if (ActivationType == ToastActivationType::Background) {
        toast.append_attribute("activationType") = "background";
    } else if (ActivationType == ToastActivationType::Protocol) {
        toast.append_attribute("activationType") = "protocol";
    }
    if (Scenario != ToastScenario::Default) {
        toast.append_attribute("scenario") = ScenarioName(Scenario);
    }
    if (DisplayTimestamp) {
        toast.append_attribute("displayTimestamp") = Timestamp(*DisplayTimestamp).c_str();
    }
    auto binding = toast.append_child("visual").append_child("binding");
    binding.append_attribute("template") = "ToastGeneric";
    AppendChildren(binding, Visual.BindingGeneric.Children);
    return document;
}

XmlDocumentPtr TileContent::GetXml() const
{
    auto document = std::make_shared<pugi::xml_document>();
    auto visual = document->append_child("tile").append_child("visual");
    if (Visual.Branding != TileBranding::Default) {
        visual.append_attribute("branding") = BrandingName(Visual.Branding);
    }
    // Pointers avoid copying the bindings, and the order of this table is the order of the output.
    const std::pair<const char*, const std::optional<TileBinding>*> sizes[] = {
        {"TileSmall", &Visual.TileSmall},
        {"TileMedium", &Visual.TileMedium},
        {"TileWide", &Visual.TileWide},
        {"TileLarge", &Visual.TileLarge}};
    for (const auto& [name, binding] : sizes) {
        // The first dereference yields the optional and tests whether the size was given. A size
        // given without children still gets an empty binding element.
        if (*binding) {
            auto node = visual.append_child("binding");
            node.append_attribute("template") = name;
            AppendChildren(node, (*binding)->Content.Children);
        }
    }
    return document;
}

} // namespace Platform::Notifications
