/*
 * Holds one node of the element tree with its property values, bindings, children and events. A
 * read looks at the element's own value first, then the style's themed values, then its setters;
 * view models, lists and commands are kept apart in objects_. Changes go through RaiseChanged,
 * which calls the subclass's hook before the outside handlers. A new data context or parent runs
 * down the tree through DataContextChanged, as far as elements with a context of their own.
 * Elements must be owned by a shared_ptr, since many methods call shared_from_this.
 */
#include "Platform/xaml/Element.h"

#include "Platform/async/FireAndForget.h"
#include "Platform/winrt/Launcher.h"
#include "Platform/xaml/Automation.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/Style.h"
#include "Platform/xaml/UnhandledErrors.h"
#include "Platform/xaml/WindowState.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Platform::Xaml {
namespace {

// Element types that take a click themselves; a click on anything else inside a list item clicks the item.
bool TakesClicks(std::string_view type)
{
    for (std::string_view clickable : {"Button", "HyperlinkButton", "RadioButton", "CheckBox", "ToggleButton",
                                       "ToggleSwitch", "Hyperlink", "ListViewItem", "AppBarButton"})
        if (type == clickable)
            return true;
    return false;
}

// What a scalar reads as for the property it is bound to.
std::optional<PropertyValue> ForProperty(std::string_view property, const PropertyValue& value)
{
    // A switch bound to Visibility becomes the text that Visibility() compares with: false gives
    // "Collapsed".
    if (property == "Visibility")
        if (auto* on = std::get_if<bool>(&value))
            return PropertyValue{std::string(*on ? "Visible" : "Collapsed")};
    const auto kind = KindOf(property);
    if (kind == PropertyKind::Text)
        return PropertyValue{PropertyText(value)};
    if (auto* text = std::get_if<std::string>(&value))
        return ParsePropertyText(property, *text);
    // Switches, numbers and brushes aren't converted into each other: a number bound to a switch
    // property gives none, and SetValue then drops the value held.
    const bool fits = (kind == PropertyKind::Switch && std::holds_alternative<bool>(value)) ||
                      (kind == PropertyKind::Number && std::holds_alternative<double>(value)) ||
                      (kind == PropertyKind::Brush && std::holds_alternative<SolidColorBrush>(value));
    return fits ? std::optional<PropertyValue>(value) : std::nullopt;
}

AutomationControlType ControlTypeOf(std::string_view type)
{
    struct Role {
        std::string_view type;
        AutomationControlType role;
    };
    static constexpr Role roles[] = {
        {"Button", AutomationControlType::Button},           {"AppBarButton", AutomationControlType::Button},
        {"ToggleSwitch", AutomationControlType::Button},     {"HyperlinkButton", AutomationControlType::Hyperlink},
        {"Hyperlink", AutomationControlType::Hyperlink},     {"TextBlock", AutomationControlType::Text},
        {"RichTextBlock", AutomationControlType::Text},      {"CheckBox", AutomationControlType::CheckBox},
        {"RadioButton", AutomationControlType::RadioButton}, {"Image", AutomationControlType::Image},
        {"ListView", AutomationControlType::List},           {"ListViewItem", AutomationControlType::ListItem},
        {"ProgressRing", AutomationControlType::ProgressBar}, {"Slider", AutomationControlType::Slider},
        {"TextBox", AutomationControlType::Edit},            {"ComboBox", AutomationControlType::ComboBox},
        {"ContentDialog", AutomationControlType::Window},
    };
    for (const auto& role : roles)
        if (role.type == type)
            return role.role;
    // Custom also means "no role": OnCreateAutomationPeer makes no peer for it.
    return AutomationControlType::Custom;
}

} // namespace

Element::Element(std::string type, std::string name) : type_(std::move(type)), name_(std::move(name)) {}

Element::~Element() = default;

