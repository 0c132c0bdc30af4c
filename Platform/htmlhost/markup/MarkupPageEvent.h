// What the markup page posts, as the host's page calls ("method", text args):
//   "markup.click"  [node]                 a button, link, radio button, check box, toggle or switch
//   "markup.select" [node, index]          a ComboBox's or ListView's item (-1: none)
//   "markup.open"   [node]                 a ComboBox's drop-down opened
//   "markup.input"  [node, number]         a Slider's value
//   "markup.key"    [node or "0", key]     "Enter", "Escape", "Space" or "Tab" from the focused node
//   "markup.dialog" [dialog node, button]  "primary", "secondary" or "close"
//   "markup.size"   [width, height]        the page's size, 1..MaxWindowSide
//   "markup.pointer" [node, action]        "pressed", "entered" or "exited" on a node that handles it
//   "markup.focus"  [node, "got"|"lost"]   focus reached or left a node that handles it
//   "markup.dismiss" [tip node]            a press outside an open, light-dismissable teaching tip
// Nodes are the decimal ids of the snapshot. These are outside input: a call
// that is not exactly one of these reads as none, and an event acts only on
// an element the page was shown, as the user could: shown, enabled, of a kind
// that takes it, and inside the open dialog while one is open.
#pragma once

#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/markup/MarkupNodeIds.h"
#include "Platform/htmlhost/markup/MarkupTreeReading.h"
#include "Platform/xaml/Element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace Platform {

// Far beyond any screen; a size past it is no window's.
inline constexpr double MaxWindowSide = 100000;

struct MarkupClick {
    std::int64_t node;
};
struct MarkupSelect {
    std::int64_t node;
    int index;
};
struct MarkupInput {
    std::int64_t node;
    double value;
};
struct MarkupKey {
    std::int64_t node; // 0: the dialog's or the content's root
    Xaml::VirtualKey key;
};
enum class MarkupDialogButton { Primary, Secondary, Close };
struct MarkupDialogPress {
    std::int64_t dialog;
    MarkupDialogButton button;
};
struct MarkupOpen {
    std::int64_t node;
};
struct MarkupSize {
    double width, height;
};

struct MarkupPointer {
    std::int64_t node;
    Xaml::PointerAction action;
};
struct MarkupFocus {
    std::int64_t node;
    bool got;
};

struct MarkupDismiss {
    std::int64_t node;
};
using MarkupPageEvent = std::variant<MarkupClick, MarkupSelect, MarkupInput, MarkupKey, MarkupDialogPress, MarkupSize,
                                     MarkupPointer, MarkupFocus, MarkupOpen, MarkupDismiss>;

// Whether the method is one of the markup page's ("markup.").
bool IsMarkupPageMethod(const std::string& method);
// None for anything but the calls above.
std::optional<MarkupPageEvent> ReadMarkupPageEvent(const PageCall& call);

// UI thread: acts on the window as `reading` showed it; false when the event
// finds nothing that takes it.
bool ApplyMarkupPageEvent(const MarkupPageEvent& event, const MarkupNodeIds& ids, const MarkupTreeReading& reading);

} // namespace Platform
