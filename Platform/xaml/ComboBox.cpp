/*
 * Keeps the item children, the selected index and the selected item in step. A property change
 * arrives in OnPropertyChanged, which works out the index and hands it to StoreIndex, where
 * selectedIndex_ is set and SelectionChanged raised. While syncing_ is set, the box's own writes
 * don't come back as new requests. Rebuild remakes the children from the source and then looks for
 * the selected item among them again.
 */
#include "Platform/xaml/ComboBox.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace Platform::Xaml {
namespace {

// Runs `step` with the flag set, so the changes it makes are not taken as new requests.
template <class F>
void Syncing(bool& flag, F&& step)
{
    // Putting back the earlier value instead of false lets calls nest: an inner one leaves the
    // outer one's flag set.
    const bool before = flag;
    flag = true;
    try {
        step();
    } catch (...) {
        flag = before;
        throw;
    }
    flag = before;
}

} // namespace

double ComboBox::StoredIndex() const
{
    // Markup gives the index as its text.
    const auto* value = Property("SelectedIndex");
    if (!value)
        return -1;
    if (const auto* number = std::get_if<double>(value))
        return *number;
    // The name "Value" is passed so that the text is read as a number. Whatever can't be read ends
    // as NaN, which OnPropertyChanged refuses because it isn't whole.
    if (const auto* text = std::get_if<std::string>(value)) {
        if (auto parsed = ParsePropertyText("Value", *text))
            return std::get<double>(*parsed);
    }
    return std::nan("");
}

ComboBox::ComboBox(std::string name) : Element("ComboBox", std::move(name))
{
    SetProperty("SelectedIndex", -1.0);
    childrenChanged_ = ChildrenChanged.Add([this](Element&) {
        // With 2 pending, the first two children change nothing and the third selects itself. The
        // exchange clears the pending index before the selection runs, and children made by
        // Rebuild are passed over because syncing_ is set.
        if (!syncing_ && pendingIndex_ >= 0 && pendingIndex_ < static_cast<int>(Children().size()))
            SelectedIndex(std::exchange(pendingIndex_, -1));
    });
}

void ComboBox::ItemsSource(std::shared_ptr<ObservableItems> source)
{
    sourceChanged_.Reset();
    source_ = std::move(source);
    if (source_)
        sourceChanged_ = source_->AddVectorChanged([this](CollectionChange, std::size_t) { Rebuild(); });
    Rebuild();
    RaiseChanged("ItemsSource");
}

std::vector<BoundValue> ComboBox::Items() const
{
    std::vector<BoundValue> items;
    for (const auto& child : Children())
        items.push_back(child->GetValue("Content"));
    return items;
}

int ComboBox::SelectedIndex() const { return selectedIndex_; }

void ComboBox::SelectedIndex(int index)
{
    if (index < -1 || index >= static_cast<int>(Children().size()))
        throw std::out_of_range("ComboBox::SelectedIndex");
    SetProperty("SelectedIndex", static_cast<double>(index));
}

bool ComboBox::UserOpenDropDown()
{
    if (!IsEnabled() || !IsShown())
        return false;
    auto keep = shared_from_this();
    // Each opening by the user is a new one, even when a pick left it marked open.
    RaiseForUser([&] {
        // SetProperty raises nothing for an equal value, so an open box is closed first to make
        // the next line a change.
        if (IsDropDownOpen())
            IsDropDownOpen(false);
        IsDropDownOpen(true);
    });
    return true;
}

BoundValue ComboBox::GetValue(std::string_view property) const
{
    if (property == "ItemsSource")
        return source_ ? BoundValue{source_} : BoundValue{};
    return Element::GetValue(property);
}

bool ComboBox::OnSetObjectValue(std::string_view property, const BoundValue& value)
{
    if (property != "ItemsSource")
        return false;
    if (auto* list = std::get_if<std::shared_ptr<ObservableItems>>(&value))
        ItemsSource(*list);
    else
        ItemsSource(nullptr);
    return true;
}

int ComboBox::IndexOf(const BoundValue& item) const
{
    if (std::holds_alternative<std::monostate>(item))
        return -1;
    const auto& children = Children();
    // The first of several equal items wins.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]->GetValue("Content") == item)
            return static_cast<int>(i);
    return -1;
}

void ComboBox::StoreIndex(int index)
{
    const int before = selectedIndex_;
    selectedIndex_ = index;
    // Written even when the index is the same: after a refused 7 in a list of three with 1
    // selected, this puts the property back to 1, and the return below keeps SelectionChanged
    // silent.
    Syncing(syncing_, [&] { SetProperty("SelectedIndex", static_cast<double>(index)); });
    if (before == index)
        return;
    SelectionChangedEventArgs args;
    if (before >= 0 && before < static_cast<int>(Children().size()))
        args.RemovedItems.push_back(Children()[static_cast<std::size_t>(before)]->GetValue("Content"));
    if (index >= 0)
        args.AddedItems.push_back(Children()[static_cast<std::size_t>(index)]->GetValue("Content"));
    if (IsDropDownOpen())
        IsDropDownOpen(false);
    SelectionChanged.Raise(*this, args);
}

void ComboBox::Rebuild()
{
    Syncing(syncing_, [&] {
        ClearChildren();
        if (source_)
            for (std::size_t i = 0; i < source_->Size(); ++i) {
                auto item = std::make_shared<Element>("ComboBoxItem");
                item->SetValue("Content", source_->ItemAt(i));
                AddChild(std::move(item));
            }
    });
    StoreIndex(IndexOf(SelectedItem()));
}

void ComboBox::OnPropertyChanged(std::string_view property)
{
    if (property == "IsDropDownOpen") {
        const bool open = IsDropDownOpen();
        const bool opened = open && !wasOpen_;
        // Updated before the event, so a handler that closes or reopens the box is compared with
        // the current state.
        wasOpen_ = open;
        if (opened)
            DropDownOpened.Raise(*this);
        return;
    }
    if (syncing_)
        return;
    if (property == "SelectedItem") {
        StoreIndex(IndexOf(SelectedItem()));
    } else if (property == "SelectedIndex") {
        const double stored = StoredIndex();
        const bool whole = std::isfinite(stored) && std::floor(stored) == stored;
        if (!whole || stored < -1 || stored >= static_cast<double>(Children().size())) {
            // Just a whole index past the end is remembered for later; 2.5, NaN or -3 is dropped.
            // The upper limit keeps the cast to int in range.
            if (whole && stored >= 0 && stored <= std::numeric_limits<int>::max())
                pendingIndex_ = static_cast<int>(stored);
            StoreIndex(selectedIndex_);
            return;
        }
        pendingIndex_ = -1;
        const int index = static_cast<int>(stored);
        BoundValue item = index >= 0 ? Children()[static_cast<std::size_t>(index)]->GetValue("Content") : BoundValue{};
        // Set while syncing so that IndexOf isn't asked: with equal items at 0 and 2, choosing 2
        // stays 2 and doesn't fall back to 0.
        Syncing(syncing_, [&] { SetValue("SelectedItem", item); });
        StoreIndex(index);
    }
}

} // namespace Platform::Xaml