void Element::SetProperty(std::string_view property, PropertyValue value)
{
    // Coerced before the comparison, so a value that coerces to the one already held raises no
    // change.
    value = CoerceProperty(property, std::move(value));
    EndThemeResource(property);
    const PropertyValue* before = Property(property);
    // Compared before the write, because `before` may point at the very value that is overwritten
    // below. It may also come from the style: an own value equal to the style's is stored but
    // raises nothing. Replacing a bound object counts as a change.
    const bool changed = !before || *before != value || objects_.contains(property);
    objects_.erase(std::string(property));
    properties_.insert_or_assign(std::string(property), std::move(value));
    if (changed)
        RaiseChanged(property);
}

// The pointer goes into the element's storage or its style, so don't hold it across a write to the
// property or a change of style. Bound objects aren't found here; GetValue looks for those.
const PropertyValue* Element::Property(std::string_view property) const
{
    if (auto found = properties_.find(property); found != properties_.end())
        return &found->second;
    if (auto themed = styleTheme_.find(property); themed != styleTheme_.end())
        return &themed->second;
    return style_ ? style_->Find(property) : nullptr;
}

void Element::ClearProperty(std::string_view property)
{
    EndThemeResource(property);
    auto found = properties_.find(property);
    if (found == properties_.end())
        return;
    // Just the own value goes, so a style's value for the same name shows again.
    properties_.erase(found);
    RaiseChanged(property);
}

std::vector<std::pair<std::string, PropertyValue>> Element::Properties() const
{
    // Filled from the weakest source to the strongest, each overwriting the one before: a style's
    // Width of 10 and an own Width of 20 give 20. The map also puts the result in name order.
    std::map<std::string, PropertyValue, std::less<>> all;
    if (style_)
        for (const auto& [name, value] : style_->Setters)
            all.insert_or_assign(name, value);
    for (const auto& [name, value] : styleTheme_)
        all.insert_or_assign(name, value);
    for (const auto& [name, value] : properties_)
        all.insert_or_assign(name, value);
    return {all.begin(), all.end()};
}

BoundValue Element::GetValue(std::string_view property) const
{
    // Gives the inherited context when the element has none of its own.
    if (property == "DataContext") {
        auto context = EffectiveDataContext();
        return context ? BoundValue{context} : BoundValue{};
    }
    if (auto found = objects_.find(property); found != objects_.end())
        return found->second;
    if (auto* value = Property(property))
        return ToBoundValue(*value);
    return BoundValue{};
}

void Element::SetValue(std::string_view property, const BoundValue& value)
{
    // A text, number or other value that is neither a view model nor empty leaves the context as
    // it is.
    if (property == "DataContext") {
        if (auto* object = std::get_if<std::shared_ptr<ObservableObject>>(&value))
            DataContext(*object);
        else if (std::holds_alternative<std::monostate>(value))
            DataContext(std::shared_ptr<ObservableObject>());
        return;
    }
    // A subclass may take the value itself, as ComboBox does with ItemsSource; true means nothing
    // is left to do here.
    if (OnSetObjectValue(property, value))
        return;
    if (std::holds_alternative<std::shared_ptr<ObservableObject>>(value) ||
        std::holds_alternative<std::shared_ptr<ObservableItems>>(value) ||
        std::holds_alternative<std::shared_ptr<ICommand>>(value)) {
        EndThemeResource(property);
        auto found = objects_.find(property);
        const bool changed = found == objects_.end() || found->second != value;
        objects_.insert_or_assign(std::string(property), value);
        // Keeps a name in either objects_ or properties_, not both; SetProperty does the same from
        // its side. Without this, Property() would go on finding the old scalar behind the object.
        properties_.erase(std::string(property));
        if (changed)
            RaiseChanged(property);
        return;
    }
    if (property == "Style" && styleResolver_)
        if (const auto* key = std::get_if<std::string>(&value)) {
            auto style = key->empty() ? nullptr : styleResolver_(*key);
            // An empty or unknown key still goes through Style(key), which drops the current style
            // and records the key as text.
            if (!style) {
                Style(*key);
                return;
            }
            Style(std::move(style));
            // A style known only by its key keeps that key.
            if (style_->Key.empty())
                SetProperty("Style", *key);
            return;
        }
    std::optional<PropertyValue> scalar;
    if (auto held = ScalarOf(value))
        scalar = ForProperty(property, *held);
    if (scalar) {
        SetProperty(property, std::move(*scalar));
        return;
    }
    // Reached when the value is empty or doesn't fit the property: what was held is dropped, and
    // the style's value or the reader's fallback applies again. ClearProperty raises the change
    // itself, so it is raised here just for an object held alone.
    const bool hadObject = objects_.erase(std::string(property)) > 0;
    if (properties_.contains(property))
        ClearProperty(property);
    else if (hadObject)
        RaiseChanged(property);
}

