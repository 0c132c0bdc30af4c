// TypedEvent.h comes first on purpose: its Platform::Xaml::EventToken must not
// change the token type that AddPropertyChanged returns in this file.
#include "Platform/xaml/TypedEvent.h"
// (separate group, kept in this order)
#include "Platform/xaml/ObservableObject.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace Platform::Xaml {
namespace {

class Notifier : public ObservableObject {
public:
    void Notify(const char* name) { RaisePropertyChanged(name); }
};

TEST(ObservableBesideTypedEventTests, ThePropertyChangedTokenIsThePlatformsOwn)
{
    Notifier notifier;
    int heard = 0;
    auto token = notifier.AddPropertyChanged([&](const ObservableObject&, const PropertyChangedEventArgs&) { ++heard; });
    static_assert(std::is_same_v<decltype(token), ::Platform::EventToken>);
    notifier.Notify("A");
    token.Reset();
    notifier.Notify("B");
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace Platform::Xaml
