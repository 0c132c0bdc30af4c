// Trees loaded from markup follow the high-contrast setting: after it changes
// (on whatever thread changed it), each such tree that still exists reads its
// {ThemeResource} values and its styles' themed setters again, on the UI
// thread (Window::Dispatcher), under the theme then in force, and raises
// PropertyChanged for what changed, so bindings and the browser view follow.
// Trees are held weakly: one that is gone is dropped, never touched.
// {StaticResource} values stay as they were read.
#pragma once

#include <memory>

namespace Platform::Xaml {

class Element;

// The markup reader's, for each tree it loads. Any thread.
void FollowThemeChanges(const std::shared_ptr<Element>& root);

} // namespace Platform::Xaml
