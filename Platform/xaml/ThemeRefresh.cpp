#include "Platform/xaml/ThemeRefresh.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/Element.h"
#include "Platform/xaml/Window.h"

#include <mutex>
#include <set>
#include <vector>

namespace Platform::Xaml {
namespace {

struct FollowedTrees {
    std::mutex mutex;
    std::vector<std::weak_ptr<Element>> roots;
    // Made with the first tree; its handler only posts, so it holds nothing of a tree.
    std::unique_ptr<AccessibilitySettings> settings;
    EventToken changed;
};

FollowedTrees& Followed()
{
    static FollowedTrees followed;
    // The subscription stays: it posts only while a followed tree lives.
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(followed.mutex);
                                        followed.roots.clear();
                                    }),
                                    true);
    (void)registered;
    return followed;
}

std::vector<std::weak_ptr<Element>> LiveRoots()
{
    auto& followed = Followed();
    std::lock_guard lock(followed.mutex);
    std::erase_if(followed.roots, [](const auto& root) { return root.expired(); });
    return followed.roots;
}

// On the UI thread. A page inside another tree (a frame's) is reached from
// both: each element is read again once.
void RefreshTrees()
{
    std::set<std::weak_ptr<Element>, std::owner_less<>> done;
    for (const auto& weak : LiveRoots()) {
        auto root = weak.lock();
        if (!root)
            continue;
        std::vector<std::shared_ptr<Element>> pending{std::move(root)};
        while (!pending.empty()) {
            auto element = std::move(pending.back());
            pending.pop_back();
            if (!done.insert(element).second)
                continue;
            element->RefreshThemeResources();
            const auto& children = element->Children();
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
}

void OnHighContrastChanged()
{
    if (LiveRoots().empty())
        return;
    (void)Window::Dispatcher()->Post(RefreshTrees);
}

} // namespace

void FollowThemeChanges(const std::shared_ptr<Element>& root)
{
    if (!root)
        return;
    auto& followed = Followed();
    std::lock_guard lock(followed.mutex);
    std::erase_if(followed.roots, [](const auto& weak) { return weak.expired(); });
    followed.roots.push_back(root);
    if (!followed.settings) {
        followed.settings = std::make_unique<AccessibilitySettings>();
        followed.changed =
            followed.settings->HighContrastChanged().Add([](AccessibilitySettings&) { OnHighContrastChanged(); });
    }
}

} // namespace Platform::Xaml
