/*
 * Turns the page's text calls into typed events and applies them to the window's elements, in two
 * separate steps. ReadMarkupPageEvent only parses: it checks the method, the argument count and
 * each argument, and touches no element. ApplyMarkupPageEvent then hands the event to the Applier
 * overload for its type. Overloads for a node look it up in the tree reading the page was shown,
 * check that it is of a kind that takes the event, and pass the input on as a user action. While
 * the reading has a dialog, nodes outside it are out of reach.
 */
#include "Platform/htmlhost/markup/MarkupPageEvent.h"

#include "Platform/core/WholeNumber.h"
#include "Platform/xaml/ComboBox.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/TeachingTip.h"
#include "Platform/xaml/Window.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace Platform {
namespace {

using Xaml::Element;

// A whole decimal text within min..max: no sign but a leading '-', no spaces.
std::optional<std::int64_t> Integer(const std::string& text, std::int64_t min, std::int64_t max)
{
    const auto value = ParseWholeNumber<std::int64_t>(text);
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return value;
}

std::optional<double> Number(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "1.5px" stops early and is refused. from_chars also
    // accepts "inf" and "nan", so the finite check is needed as well.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

constexpr std::int64_t MaxNode = std::numeric_limits<std::int64_t>::max();

// Ids start at 1, so "0" is refused here; markup.key, where 0 has a meaning, reads its node with
// Integer instead.
std::optional<std::int64_t> Node(const std::string& text) { return Integer(text, 1, MaxNode); }

// Names must match exactly, case included; any other key makes the whole call read as none.
std::optional<Xaml::VirtualKey> Key(const std::string& text)
{
    if (text == "Enter")
        return Xaml::VirtualKey::Enter;
    if (text == "Escape")
        return Xaml::VirtualKey::Escape;
    if (text == "Space")
        return Xaml::VirtualKey::Space;
    if (text == "Tab")
        return Xaml::VirtualKey::Tab;
    return std::nullopt;
}

std::optional<MarkupDialogButton> DialogButton(const std::string& text)
{
    if (text == "primary")
        return MarkupDialogButton::Primary;
    if (text == "secondary")
        return MarkupDialogButton::Secondary;
    if (text == "close")
        return MarkupDialogButton::Close;
    return std::nullopt;
}

// Both ends are allowed: "1" and "100000" pass, "0.5" and "100001" do not.
std::optional<double> Side(const std::string& text)
{
    auto side = Number(text);
    return side && *side >= 1 && *side <= MaxWindowSide ? side : std::nullopt;
}

// Compares exact type names. A ListView is not among them, because its rows are clicked through
// markup.select.
bool IsClickable(const std::string& type)
{
    return type == "Button" || type == "HyperlinkButton" || type == "RadioButton" || type == "CheckBox" ||
           type == "ToggleSwitch" || type == "ToggleButton" || type == "Hyperlink";
}

std::optional<Xaml::PointerAction> PointerActionOf(const std::string& text)
{
    if (text == "pressed")
        return Xaml::PointerAction::Pressed;
    if (text == "entered")
        return Xaml::PointerAction::Entered;
    if (text == "exited")
        return Xaml::PointerAction::Exited;
    return std::nullopt;
}

// The names must be spelled as the elements list them in InputEventsHandled, since Handles
// compares them as text.
const char* EventNameOf(Xaml::PointerAction action)
{
    switch (action) {
    case Xaml::PointerAction::Pressed:
        return "PointerPressed";
    case Xaml::PointerAction::Entered:
        return "PointerEntered";
    case Xaml::PointerAction::Exited:
        break;
    }
    return "PointerExited";
}

bool Handles(const Element& element, std::string_view event)
{
    for (const auto& name : element.InputEventsHandled())
        if (name == event)
            return true;
    return false;
}

// The element of `id` if the page was shown it and may act on it now.
std::shared_ptr<Element> Target(std::int64_t id, const MarkupNodeIds& ids, const MarkupTreeReading& reading)
{
    // Two conditions beyond being known: the node was in the reading, and while a dialog was shown
    // it lies inside that dialog. With a dialog on top, a click on a button of the content behind
    // it finds nothing. Find can still return null if the element has died since the reading.
    if (!reading.Holds(id) || (reading.DialogId() != 0 && !reading.InDialog(id)))
        return nullptr;
    return ids.Find(id);
}

// The dialog open now, if it is the one the page was shown.
Xaml::ContentDialog* ShownDialog(std::int64_t id, const MarkupNodeIds& ids, const MarkupTreeReading& reading)
{
    auto* dialog = Xaml::ContentDialog::OpenDialog();
    // The open dialog may have changed since the reading, so the id must be the reading's dialog
    // and must still lead to the root of the dialog open now. Id 0 is refused on its own because
    // DialogId() is 0 too when no dialog was read.
    if (!dialog || id == 0 || id != reading.DialogId() || !dialog->Root() || ids.Find(id) != dialog->Root())
        return nullptr;
    return dialog;
}

bool ButtonShown(const Element& dialog, const char* text, const char* enabled)
{
    auto* on = dialog.Property(enabled);
    // A button without text counts as not shown. An enabled property that is unset, or holds
    // something other than a bool, counts as enabled; only an explicit false blocks the button.
    return !dialog.StringOr(text, "").empty() && !(on && std::holds_alternative<bool>(*on) && !std::get<bool>(*on));
}

// Visitor with one overload for each event type; a type added to the variant without an overload
// here does not compile. It holds references only, so it must not outlive the call that creates
// it.
struct Applier {
    const MarkupNodeIds& ids;
    const MarkupTreeReading& reading;

    bool operator()(const MarkupClick& click) const
    {
        auto element = Target(click.node, ids, reading);
        if (!element || !IsClickable(element->Type()))
            return false;
        element->UserClick();
        return true;
    }
    bool operator()(const MarkupSelect& select) const
    {
        auto element = Target(select.node, ids, reading);
        if (!element || (element->Type() != "ComboBox" && element->Type() != "ListView"))
            return false;
        // A row chosen in a list whose items are clickable is a click on that item.
        if (auto* list = dynamic_cast<Xaml::ListView*>(element.get()); list && list->SwitchOr("IsItemClickEnabled", false)) {
            // An item click does not go through UserSet, so range, enabled and shown are checked
            // here. The sign test comes before the cast, as -1 would turn into a huge size_t; -1
            // names no item to click, though it is a valid selection below.
            if (select.index < 0 || static_cast<std::size_t>(select.index) >= list->ItemCount() || !list->IsEnabled() ||
                !list->IsShown())
                return false;
            list->UserClickItem(static_cast<std::size_t>(select.index));
            return true;
        }
        // Here -1 is passed on and stands for no selection. The index goes in as a double, and
        // UserSet's answer becomes the event's result.
        return element->UserSet("SelectedIndex", static_cast<double>(select.index));
    }
    bool operator()(const MarkupInput& input) const
    {
        auto element = Target(input.node, ids, reading);
        if (!element || element->Type() != "Slider")
            return false;
        return element->UserSet("Value", input.value);
    }
    bool operator()(const MarkupKey& key) const
    {
        // Node 0 means the page names no focused element, so the key starts at the dialog's root
        // if there is one, else at the content's. With dialog 9 and content 1 it starts at 9. If
        // neither was read the id stays 0, which finds no element.
        const std::int64_t from = key.node != 0 ? key.node : (reading.DialogId() ? reading.DialogId() : reading.ContentId());
        auto focus = Target(from, ids, reading);
        if (!focus)
            return false;
        // With a dialog up the key goes to the dialog together with the focused element, which
        // Target has already required to be inside it. ShownDialog is asked again because that
        // dialog may have closed or been replaced since the reading.
        if (reading.DialogId() != 0) {
            auto* dialog = ShownDialog(reading.DialogId(), ids, reading);
            if (!dialog)
                return false;
            dialog->PressKey(key.key, focus.get());
            return true;
        }
        focus->PressKey(key.key);
        return true;
    }
    bool operator()(const MarkupDialogPress& press) const
    {
        auto* dialog = ShownDialog(press.dialog, ids, reading);
        if (!dialog)
            return false;
        // ShownDialog returns only a dialog that has a root, so this dereference needs no check of
        // its own.
        const Element& root = *dialog->Root();
        switch (press.button) {
        case MarkupDialogButton::Primary:
            if (!ButtonShown(root, "PrimaryButtonText", "IsPrimaryButtonEnabled"))
                return false;
            dialog->PressPrimaryButton();
            return true;
        case MarkupDialogButton::Secondary:
            if (!ButtonShown(root, "SecondaryButtonText", "IsSecondaryButtonEnabled"))
                return false;
            dialog->PressSecondaryButton();
            return true;
        case MarkupDialogButton::Close:
            if (!ButtonShown(root, "CloseButtonText", "IsCloseButtonEnabled"))
                return false;
            dialog->Hide();
            return true;
        }
        // Reached only by a value outside the three enumerators.
        return false;
    }
    bool operator()(const MarkupPointer& pointer) const
    {
        auto element = Target(pointer.node, ids, reading);
        // An element that does not list the event among those it handles is refused, and the page
        // learns of it through the false result.
        if (!element || !Handles(*element, EventNameOf(pointer.action)))
            return false;
        element->UserPointer(pointer.action);
        return true;
    }
    bool operator()(const MarkupFocus& focus) const
    {
        auto element = Target(focus.node, ids, reading);
        if (!element || !Handles(*element, focus.got ? "GotFocus" : "LostFocus"))
            return false;
        element->UserFocus(focus.got);
        return true;
    }
    bool operator()(const MarkupOpen& open) const
    {
        auto element = Target(open.node, ids, reading);
        // For a missing element get() is null and the cast gives null as well, so one test below
        // covers both that and an element of another kind. The shared pointer keeps the element
        // alive during the call.
        auto* combo = dynamic_cast<Xaml::ComboBox*>(element.get());
        return combo && combo->UserOpenDropDown();
    }
    bool operator()(const MarkupDismiss& dismiss) const
    {
        auto element = Target(dismiss.node, ids, reading);
        auto* tip = dynamic_cast<Xaml::TeachingTip*>(element.get());
        return tip && tip->UserLightDismiss();
    }
    bool operator()(const MarkupSize& size) const
    {
        // A size concerns the window and not a node, so it skips Target and works while a dialog
        // is open too. The origin is always 0, 0.
        Xaml::Window::SetBounds({0, 0, size.width, size.height});
        return true;
    }
};

} // namespace

// Tests the prefix alone: an unknown method such as "markup.other" passes here and then reads as
// no event.
bool IsMarkupPageMethod(const std::string& method) { return method.starts_with("markup."); }

std::optional<MarkupPageEvent> ReadMarkupPageEvent(const PageCall& call)
{
    const auto& args = call.args;
    const std::string_view method = call.method;
    // The argument count is part of each condition, so args is indexed only where the entries
    // exist. A branch whose arguments do not parse returns nothing itself and falls through to the
    // nullopt at the end.
    if (method == "markup.click" && args.size() == 1) {
        if (auto node = Node(args[0]))
            return MarkupClick{*node};
    } else if (method == "markup.select" && args.size() == 2) {
        auto node = Node(args[0]);
        // The upper limit is int's maximum, so the narrowing cast below cannot change the value.
        auto index = Integer(args[1], -1, std::numeric_limits<int>::max());
        if (node && index)
            return MarkupSelect{*node, static_cast<int>(*index)};
    } else if (method == "markup.open" && args.size() == 1) {
        if (auto node = Node(args[0]))
            return MarkupOpen{*node};
    } else if (method == "markup.input" && args.size() == 2) {
        auto node = Node(args[0]);
        auto value = Number(args[1]);
        if (node && value)
            return MarkupInput{*node, *value};
    } else if (method == "markup.key" && args.size() == 2) {
        auto node = Integer(args[0], 0, MaxNode);
        auto key = Key(args[1]);
        if (node && key)
            return MarkupKey{*node, *key};
    } else if (method == "markup.dialog" && args.size() == 2) {
        auto dialog = Node(args[0]);
        auto button = DialogButton(args[1]);
        if (dialog && button)
            return MarkupDialogPress{*dialog, *button};
    } else if (method == "markup.pointer" && args.size() == 2) {
        auto node = Node(args[0]);
        auto action = PointerActionOf(args[1]);
        if (node && action)
            return MarkupPointer{*node, *action};
    } else if (method == "markup.focus" && args.size() == 2) {
        auto node = Node(args[0]);
        // Only the two known words are accepted, so a false flag can mean nothing but "lost".
        if (node && (args[1] == "got" || args[1] == "lost"))
            return MarkupFocus{*node, args[1] == "got"};
    } else if (method == "markup.dismiss" && args.size() == 1) {
        if (auto node = Node(args[0]))
            return MarkupDismiss{*node};
    } else if (method == "markup.size" && args.size() == 2) {
        auto width = Side(args[0]);
        auto height = Side(args[1]);
        if (width && height)
            return MarkupSize{*width, *height};
    }
    return std::nullopt;
}

bool ApplyMarkupPageEvent(const MarkupPageEvent& event, const MarkupNodeIds& ids, const MarkupTreeReading& reading)
{
    return std::visit(Applier{ids, reading}, event);
}

} // namespace Platform
