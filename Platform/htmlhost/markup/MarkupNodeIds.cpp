/*
 * Keeps two maps in step, one from element address to id and one from id to element, both with
 * weak references so that being known here does not keep an element alive.
 */
#include "Platform/htmlhost/markup/MarkupNodeIds.h"

namespace Platform {

std::int64_t MarkupNodeIds::IdOf(const std::shared_ptr<Xaml::Element>& element)
{
    auto found = byElement_.find(element.get());
    // An expired entry is an element that went; this one only took its address.
    if (found != byElement_.end() && !found->second.element.expired())
        return found->second.id;
    // Drops the dead element's id, which would otherwise stay in byId_ once its address entry is
    // overwritten.
    if (found != byElement_.end())
        byId_.erase(found->second.id);
    const std::int64_t id = next_++;
    byElement_.insert_or_assign(element.get(), Known{element, id});
    byId_.emplace(id, element);
    return id;
}

std::shared_ptr<Xaml::Element> MarkupNodeIds::Find(std::int64_t id) const
{
    auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second.lock();
}

void MarkupNodeIds::KeepOnly(const std::set<std::int64_t>& shown)
{
    std::erase_if(byElement_, [&](const auto& entry) { return !shown.contains(entry.second.id); });
    std::erase_if(byId_, [&](const auto& entry) { return !shown.contains(entry.first); });
}

} // namespace Platform