void Element::RaiseChanged(std::string_view property)
{
    // First: the change is made, whatever a handler below throws.
    NoteTreeChanged();
    // The subclass brings its own state up to date before outside handlers see the change.
    OnPropertyChanged(property);
    PropertyChanged.Raise(*this, std::string(property));
}

void Element::AppendRun(std::string text)
{
    inlines_.push_back(std::move(text));
    NoteTreeChanged();
}

// Defaults of the hooks a subclass may override: a value is kept as given, a change needs no
// further work, no object is taken over and no child is hidden.
PropertyValue Element::CoerceProperty(std::string_view, PropertyValue value) const { return value; }
void Element::OnPropertyChanged(std::string_view) {}
bool Element::OnSetObjectValue(std::string_view, const BoundValue&) { return false; }
bool Element::HidesChild(const Element&) const { return false; }

std::string Element::StringOr(std::string_view property, std::string_view fallback) const
{
    // A value of another type counts as missing and isn't converted; NumberOr and SwitchOr treat
    // theirs the same way.
    if (auto* value = Property(property); value && std::holds_alternative<std::string>(*value))
        return std::get<std::string>(*value);
    return std::string(fallback);
}

double Element::NumberOr(std::string_view property, double fallback) const
{
    auto* value = Property(property);
    return value && std::holds_alternative<double>(*value) ? std::get<double>(*value) : fallback;
}

bool Element::SwitchOr(std::string_view property, bool fallback) const
{
    auto* value = Property(property);
    return value && std::holds_alternative<bool>(*value) ? std::get<bool>(*value) : fallback;
}

Visibility Element::Visibility() const
{
    return StringOr("Visibility", "Visible") == "Collapsed" ? Xaml::Visibility::Collapsed : Xaml::Visibility::Visible;
}

void Element::Visibility(Xaml::Visibility value)
{
    SetProperty("Visibility", std::string(value == Xaml::Visibility::Collapsed ? "Collapsed" : "Visible"));
}

bool Element::IsEnabled() const { return SwitchOr("IsEnabled", true); }
double Element::Opacity() const { return NumberOr("Opacity", 1.0); }
double Element::Width() const { return NumberOr("Width", 0.0); }
// NaN stands for a height that isn't set, and setting NaN clears the property; an unset Width
// reads as 0 instead.
double Element::Height() const { return NumberOr("Height", std::nan("")); }

void Element::Height(double value)
{
    if (std::isnan(value))
        ClearProperty("Height");
    else
        SetProperty("Height", value);
}

std::optional<SolidColorBrush> Element::Brush(std::string_view property) const
{
    if (auto* value = Property(property); value && std::holds_alternative<SolidColorBrush>(*value))
        return std::get<SolidColorBrush>(*value);
    return std::nullopt;
}

void Element::Style(std::string_view key)
{
    // Kept until the end, because its setters are still needed after style_ is empty: the names
    // they gave a value to are reported as changed. A name with an own value is skipped, since
    // what it reads as stays the same.
    auto old = std::move(style_);
    style_.reset();
    styleTheme_.clear();
    SetProperty("Style", std::string(key));
    if (old)
        for (const auto& [name, value] : old->Setters)
            if (!properties_.contains(name))
                RaiseChanged(name);
}

