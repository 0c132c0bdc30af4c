/*
 * Checks that ObservableObject and ObservableVector tell their subscribers what changed. A
 * listener is added, changes are made, and the recorded calls are compared in order; resetting the
 * returned token ends the subscription.
 */
#include "Platform/xaml/ObservableObject.h"
#include "Platform/xaml/ObservableVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Platform::Xaml {
namespace {

class Bindable : public ObservableObject {
public:
    // Raises a change under any name, with no property behind it.
    void Notify(const char* name) { RaisePropertyChanged(name); }
};

TEST(ObservableTests, PropertyChangedCarriesSenderAndNameUntilTheTokenGoes)
{
    Bindable bindable;
    std::vector<std::string> names;
    const ObservableObject* sender = nullptr;
    auto token = bindable.AddPropertyChanged([&](const ObservableObject& from, const PropertyChangedEventArgs& e) {
        sender = &from;
        names.push_back(e.PropertyName);
    });
    bindable.Notify("PeakInterval");
    token.Reset();
    // Comes after the reset, so HoursText must not appear in names.
    bindable.Notify("HoursText");
    EXPECT_EQ(names, std::vector<std::string>{"PeakInterval"});
    EXPECT_EQ(sender, &bindable);
}

TEST(ObservableTests, NotifyWithoutSubscriberDoesNothing)
{
    Bindable bindable;
    EXPECT_NO_THROW(bindable.Notify("Anything"));
}

TEST(ObservableTests, VectorReportsEachChangeWithItsIndex)
{
    ObservableVector<int> list;
    std::vector<std::pair<CollectionChange, std::size_t>> changes;
    auto token = list.AddVectorChanged([&](CollectionChange change, std::size_t index) {
        changes.emplace_back(change, index);
    });
    list.Append(1);
    list.Append(3);
    // The list is [1, 3] here, so inserting 2 at index 1 gives [1, 2, 3] and reports 1, the same
    // index the append of 3 reported.
    list.InsertAt(1, 2);
    list.RemoveAt(0);
    list.Clear();
    // Append reports the index the new item got, 0 and then 1. Clear is a single Reset with index
    // 0, not one removal per item.
    EXPECT_EQ(changes, (std::vector<std::pair<CollectionChange, std::size_t>>{{CollectionChange::ItemInserted, 0},
                                                                              {CollectionChange::ItemInserted, 1},
                                                                              {CollectionChange::ItemInserted, 1},
                                                                              {CollectionChange::ItemRemoved, 0},
                                                                              {CollectionChange::Reset, 0}}));
    EXPECT_THROW(list.RemoveAt(0), std::out_of_range);
}

} // namespace
} // namespace Platform::Xaml
