// A combo box (ComboBox): a drop-down list of items, one of them selected.
// Its items come from ItemsSource, an observable list it follows, or from
// ComboBoxItem elements in markup; each item is a ComboBoxItem child whose
// "Content" is the item.
//
// Selection: SelectedIndex (-1 for none) and SelectedItem move together, so
// either can be bound both ways. Markup's SelectedIndex, read before the
// items below it, selects once that item is there. A SelectedItem that no item equals selects
// none and is kept: when the items change it is looked for again, so the
// order in which a page's bindings arrive does not matter. A change raises
// SelectionChanged and closes the drop-down.
//
// IsDropDownOpen: opening it (the code's or the user's UserOpenDropDown)
// raises DropDownOpened.
#pragma once

#include "Platform/xaml/Element.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/ObservableVector.h"

#include <memory>
#include <vector>

namespace Platform::Xaml {

class ComboBox : public Element {
public:
    explicit ComboBox(std::string name = {});

    void ItemsSource(std::shared_ptr<ObservableItems> source);
    const std::shared_ptr<ObservableItems>& ItemsSource() const { return source_; }
    std::vector<BoundValue> Items() const;

    int SelectedIndex() const;
    // -1 or an item's index; std::out_of_range for anything else.
    void SelectedIndex(int index);
    BoundValue SelectedItem() const { return GetValue("SelectedItem"); }
    void SelectedItem(const BoundValue& item) { SetValue("SelectedItem", item); }

    bool IsDropDownOpen() const { return SwitchOr("IsDropDownOpen", false); }
    void IsDropDownOpen(bool open) { SetProperty("IsDropDownOpen", open); }
    // As the user: opens the drop-down of an enabled, shown combo box.
    bool UserOpenDropDown();

    EventSource<Element&, const SelectionChangedEventArgs&> SelectionChanged;
    EventSource<Element&> DropDownOpened;

    BoundValue GetValue(std::string_view property) const override;

protected:
    bool OnSetObjectValue(std::string_view property, const BoundValue& value) override;
    void OnPropertyChanged(std::string_view property) override;

private:
    void Rebuild();
    int IndexOf(const BoundValue& item) const;
    double StoredIndex() const;
    void StoreIndex(int index);

    std::shared_ptr<ObservableItems> source_;
    EventToken sourceChanged_;
    EventToken childrenChanged_;
    int selectedIndex_ = -1;
    // An index set before its item was there.
    int pendingIndex_ = -1;
    bool syncing_ = false;
    bool wasOpen_ = false;
};

} // namespace Platform::Xaml