void Element::Style(std::shared_ptr<const Xaml::Style> style)
{
    if (!style) {
        Style(std::string_view{});
        return;
    }
    // The old and new setters together, each name once: going from a style with Width and Height
    // to one with Height and Opacity reports three names, not four.
    std::set<std::string> touched;
    if (style_)
        for (const auto& setter : style_->Setters)
            touched.insert(setter.first);
    for (const auto& setter : style->Setters)
        touched.insert(setter.first);
    style_ = std::move(style);
    // Read before anything is raised, so handlers already see the new style's themed values.
    ReadStyleTheme();
    SetProperty("Style", style_->Key);
    for (const auto& name : touched)
        if (!properties_.contains(name))
            RaiseChanged(name);
}

void Element::ReadStyleTheme()
{
    // A setter whose reader is missing or gives nothing stays out of the map, and Property() goes
    // on to the style's own setters for that name.
    styleTheme_.clear();
    if (style_)
        for (const auto& [name, read] : style_->ThemedSetters)
            if (auto value = read ? read() : std::nullopt)
                styleTheme_.insert_or_assign(name, std::move(*value));
}

// One reference is kept for each property, the latest. Register it after setting the value, since
// a plain SetProperty ends the reference under that name.
void Element::FollowThemeResource(std::string property, std::function<void(Element&)> reapply)
{
    if (reapply)
        themeResources_.insert_or_assign(std::move(property), std::move(reapply));
}

void Element::EndThemeResource(std::string_view property)
{
    // The write made by a refresh must not end the reference it comes from, or the property would
    // follow just one theme change.
    if (property == reapplying_)
        return;
    if (auto found = themeResources_.find(property); found != themeResources_.end())
        themeResources_.erase(found);
}

void Element::RefreshThemeResources()
{
    auto keep = shared_from_this();
    // Copied: a handler of a change may set, and so end, a reference not yet run.
    const std::vector<std::pair<std::string, std::function<void(Element&)>>> references(themeResources_.begin(),
                                                                                      themeResources_.end());
    for (const auto& [property, reapply] : references) {
        // A handler run for an earlier reference may have set this property directly; running the
        // reference now would overwrite that value.
        if (!themeResources_.contains(property))
            continue;
        reapplying_ = property;
        // The destructor clears the mark even when reapply throws. If it stayed, a later direct
        // set of this property would no longer end its reference.
        struct Done {
            std::string& reapplying;
            ~Done() { reapplying.clear(); }
        } done{reapplying_};
        reapply(*this);
    }
    if (!style_ || style_->ThemedSetters.empty())
        return;
    // Copies, not pointers, because ReadStyleTheme clears the map that the values may live in. A
    // name hidden by an own value compares equal afterwards and raises nothing.
    std::vector<std::pair<std::string, std::optional<PropertyValue>>> before;
    for (const auto& [name, read] : style_->ThemedSetters) {
        const PropertyValue* value = Property(name);
        before.emplace_back(name, value ? std::optional(*value) : std::nullopt);
    }
    ReadStyleTheme();
    for (const auto& [name, value] : before) {
        const PropertyValue* now = Property(name);
        const bool changed = value ? (!now || *now != *value) : now != nullptr;
        if (changed)
            RaiseChanged(name);
    }
}

FlowDirection Element::FlowDirection() const
{
    return StringOr("FlowDirection", "LeftToRight") == "RightToLeft" ? Xaml::FlowDirection::RightToLeft
                                                                     : Xaml::FlowDirection::LeftToRight;
}

void Element::FlowDirection(Xaml::FlowDirection value)
{
    SetProperty("FlowDirection", std::string(value == Xaml::FlowDirection::RightToLeft ? "RightToLeft" : "LeftToRight"));
}

