// The serving step every page fixture shares: the window's content shown
// through the page host until the browser test is done with it.
#pragma once

#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/markup/MarkupView.h"

#include <memory>
#include <string_view>

namespace Platform::Testing {

// Starts a MarkupView of `content` in `host`, prints the page's address, then
// runs the UI thread `ui` until a line arrives on standard input. False, with
// "<program>: the host does not start" on standard error, when the host fails.
// The host is left running, so the fixture prints its results before stopping it.
bool ServeMarkupPageUntilInput(std::string_view program, const std::shared_ptr<Dispatcher>& ui,
                               MarkupView::ContentSource content, HtmlHost& host);

} // namespace Platform::Testing
