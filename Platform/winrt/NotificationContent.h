// Builders of toast and tile content (the notifications toolkit's object
// model): adaptive texts and images in a generic toast binding or in the four
// tile sizes, turned into the XML the notifiers take.
#pragma once

#include "Platform/winrt/LocalDateTime.h"
#include "Platform/winrt/ToastNotifications.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Platform::Notifications {

enum class AdaptiveTextStyle { Default, Caption, Body, Base, Subtitle, Title, Subheader, Header };

struct AdaptiveText {
    std::string Text;
    AdaptiveTextStyle HintStyle = AdaptiveTextStyle::Default;
    std::optional<bool> HintWrap = std::nullopt;
};

struct AdaptiveImage {
    std::string Source;
};

using AdaptiveChild = std::variant<AdaptiveText, AdaptiveImage>;

struct ToastBindingGeneric {
    std::vector<AdaptiveChild> Children;
};

struct ToastVisual {
    ToastBindingGeneric BindingGeneric;
};

enum class ToastScenario { Default, Alarm, Reminder, IncomingCall };

// How a click on the toast reaches the application; Protocol launches the
// address in Launch.
enum class ToastActivationType { Foreground, Background, Protocol };

struct ToastContent {
    ToastVisual Visual;
    ToastScenario Scenario = ToastScenario::Default;
    // Local time; written with the clock's offset from UTC.
    std::optional<LocalDateTime> DisplayTimestamp;
    std::string Launch;
    ToastActivationType ActivationType = ToastActivationType::Foreground;

    // <toast [launch] [activationType] [scenario] [displayTimestamp]><visual><binding template="ToastGeneric">
    //   <text [hint-style] [hint-wrap]>..</text> <image src=".."/> ...</binding></visual></toast>
    XmlDocumentPtr GetXml() const;
};

struct TileBindingContentAdaptive {
    std::vector<AdaptiveChild> Children;
};

struct TileBinding {
    TileBindingContentAdaptive Content;
};

enum class TileBranding { Default, None, Logo, Name, NameAndLogo };

struct TileVisual {
    TileBranding Branding = TileBranding::Default;
    std::optional<TileBinding> TileSmall;
    std::optional<TileBinding> TileMedium;
    std::optional<TileBinding> TileWide;
    std::optional<TileBinding> TileLarge;
};

struct TileContent {
    TileVisual Visual;

    // <tile><visual [branding]><binding template="TileSmall">..</binding> ...</visual></tile>,
    // one binding per size given, small to large.
    XmlDocumentPtr GetXml() const;
};

} // namespace Platform::Notifications