// None when nothing is held or when the value isn't a switch.
std::optional<bool> Element::IsChecked() const
{
    if (auto* value = Property("IsChecked"); value && std::holds_alternative<bool>(*value))
        return std::get<bool>(*value);
    return std::nullopt;
}

void Element::IsChecked(bool value)
{
    // Read before the write, with none counted as unchecked. So Unchecked needs a step from true
    // to false and Checked one to true; setting false on a fresh element raises neither.
    const bool was = IsChecked().value_or(false);
    SetProperty("IsChecked", value);
    if (!value && was)
        Unchecked.Raise(*this);
    if (!value || was)
        return;
    if (type_ == "RadioButton") {
        // Uncheck the rest of the group, found from the root of the tree.
        const std::string group = StringOr("GroupName", "");
        auto root = shared_from_this();
        while (auto up = root->Parent())
            root = up;
        std::vector<std::shared_ptr<Element>> pending{root};
        while (!pending.empty()) {
            auto element = pending.back();
            pending.pop_back();
            // Buttons belong together by an equal, non-empty GroupName anywhere in the tree. The
            // nested call passes false, so it returns before this search and doesn't start
            // another. Checked is raised after the loop, when the others are already unchecked.
            if (element.get() != this && element->type_ == "RadioButton" &&
                element->StringOr("GroupName", "") == group && !group.empty())
                element->IsChecked(false);
            pending.insert(pending.end(), element->children_.begin(), element->children_.end());
        }
    }
    Checked.Raise(*this);
}

void Element::DataContext(std::shared_ptr<ObservableObject> context)
{
    if (context == dataContext_ && !unownedContext_)
        return;
    dataContext_ = std::move(context);
    // An element has an owned or an unowned context, not both; each setter clears the other kind.
    unownedContext_ = nullptr;
    unownedLifetime_.reset();
    DataContextChanged();
}

void Element::DataContext(ObservableObject& context, std::weak_ptr<void> lifetime)
{
    // owner_before failing both ways means that both lifetimes have the same owner. The address
    // alone isn't enough, since a new object may stand where an old one was.
    if (unownedContext_ == &context && !unownedLifetime_.owner_before(lifetime) &&
        !lifetime.owner_before(unownedLifetime_))
        return;
    dataContext_.reset();
    unownedContext_ = &context;
    unownedLifetime_ = std::move(lifetime);
    DataContextChanged();
}

std::shared_ptr<ObservableObject> Element::DataContext() const
{
    if (dataContext_)
        return dataContext_;
    // The returned pointer shares ownership with the lifetime but points at the context, so
    // whoever holds it keeps the lifetime's owner alive. Once that owner is gone the result is
    // null.
    if (unownedContext_)
        if (auto lifetime = unownedLifetime_.lock())
            return std::shared_ptr<ObservableObject>(std::move(lifetime), unownedContext_);
    return nullptr;
}

std::shared_ptr<ObservableObject> Element::EffectiveDataContext() const
{
    for (const Element* element = this; element;) {
        // The nearest element with a context decides, even if its unowned context has ended: the
        // result is then null, not the context of an element further up.
        if (element->dataContext_ || element->unownedContext_)
            return element->DataContext();
        auto parent = element->parent_.lock();
        element = parent.get();
    }
    return nullptr;
}

void Element::DataContextChanged()
{
    RaiseChanged("DataContext");
    RefreshBindings(true);
    // A copy, because handlers and bindings run below may add or remove children. A child with its
    // own context is skipped together with everything under it.
    auto children = children_;
    for (auto& child : children)
        if (!child->dataContext_ && !child->unownedContext_)
            child->DataContextChanged();
}

// With contextOnly, bindings relative to the element itself are left out, as a new data context
// doesn't change their source.
void Element::RefreshBindings(bool contextOnly)
{
    std::vector<BindingExpression*> current;
    for (auto& binding : bindings_)
        if (!contextOnly || !binding->Binding().RelativeToSelf)
            current.push_back(binding.get());
    for (auto* binding : current)
        binding->Refresh();
}

