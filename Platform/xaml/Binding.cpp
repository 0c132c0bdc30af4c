/*
 * Parses binding markup and runs bindings between a source path and a target property.
 * ParseBinding turns the text into a Binding, or into nothing when the text is malformed. A
 * BindingExpression splits the path into segments; Refresh walks them through Resolve, subscribes
 * to the steps it passes and sets the target, while OnTargetChanged carries a two-way change back.
 * Constructing an expression sets nothing, so the target gets its first value from the first
 * Refresh. Two flags keep the directions from triggering each other, and a per-thread counter
 * bounds nested refreshes.
 */
#include "Platform/xaml/Binding.h"

#include "Platform/xaml/Element.h"
#include "Platform/xaml/ObservableObject.h"
#include "Platform/winrt/Culture.h"

#include <cctype>

namespace Platform::Xaml {
namespace {

// Bindings that set targets that refresh other bindings, nested on one
// thread. Markup whose bindings feed each other in a circle stops here
// instead of overflowing the stack; no real page comes near it.
constexpr int MaxNestedRefreshes = 64;
// Shared by all expressions on the thread, because a circle runs through several of them. Once 64
// are active, a further Refresh returns and leaves its target as it is.
thread_local int tNestedRefreshes = 0;

std::string_view Trim(std::string_view text)
{
    // The cast matters: std::isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// An empty path and "." both mean the source itself. Elsewhere a dot must stand between two names,
// so ".A", "A." and "A..B" are refused.
bool ValidPath(std::string_view path)
{
    if (path.empty() || path == ".")
        return true;
    if (path.front() == '.' || path.back() == '.' || path.find("..") != std::string_view::npos)
        return false;
    for (char c : path)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
            return false;
    return true;
}

// "SelectedMenu.Header" gives "SelectedMenu" and "Header"; an empty path or "." gives no segments,
// which Resolve takes as the source itself.
std::vector<std::string> Segments(std::string_view path)
{
    std::vector<std::string> segments;
    if (path.empty() || path == ".")
        return segments;
    while (true) {
        const auto dot = path.find('.');
        segments.emplace_back(path.substr(0, dot));
        if (dot == std::string_view::npos)
            return segments;
        path.remove_prefix(dot + 1);
    }
}

// The comma-separated parts of a markup extension's inside, commas within braces kept.
std::optional<std::vector<std::string_view>> Parts(std::string_view inner)
{
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // The closing brace lowers the depth inside its condition, so a brace without an opening
        // one is caught at once. In "Name, ConverterParameter={a,b}" the second comma is seen at
        // depth 1 and does not split.
        if (inner[i] == '{')
            ++depth;
        else if (inner[i] == '}' && --depth < 0)
            return std::nullopt;
        else if (inner[i] == ',' && depth == 0) {
            parts.push_back(Trim(inner.substr(start, i - start)));
            start = i + 1;
        }
    }
    // A brace left open refuses the whole markup.
    if (depth != 0)
        return std::nullopt;
    parts.push_back(Trim(inner.substr(start)));
    return parts;
}

} // namespace

std::optional<Binding> ParseBinding(std::string_view markupValue)
{
    std::string_view value = Trim(markupValue);
    constexpr std::string_view open = "{Binding";
    if (!value.starts_with(open) || value.size() < open.size() + 1 || value.back() != '}')
        return std::nullopt;
    std::string_view inner = value.substr(open.size(), value.size() - open.size() - 1);
    // The name must end here: "{Binding}" and "{Binding Name}" pass, "{BindingName}" does not.
    if (!inner.empty() && !std::isspace(static_cast<unsigned char>(inner.front())))
        return std::nullopt;
    auto parts = Parts(Trim(inner));
    if (!parts)
        return std::nullopt;
    Binding binding;
    bool pathSeen = false;
    for (std::size_t i = 0; i < parts->size(); ++i) {
        std::string_view part = (*parts)[i];
        const auto equals = part.find('=');
        if (equals == std::string_view::npos) {
            // Only the first part may be a bare path. An empty part is accepted only when it is
            // the sole one, as in "{Binding}", so "{Binding Name,}" is refused.
            if (i != 0 || (part.empty() && parts->size() > 1))
                return std::nullopt;
            binding.Path = std::string(part);
            pathSeen = true;
            continue;
        }
        // Splitting at the first equals sign keeps later ones in the setting:
        // "ConverterParameter=a=b" yields "a=b".
        const std::string_view key = Trim(part.substr(0, equals));
        const std::string_view setting = Trim(part.substr(equals + 1));
        // A second path, bare or keyed, fails this test and ends in the refusal below. Other keys
        // may repeat, and the last one wins.
        if (key == "Path" && !pathSeen) {
            binding.Path = std::string(setting);
            pathSeen = true;
        } else if (key == "Mode") {
            if (setting == "OneTime")
                binding.Mode = BindingMode::OneTime;
            else if (setting == "OneWay")
                binding.Mode = BindingMode::OneWay;
            else if (setting == "TwoWay")
                binding.Mode = BindingMode::TwoWay;
            else
                return std::nullopt;
        } else if (key == "RelativeSource") {
            // "{RelativeSource" is 15 characters long; leaving out those and the closing brace
            // gives size - 16 for the inside.
            if (!setting.starts_with("{RelativeSource") || !setting.ends_with("}") ||
                Trim(setting.substr(15, setting.size() - 16)) != "Self")
                return std::nullopt;
            binding.RelativeToSelf = true;
        } else if (key == "Converter") {
            constexpr std::string_view resource = "{StaticResource";
            if (!setting.starts_with(resource) || !setting.ends_with("}"))
                return std::nullopt;
            const auto inside = setting.substr(resource.size(), setting.size() - resource.size() - 1);
            // Whitespace must separate the extension's name from the key, and the key must not be
            // blank.
            if (inside.empty() || !std::isspace(static_cast<unsigned char>(inside.front())) || Trim(inside).empty())
                return std::nullopt;
            binding.ConverterKey = std::string(Trim(inside));
        } else if (key == "ConverterParameter") {
            binding.ConverterParameter = std::string(setting);
        } else if (key == "UpdateSourceTrigger") {
            // Every change of the target is written back at once here.
        } else {
            return std::nullopt;
        }
    }
    if (!ValidPath(binding.Path))
        return std::nullopt;
    return binding;
}

BindingExpression::BindingExpression(Element& target, std::string property, Xaml::Binding binding)
    : target_(target), property_(std::move(property)), binding_(std::move(binding)), segments_(Segments(binding_.Path))
{
    // This subscription is added first and so sits at index 0 of follows_, where Resolve expects
    // it. The lambda holds this, so the expression has to stay at one address.
    if (binding_.Mode == BindingMode::TwoWay)
        follows_.push_back(target_.PropertyChanged.Add([this](Element&, const std::string& name) {
            if (name == property_)
                OnTargetChanged();
        }));
}

// Walks the path from the source and returns the last segment's value, or nothing if a step
// breaks. When given, lastObject and lastElement report the holder last read from: one is set and
// the other nulled.
std::optional<BoundValue> BindingExpression::Resolve(bool subscribe, ObservableObject** lastObject,
                                                     Element** lastElement)
{
    if (subscribe) {
        // The first token follows the target for a two-way binding; keep it.
        follows_.resize(binding_.Mode == BindingMode::TwoWay ? 1 : 0);
    }
    Element* element = nullptr;
    std::shared_ptr<ObservableObject> object;
    if (binding_.RelativeToSelf) {
        element = &target_;
    } else {
        object = SourceContext();
        if (!object)
            return std::nullopt;
    }
    if (segments_.empty()) {
        if (element)
            return std::nullopt;
        return BoundValue{object};
    }
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const std::string& segment = segments_[i];
        BoundValue value;
        if (element) {
            // Subscribing comes before reading, so a step that has no value yet is still followed
            // and a later change can complete the path.
            if (subscribe)
                follows_.push_back(element->PropertyChanged.Add([this, segment](Element&, const std::string& name) {
                    if (name == segment)
                        Refresh();
                }));
            value = element->GetValue(segment);
            if (lastElement)
                *lastElement = element;
            if (lastObject)
                *lastObject = nullptr;
        } else {
            if (subscribe)
                follows_.push_back(object->AddPropertyChanged(
                    [this, segment](const ObservableObject&, const PropertyChangedEventArgs& args) {
                        // An empty property name announces that any property may have changed, so
                        // it refreshes too.
                        if (args.PropertyName == segment || args.PropertyName.empty())
                            Refresh();
                    }));
            auto got = object->GetPropertyValue(segment);
            if (lastObject)
                *lastObject = object.get();
            if (lastElement)
                *lastElement = nullptr;
            if (!got)
                return std::nullopt;
            value = std::move(*got);
        }
        if (i + 1 == segments_.size())
            return value;
        // Every segment but the last must yield a non-null object to step into; a text or a number
        // in the middle ends the walk.
        auto* next = std::get_if<std::shared_ptr<ObservableObject>>(&value);
        if (!next || !*next)
            return std::nullopt;
        object = *next;
        element = nullptr;
    }
    return std::nullopt;
}

