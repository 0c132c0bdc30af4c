/*
 * Keeps the list's container children in step with an observable source and holds one selected
 * index among them. The subscription made in ItemsSource sends source changes to Insert, Remove or
 * Rebuild, which shift or clear the selection; user input, the setters and stored property values
 * go through Select instead. The index lives twice, in selectedIndex_ and in the "SelectedIndex"
 * property: the field is changed first and StoreIndex then copies it out, so that
 * OnPropertyChanged finds the two equal and does nothing more.
 */
#include "Platform/xaml/ListView.h"

#include "Platform/xaml/Style.h"

#include <cmath>
#include <stdexcept>

namespace Platform::Xaml {

ListViewItem::ListViewItem(std::string name) : Element("ListViewItem", std::move(name)) {}

void ListViewItem::UserClick()
{
    // Inside a list the list decides what a click does; the element's own click is used only when
    // the parent is no ListView.
    if (auto list = std::dynamic_pointer_cast<ListView>(Parent())) {
        const int index = list->IndexFromContainer(*this);
        if (index >= 0)
            list->UserClickItem(static_cast<std::size_t>(index));
        return;
    }
    Element::UserClick();
}

ListView::ListView(std::string name) : Element("ListView", std::move(name))
{
    // selectedIndex_ is already -1 here, since member initialisers run before this body, so field
    // and property start equal.
    SetProperty("SelectedIndex", -1.0);
}

void ListView::StoreIndex() { SetProperty("SelectedIndex", static_cast<double>(selectedIndex_)); }

void ListView::OnPropertyChanged(std::string_view property)
{
    if (property != "SelectedIndex")
        return;
    const double stored = NumberOr("SelectedIndex", -1);
    // Ends the round trip of StoreIndex: the field was changed first, so its own write stops here.
    if (stored == selectedIndex_)
        return;
    // A value written from outside must be a whole index or -1. With 3 items, 2 selects the last
    // one, while 3, 1.5 or a NaN is overwritten with the index still in force.
    if (std::isfinite(stored) && std::floor(stored) == stored && stored >= -1 &&
        stored < static_cast<double>(ItemCount()))
        Select(static_cast<int>(stored), false);
    else
        StoreIndex();
}

void ListView::ItemsSource(std::shared_ptr<ObservableItems> source)
{
    // The old subscription goes first, so the former source can no longer change the children of
    // the new one.
    sourceChanged_.Reset();
    source_ = std::move(source);
    if (source_)
        sourceChanged_ = source_->AddVectorChanged([this](CollectionChange change, std::size_t index) {
            switch (change) {
            case CollectionChange::ItemInserted:
                Insert(index);
                break;
            case CollectionChange::ItemRemoved:
                Remove(index);
                break;
            // A replaced item gets a new container. If it was selected, Remove clears the
            // selection and Insert does not bring it back.
            case CollectionChange::ItemChanged:
                Remove(index);
                Insert(index);
                break;
            case CollectionChange::Reset:
                Rebuild();
                break;
            }
        });
    Rebuild();
    RaiseChanged("ItemsSource");
}

std::vector<BoundValue> ListView::Items() const
{
    std::vector<BoundValue> items;
    for (const auto& child : Children())
        items.push_back(child->GetValue("Content"));
    return items;
}

void ListView::ItemTemplate(std::shared_ptr<const DataTemplate> itemTemplate)
{
    // Without a source the containers came from markup and Rebuild would drop them, so they stay
    // as they are.
    itemTemplate_ = std::move(itemTemplate);
    if (source_)
        Rebuild();
}

void ListView::ItemContainerStyle(std::shared_ptr<const Xaml::Style> style)
{
    // Containers already there are restyled in place, which keeps the selection. A null style
    // leaves them with the style they have.
    containerStyle_ = std::move(style);
    if (containerStyle_)
        for (const auto& child : Children())
            child->Style(containerStyle_);
}

std::shared_ptr<ListViewItem> ListView::ContainerFromIndex(std::size_t index) const
{
    return index < Children().size() ? std::dynamic_pointer_cast<ListViewItem>(Children()[index]) : nullptr;
}

std::shared_ptr<ListViewItem> ListView::ContainerFromItem(const BoundValue& item) const
{
    // With equal items the first container wins, so setting SelectedItem to a duplicate selects
    // its first place.
    for (const auto& child : Children())
        if (child->GetValue("Content") == item)
            return std::dynamic_pointer_cast<ListViewItem>(child);
    return nullptr;
}

int ListView::IndexFromContainer(const Element& container) const
{
    for (std::size_t i = 0; i < Children().size(); ++i)
        if (Children()[i].get() == &container)
            return static_cast<int>(i);
    return -1;
}

void ListView::SelectedIndex(int index)
{
    if (index < -1 || index >= static_cast<int>(ItemCount()))
        throw std::out_of_range("ListView::SelectedIndex");
    Select(index, false);
}

BoundValue ListView::SelectedItem() const
{
    auto container = selectedIndex_ >= 0 ? ContainerFromIndex(static_cast<std::size_t>(selectedIndex_)) : nullptr;
    return container ? container->Item() : BoundValue{};
}

void ListView::SelectedItem(const BoundValue& item)
{
    int index = -1;
    if (!std::holds_alternative<std::monostate>(item))
        if (auto container = ContainerFromItem(item))
            index = IndexFromContainer(*container);
    Select(index, false);
}

void ListView::UserClickItem(std::size_t index)
{
    auto container = ContainerFromIndex(index);
    if (!container || !IsEnabled() || !container->IsEnabled() || !container->IsShown())
        return;
    // A handler may drop the last outside reference to the list; this one holds it until the click
    // is done.
    auto keep = shared_from_this();
    RaiseForUser([&] {
        if (SwitchOr("IsItemClickEnabled", false)) {
            ItemClickEventArgs args;
            args.ClickedItem = container->Item();
            ItemClick.Raise(*this, args);
        }
        if (StringOr("SelectionMode", "Single") != "None")
            Select(static_cast<int>(index), false);
    });
}

bool ListView::UserSet(std::string_view property, const PropertyValue& value)
{
    auto* number = std::get_if<double>(&value);
    if (property != "SelectedIndex" || !number || !IsEnabled() || !IsShown() || StringOr("SelectionMode", "Single") == "None")
        return false;
    // The same test as for a stored value, but a bad number is refused with false and changes
    // nothing. True also comes back when the index was already selected.
    if (!std::isfinite(*number) || std::floor(*number) != *number || *number < -1 ||
        *number >= static_cast<double>(ItemCount()))
        return false;
    auto keep = shared_from_this();
    RaiseForUser([&] { Select(static_cast<int>(*number), false); });
    return true;
}

void ListView::PrepareContainerForItemOverride(Element& container, const BoundValue& item)
{
    container.SetValue("Content", item);
    // The data context is in place before the template's content is added beneath it. A plain
    // value or a null object sets none.
    if (auto* object = std::get_if<std::shared_ptr<ObservableObject>>(&item); object && *object)
        container.DataContext(*object);
    if (itemTemplate_)
        if (auto content = itemTemplate_->LoadContent())
            container.AddChild(std::move(content));
    if (containerStyle_)
        container.Style(containerStyle_);
}

bool ListView::OnSetObjectValue(std::string_view property, const BoundValue& value)
{
    if (property == "ItemsSource") {
        // A value that is no observable list counts as null, which empties the list.
        auto* list = std::get_if<std::shared_ptr<ObservableItems>>(&value);
        ItemsSource(list ? *list : nullptr);
        return true;
    }
    if (property == "SelectedItem") {
        SelectedItem(value);
        return true;
    }
    return false;
}

BoundValue ListView::GetValue(std::string_view property) const
{
    // These two live in members, not in the element's stored properties, so they are answered
    // here.
    if (property == "SelectedItem")
        return SelectedItem();
    if (property == "ItemsSource")
        return source_ ? BoundValue{source_} : BoundValue{};
    return Element::GetValue(property);
}

void ListView::Rebuild()
{
    // Read before the children go, because SelectedItem finds the item through its container.
    const BoundValue removed = SelectedItem();
    const bool hadSelection = selectedIndex_ >= 0;
    selectedIndex_ = -1;
    ClearChildren();
    if (source_)
        for (std::size_t i = 0; i < source_->Size(); ++i)
            AddChild(MakeContainer(source_->ItemAt(i)));
    // The new containers start unselected, so a former selection is reported as removed even when
    // the same item is still in the source.
    if (hadSelection) {
        StoreIndex();
        RaiseChanged("SelectedItem");
        SelectionChangedEventArgs args;
        args.RemovedItems.push_back(removed);
        SelectionChanged.Raise(*this, args);
    }
}

void ListView::Insert(std::size_t index)
{
    if (!source_ || index > ItemCount())
        return;
    InsertChild(index, MakeContainer(source_->ItemAt(index)));
    // An insert at or before the selected place moves the selected item on by one: with 2
    // selected, an insert at 2 makes it 3. No SelectionChanged, as the item is the same.
    if (selectedIndex_ >= static_cast<int>(index)) {
        ++selectedIndex_;
        StoreIndex();
    }
}

void ListView::Remove(std::size_t index)
{
    // The container is kept past its removal so that its item can still be reported below.
    auto removed = RemoveChildAt(index);
    if (!removed)
        return;
    if (selectedIndex_ == static_cast<int>(index)) {
        selectedIndex_ = -1;
        StoreIndex();
        RaiseChanged("SelectedItem");
        SelectionChangedEventArgs args;
        args.RemovedItems.push_back(removed->GetValue("Content"));
        SelectionChanged.Raise(*this, args);
    } else if (selectedIndex_ > static_cast<int>(index)) {
        // The selected item moved down a place: with 5 selected, removing 2 leaves 4.
        --selectedIndex_;
        StoreIndex();
    }
}

std::shared_ptr<ListViewItem> ListView::MakeContainer(const BoundValue& item)
{
    auto container = std::make_shared<ListViewItem>();
    PrepareContainerForItemOverride(*container, item);
    return container;
}

void ListView::Select(int index, bool)
{
    if (index == selectedIndex_)
        return;
    // Both items are collected while their containers can be found, and the flags, the field and
    // the property are set before SelectionChanged is raised, so its handlers see the new
    // selection.
    SelectionChangedEventArgs args;
    if (auto old = selectedIndex_ >= 0 ? ContainerFromIndex(static_cast<std::size_t>(selectedIndex_)) : nullptr) {
        args.RemovedItems.push_back(old->Item());
        old->SetProperty("IsSelected", false);
    }
    selectedIndex_ = index;
    if (auto now = index >= 0 ? ContainerFromIndex(static_cast<std::size_t>(index)) : nullptr) {
        args.AddedItems.push_back(now->Item());
        now->SetProperty("IsSelected", true);
    }
    StoreIndex();
    RaiseChanged("SelectedItem");
    SelectionChanged.Raise(*this, args);
}

} // namespace Platform::Xaml