void Element::SetBinding(std::string_view property, Xaml::Binding binding)
{
    // A property has at most one binding, so the earlier one goes first. The refresh at the end
    // brings in the first value at once.
    ClearBinding(property);
    bindings_.push_back(std::make_unique<BindingExpression>(*this, std::string(property), std::move(binding)));
    bindings_.back()->Refresh();
}

void Element::ClearBinding(std::string_view property)
{
    std::erase_if(bindings_, [&](const auto& binding) { return binding->Property() == property; });
}

// Null when the property isn't bound. The pointer ends with the binding, so don't keep it across
// SetBinding or ClearBinding.
const Binding* Element::BindingOf(std::string_view property) const
{
    for (const auto& binding : bindings_)
        if (binding->Property() == property)
            return &binding->Binding();
    return nullptr;
}

void Element::AddChild(std::shared_ptr<Element> child) { InsertChild(children_.size(), std::move(child)); }

void Element::InsertChild(std::size_t index, std::shared_ptr<Element> child)
{
    if (!child || child.get() == this)
        return;
    // An element has one parent, so it leaves the old one first, with that parent's events.
    if (auto old = child->Parent())
        old->RemoveChild(*child);
    child->parent_ = weak_from_this();
    // Limited after the removal above, which may have shortened this very list: moving the first
    // of three children to index 3 leaves two, and the child goes in at 2.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    // The child now inherits a context from here. Its bindings are refreshed before
    // ChildrenChanged and Loaded, so handlers of those see bound values.
    if (!child->dataContext_ && !child->unownedContext_)
        child->DataContextChanged();
    NoteTreeChanged();
    ChildrenChanged.Raise(*this);
    if (loaded_)
        child->RaiseLoaded();
}

std::shared_ptr<Element> Element::RemoveChildAt(std::size_t index)
{
    if (index >= children_.size())
        return nullptr;
    auto child = children_[index];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    // Cut off before DataContextChanged, so that bindings fed by an ancestor's context are
    // refreshed without it. The local `child` keeps the element alive after the list lets go of
    // it.
    child->parent_.reset();
    child->MarkUnloaded();
    if (!child->dataContext_ && !child->unownedContext_)
        child->DataContextChanged();
    NoteTreeChanged();
    ChildrenChanged.Raise(*this);
    return child;
}

bool Element::RemoveChild(const Element& child)
{
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == &child)
            return RemoveChildAt(i) != nullptr;
    return false;
}

void Element::ClearChildren()
{
    // Each removal raises ChildrenChanged, so clearing three children raises it three times with a
    // shrinking list. Taking the last one spares the others a shift.
    while (!children_.empty())
        RemoveChildAt(children_.size() - 1);
}

std::shared_ptr<Element> Element::FindName(std::string_view name)
{
    std::vector<std::shared_ptr<Element>> pending{shared_from_this()};
    while (!pending.empty()) {
        auto element = pending.back();
        pending.pop_back();
        if (element->name_ == name)
            return element;
        // Pushed in reverse so that the first child is popped first. The search thus follows the
        // order of the tree, starting with this element, and the first of several equal names
        // wins.
        pending.insert(pending.end(), element->children_.rbegin(), element->children_.rend());
    }
    return nullptr;
}

void Element::RaiseLoaded()
{
    auto keep = shared_from_this();
    if (!loaded_) {
        // Set before the event: a child that a Loaded handler adds is loaded at once by
        // InsertChild, and the loop below then finds it already loaded and doesn't raise its event
        // again.
        loaded_ = true;
        RaiseForUser([&] { Loaded.Raise(*this); });
    }
    auto children = children_;
    for (auto& child : children)
        child->RaiseLoaded();
}

void Element::MarkUnloaded()
{
    // No event is raised; clearing the flag lets Loaded be raised again when the element is put
    // back into a loaded tree.
    loaded_ = false;
    for (auto& child : children_)
        child->MarkUnloaded();
}

