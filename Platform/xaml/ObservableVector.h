// A list that tells bindings what changed (IObservableVector). Used on one
// thread at a time, the UI thread of its page. A list control sees any
// ObservableVector through ObservableItems: its size, each item as a bound
// value and the change notices.
#pragma once

#include "Platform/core/EventSource.h"
#include "Platform/xaml/BoundValue.h"
#include "Platform/xaml/ObservableObject.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Platform::Xaml {

enum class CollectionChange : std::int32_t { Reset = 0, ItemInserted = 1, ItemRemoved = 2, ItemChanged = 3 };

class ObservableItems {
public:
    using ChangedHandler = std::function<void(CollectionChange, std::size_t index)>;

    virtual ~ObservableItems() = default;
    virtual std::size_t Size() const = 0;
    // Nothing for an index past the end or an item type bindings do not know.
    virtual BoundValue ItemAt(std::size_t index) const = 0;
    [[nodiscard]] virtual ::Platform::EventToken AddVectorChanged(ChangedHandler handler) = 0;
};

template <class T>
class ObservableVector : public ObservableItems {
public:
    using ChangedHandler = ObservableItems::ChangedHandler;

    ObservableVector() = default;
    explicit ObservableVector(std::vector<T> items) : items_(std::move(items)) {}

    std::size_t Size() const override { return items_.size(); }
    BoundValue ItemAt(std::size_t index) const override
    {
        if (index >= items_.size())
            return BoundValue{};
        return ToBound(items_[index]);
    }
    bool Empty() const { return items_.empty(); }
    const T& GetAt(std::size_t index) const { return items_.at(index); }
    T& GetAt(std::size_t index) { return items_.at(index); }
    const T& operator[](std::size_t index) const { return items_.at(index); }

    void Append(T item)
    {
        items_.push_back(std::move(item));
        changed_.Raise(CollectionChange::ItemInserted, items_.size() - 1);
    }
    void InsertAt(std::size_t index, T item)
    {
        if (index > items_.size()) {
            throw std::out_of_range("ObservableVector::InsertAt");
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
        changed_.Raise(CollectionChange::ItemInserted, index);
    }
    void SetAt(std::size_t index, T item)
    {
        items_.at(index) = std::move(item);
        changed_.Raise(CollectionChange::ItemChanged, index);
    }
    void RemoveAt(std::size_t index)
    {
        if (index >= items_.size()) {
            throw std::out_of_range("ObservableVector::RemoveAt");
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        changed_.Raise(CollectionChange::ItemRemoved, index);
    }
    void Clear()
    {
        items_.clear();
        changed_.Raise(CollectionChange::Reset, 0);
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<T>& Items() const { return items_; }

    [[nodiscard]] ::Platform::EventToken AddVectorChanged(ChangedHandler handler) override
    {
        return changed_.Add(std::move(handler));
    }

private:
    std::vector<T> items_;
    EventSource<CollectionChange, std::size_t> changed_;
};

} // namespace Platform::Xaml
