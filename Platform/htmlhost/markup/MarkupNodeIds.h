// The ids under which the browser view knows the elements it shows: an
// element keeps its id while it lives and stays in the shown tree, and an id
// is never given to another element, so an event about an element the page
// saw can never reach a newer one. UI thread only.
#pragma once

#include "Platform/xaml/Element.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace Platform {

class MarkupNodeIds {
public:
    // The element's id, a new one for an element not known yet (ids from 1).
    std::int64_t IdOf(const std::shared_ptr<Xaml::Element>& element);
    // The living element of `id`; none for an id forgotten or never given.
    std::shared_ptr<Xaml::Element> Find(std::int64_t id) const;
    // Forgets every element but those of `shown`.
    void KeepOnly(const std::set<std::int64_t>& shown);

private:
    struct Known {
        std::weak_ptr<Xaml::Element> element;
        std::int64_t id;
    };
    std::int64_t next_ = 1;
    std::map<const Xaml::Element*, Known> byElement_;
    std::map<std::int64_t, std::weak_ptr<Xaml::Element>> byId_;
};

} // namespace Platform