bool Element::IsShown() const
{
    if (Visibility() == Xaml::Visibility::Collapsed)
        return false;
    // Shown needs the whole chain up to the root: no ancestor may be collapsed, and no parent may
    // hide the child on the way.
    auto parent = Parent();
    return !parent || (!parent->HidesChild(*this) && parent->IsShown());
}

void Element::UserClick()
{
    if (!IsEnabled() || !IsShown())
        return;
    auto keep = shared_from_this();
    // A plain element without a Click handler passes the click to the nearest list item above,
    // which makes its own checks. If there is none, the click is raised here after all.
    if (!TakesClicks(type_) && !Click.HasHandlers()) {
        for (auto up = Parent(); up; up = up->Parent())
            if (up->type_ == "ListViewItem") {
                up->UserClick();
                return;
            }
    }
    RaiseForUser([&] {
        // The state changes before Click is raised, so handlers read the new one. A radio button
        // goes to true even when already checked, while the others toggle, with none counted as
        // unchecked.
        if (type_ == "RadioButton" || type_ == "CheckBox" || type_ == "ToggleButton")
            IsChecked(type_ == "RadioButton" ? true : !IsChecked().value_or(false));
        if (type_ == "ToggleSwitch")
            SetProperty("IsOn", !SwitchOr("IsOn", false));
        if (type_ == "HyperlinkButton" || type_ == "Hyperlink") {
            // The link is passed as a parameter, not captured: a coroutine keeps its parameters in
            // its own frame, whereas captures would end with the temporary lambda.
            if (auto uri = StringOr("NavigateUri", ""); !uri.empty())
                FireAndForget([](std::string target) -> Task<void> {
                    co_await WinRT::Launcher::LaunchUriAsync(std::move(target));
                }(uri), "Opening a link");
        }
        Click.Raise(*this);
        // The command runs after the Click handlers and so sees what they changed.
        RunBoundCommand("Command", "CommandParameter");
    });
}

EventSource<Element&>* Element::EventNamed(std::string_view name)
{
    struct Named {
        std::string_view name;
        EventSource<Element&> Element::*event;
    };
    // Markup and code can look events up by these names; an unknown name gives null. KeyDown isn't
    // among them because its handlers also take the key's arguments.
    static constexpr Named events[] = {
        {"Click", &Element::Click},
        {"Checked", &Element::Checked},
        {"Unchecked", &Element::Unchecked},
        {"Loaded", &Element::Loaded},
        {"PointerPressed", &Element::PointerPressed},
        {"PointerEntered", &Element::PointerEntered},
        {"PointerExited", &Element::PointerExited},
        {"GotFocus", &Element::GotFocus},
        {"LostFocus", &Element::LostFocus},
    };
    for (const auto& named : events)
        if (named.name == name)
            return &(this->*named.event);
    return nullptr;
}

std::vector<std::string> Element::InputEventsHandled() const
{
    std::vector<std::string> names;
    const std::pair<const char*, const EventSource<Element&>*> inputs[] = {
        {"PointerPressed", &PointerPressed}, {"PointerEntered", &PointerEntered}, {"PointerExited", &PointerExited},
        {"GotFocus", &GotFocus},             {"LostFocus", &LostFocus},
    };
    for (const auto& [name, event] : inputs)
        if (event->HasHandlers())
            names.emplace_back(name);
    return names;
}

namespace {

// A bound parameter as the command takes it.
std::any ParameterOf(const BoundValue& value)
{
    // The any holds exactly std::string, bool, double, SolidColorBrush or the shared pointer, so a
    // command must cast to that very type. Lists and commands come out empty.
    if (auto* text = std::get_if<std::string>(&value))
        return *text;
    if (auto* on = std::get_if<bool>(&value))
        return *on;
    if (auto* number = std::get_if<double>(&value))
        return *number;
    if (auto* brush = std::get_if<SolidColorBrush>(&value))
        return *brush;
    if (auto* object = std::get_if<std::shared_ptr<ObservableObject>>(&value))
        return *object;
    return {};
}

} // namespace