std::shared_ptr<ObservableObject> BindingExpression::SourceContext() const
{
    // A binding of the data context itself reads the context the element would inherit.
    if (property_ == "DataContext") {
        // Reading the target's own context here would feed the binding its own result. Without a
        // parent there is no source.
        auto parent = target_.Parent();
        return parent ? parent->EffectiveDataContext() : nullptr;
    }
    return target_.EffectiveDataContext();
}

BoundValue BindingExpression::Parameter() const
{
    // A missing parameter is passed as nothing, which a converter can tell apart from an empty
    // text.
    return binding_.ConverterParameter ? BoundValue{*binding_.ConverterParameter} : BoundValue{};
}

void BindingExpression::Refresh()
{
    if (done_ || tNestedRefreshes >= MaxNestedRefreshes)
        return;
    ++tNestedRefreshes;
    // The destructor lowers the count on every way out, including a throw from the converter or
    // from SetValue.
    struct Leave {
        ~Leave() { --tNestedRefreshes; }
    } leave;
    // Without a source (no data context, or the element left its tree) the target is unset too.
    auto value = Resolve(binding_.Mode != BindingMode::OneTime, nullptr, nullptr);
    BoundValue shown = value.value_or(BoundValue{});
    // A path that resolves goes through the converter; one that does not leaves the target unset.
    if (binding_.Converter && value)
        shown = binding_.Converter->Convert(shown, property_, Parameter(), CurrentCulture().Name());
    // SetValue can raise the target's change notice; the flag stops OnTargetChanged from sending
    // the value straight back to the source.
    settingTarget_ = true;
    try {
        target_.SetValue(property_, shown);
    } catch (...) {
        settingTarget_ = false;
        throw;
    }
    settingTarget_ = false;
    // A one-time binding is finished only once its path has resolved. Until then each Refresh
    // tries again, for example after a data context arrives.
    if (binding_.Mode == BindingMode::OneTime && value)
        done_ = true;
}

void BindingExpression::OnTargetChanged()
{
    // With no segments the binding shows the source itself, so there is no property to write to.
    if (binding_.Mode != BindingMode::TwoWay || settingTarget_ || settingSource_ || segments_.empty())
        return;
    ObservableObject* object = nullptr;
    Element* element = nullptr;
    // Keeps the objects of the path alive while the value is written.
    auto context = SourceContext();
    (void)Resolve(false, &object, &element);
    BoundValue value = target_.GetValue(property_);
    if (binding_.Converter)
        value = binding_.Converter->ConvertBack(value, property_, Parameter(), CurrentCulture().Name());
    // Blocks a second write-back while this one runs. Refresh is not blocked, so a source that
    // adjusts the value and announces it still updates the target.
    settingSource_ = true;
    try {
        if (object)
            (void)object->SetPropertyValue(segments_.back(), value);
        else if (element && element != &target_)
            element->SetValue(segments_.back(), value);
    } catch (...) {
        settingSource_ = false;
        throw;
    }
    settingSource_ = false;
}

} // namespace Platform::Xaml
