// A list (ListView). Its items come from ItemsSource, an observable list whose
// inserts, removes and resets the list follows, or from ListViewItem elements
// given in markup. Each item is shown in a container, a ListViewItem child of
// the list in the item's place: its "Content" is the item, its data context the
// item when that is an object, its child the item template's content, and its
// style the item container style. A derived list adds to the container in
// PrepareContainerForItemOverride (call the base first).
//
// Selection: SelectedIndex (-1 for none) and SelectedItem move together, mark
// the container "IsSelected", raise PropertyChanged for both and then
// SelectionChanged with the items added and removed. Its markup properties:
// SelectionMode ("None" or "Single", the default) and IsItemClickEnabled.
//
// As the user: a click on an item (UserClickItem, or UserClick on its
// container or anything inside it) raises ItemClick when IsItemClickEnabled,
// then selects the item unless SelectionMode is "None". UserSet of
// "SelectedIndex" selects as a click would, without ItemClick.
#pragma once

#include "Platform/xaml/DataTemplate.h"
#include "Platform/xaml/Element.h"
#include "Platform/xaml/ObservableVector.h"

#include <memory>
#include <vector>

namespace Platform::Xaml {

struct SelectionChangedEventArgs : RoutedEventArgs {
    std::vector<BoundValue> AddedItems;
    std::vector<BoundValue> RemovedItems;
};

struct ItemClickEventArgs : RoutedEventArgs {
    BoundValue ClickedItem;
};

class ListViewItem : public Element {
public:
    explicit ListViewItem(std::string name = {});
    // The item this container shows: its "Content" value.
    BoundValue Item() const { return GetValue("Content"); }
    bool IsSelected() const { return SwitchOr("IsSelected", false); }
    void UserClick() override;
};

class ListView : public Element {
public:
    explicit ListView(std::string name = {});

    void ItemsSource(std::shared_ptr<ObservableItems> source);
    const std::shared_ptr<ObservableItems>& ItemsSource() const { return source_; }
    std::size_t ItemCount() const { return Children().size(); }
    std::vector<BoundValue> Items() const;

    void ItemTemplate(std::shared_ptr<const DataTemplate> itemTemplate);
    void ItemContainerStyle(std::shared_ptr<const Xaml::Style> style);

    std::shared_ptr<ListViewItem> ContainerFromIndex(std::size_t index) const;
    std::shared_ptr<ListViewItem> ContainerFromItem(const BoundValue& item) const;
    // -1 when the element is none of this list's containers.
    int IndexFromContainer(const Element& container) const;

    int SelectedIndex() const { return selectedIndex_; }
    // -1 or an item's index; std::out_of_range for anything else.
    void SelectedIndex(int index);
    BoundValue SelectedItem() const;
    // An item not in the list clears the selection.
    void SelectedItem(const BoundValue& item);

    EventSource<Element&, const SelectionChangedEventArgs&> SelectionChanged;
    EventSource<Element&, const ItemClickEventArgs&> ItemClick;

    void UserClickItem(std::size_t index);
    bool UserSet(std::string_view property, const PropertyValue& value) override;
    BoundValue GetValue(std::string_view property) const override;

protected:
    virtual void PrepareContainerForItemOverride(Element& container, const BoundValue& item);
    bool OnSetObjectValue(std::string_view property, const BoundValue& value) override;
    void OnPropertyChanged(std::string_view property) override;

private:
    friend class ListViewItem;
    void Rebuild();
    void Insert(std::size_t index);
    void Remove(std::size_t index);
    std::shared_ptr<ListViewItem> MakeContainer(const BoundValue& item);
    void Select(int index, bool byUser);
    void StoreIndex();

    std::shared_ptr<ObservableItems> source_;
    EventToken sourceChanged_;
    std::shared_ptr<const DataTemplate> itemTemplate_;
    std::shared_ptr<const Xaml::Style> containerStyle_;
    int selectedIndex_ = -1;
};

} // namespace Platform::Xaml