void Element::RunBoundCommand(std::string_view commandProperty, std::string_view parameterProperty)
{
    // Commands are looked for among the bound objects alone, so a text held under this name runs
    // nothing.
    auto found = objects_.find(commandProperty);
    if (found == objects_.end())
        return;
    auto* held = std::get_if<std::shared_ptr<ICommand>>(&found->second);
    if (!held || !*held)
        return;
    // The command may replace itself (a re-read binding) while it runs.
    const std::shared_ptr<ICommand> command = *held;
    // Read once, so CanExecute and Execute get the same parameter.
    const std::any parameter = ParameterOf(GetValue(parameterProperty));
    if (command->CanExecute(parameter))
        command->Execute(parameter);
}

void Element::UserPointer(PointerAction action)
{
    // Leaving is reported even for what turned disabled or hidden under the pointer.
    if (action != PointerAction::Exited && (!IsEnabled() || !IsShown()))
        return;
    auto keep = shared_from_this();
    auto& event = action == PointerAction::Pressed   ? PointerPressed
                  : action == PointerAction::Entered ? PointerEntered
                                                     : PointerExited;
    RaiseForUser([&] { event.Raise(*this); });
}

void Element::UserFocus(bool got)
{
    // As with a leaving pointer, losing focus is reported whatever state the element is in.
    if (got && (!IsEnabled() || !IsShown()))
        return;
    auto keep = shared_from_this();
    RaiseForUser([&] { (got ? GotFocus : LostFocus).Raise(*this); });
}

bool Element::UserSet(std::string_view property, const PropertyValue& value)
{
    if (!IsEnabled() || !IsShown())
        return false;
    // A combo box's items are its children; -1 selects none.
    if (const auto* index = std::get_if<double>(&value); type_ == "ComboBox" && property == "SelectedIndex" && index) {
        // Three items allow -1 to 2. The floor test refuses 1.5 and also NaN, which doesn't equal
        // itself.
        if (std::floor(*index) != *index || *index < -1 || *index >= static_cast<double>(children_.size()))
            return false;
        auto keep = shared_from_this();
        RaiseForUser([&] { SetProperty(property, *index); });
        return true;
    }
    // Besides a combo box's index, the user can set just the text of a TextBox and the switch of a
    // ToggleSwitch; false tells the caller that nothing was set.
    const bool takes = (type_ == "TextBox" && property == "Text" && std::holds_alternative<std::string>(value)) ||
                       (type_ == "ToggleSwitch" && property == "IsOn" && std::holds_alternative<bool>(value));
    if (!takes)
        return false;
    auto keep = shared_from_this();
    RaiseForUser([&] { SetProperty(property, value); });
    return true;
}

bool Element::PressKey(VirtualKey key)
{
    KeyRoutedEventArgs args{key, false};
    // The key climbs from this element to the root with one shared args object, and stops after
    // the element whose handlers mark it handled.
    for (auto element = shared_from_this(); element && !args.Handled; element = element->Parent())
        element->KeyDown.Raise(*element, args);
    return args.Handled;
}

std::shared_ptr<AutomationPeer> Element::GetAutomationPeer()
{
    // A separate flag, because null is a valid answer that must not be asked for again. It is set
    // before the call, so a nested request while the peer is being made gets null and doesn't
    // recurse.
    if (!peerMade_) {
        peerMade_ = true;
        peer_ = OnCreateAutomationPeer();
    }
    return peer_;
}

std::shared_ptr<AutomationPeer> Element::OnCreateAutomationPeer()
{
    const auto role = ControlTypeOf(type_);
    if (role == AutomationControlType::Custom)
        return nullptr;
    return std::make_shared<AutomationPeer>(shared_from_this(), role);
}

bool Element::ReportToApplication(std::exception_ptr error) { return ReportUnhandledError(std::move(error)); }

} // namespace Platform::Xaml
