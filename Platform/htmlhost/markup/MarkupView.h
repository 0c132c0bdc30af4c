// The window's markup tree in a browser, through the one page host: the host
// serves "markup.html" (one generic script that renders any tree as HTML,
// texts as text nodes only) and the package's pictures; the view sends the
// tree as a whole snapshot, then as changes, on the host's event stream
// (topic "markup", formats in MarkupTreeReading.h); the page posts clicks,
// selections, input, keys and its size as page calls (MarkupPageEvent.h).
//
// Thread model: the tree belongs to the UI thread (the dispatcher given).
// Host threads never touch it: a posted event is queued to the UI thread,
// which reads the tree, acts as the user and sends what changed. Reading
// the tree happens only there; "markup.snapshot" answers the text of the
// last reading. The host's handler and the queued work hold the view
// weakly: once the view is gone they do nothing.
//
// When to read: once started, the view follows the window's TreeChanged
// (Window.h). The first notice after a reading queues one reading to the UI
// thread, behind the work already queued, so the changes of one turn of the
// UI thread go out as one set; a reading that finds nothing changed sends
// nothing. An idle tree is never read. Refresh reads at once.
//
// A later page is shown by giving the view a content source that returns the
// window's content (the frame with its page); dialogs are found as the open
// one.
#pragma once

#include "Platform/async/Dispatcher.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/xaml/Element.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class MarkupView {
public:
    // The window's content; called on the UI thread.
    using ContentSource = std::function<std::shared_ptr<Xaml::Element>()>;

    static constexpr std::string_view PageName = "markup.html";
    static constexpr std::string_view Topic = "markup";
    // Changes sent since the last whole snapshot before the next goes whole:
    // the host keeps every change since then for pages that connect later.
    static constexpr int MaxChangesBetweenSnapshots = 64;

    MarkupView(std::shared_ptr<Dispatcher> uiThread, ContentSource content);
    ~MarkupView();
    MarkupView(const MarkupView&) = delete;
    MarkupView& operator=(const MarkupView&) = delete;

    // Adds the page and the pictures to `host`, starts it without a page
    // folder (other page calls go to `otherCalls`), sends the first snapshot
    // from the UI thread and follows the tree. False when the host cannot start.
    [[nodiscard]] bool Start(HtmlHost& host, HtmlHost::CallHandler otherCalls = {});

    // The markup page's calls ("markup.*"): the JSON answer; none for other
    // methods. Any thread.
    std::optional<std::string> HandleCall(const std::string& method, const std::vector<std::string>& args);

    // Reads the tree and sends what changed. On the UI thread it runs now;
    // from another it is queued there.
    void Refresh();

    // The tree as last read, whole ("null" before the first reading).
    std::string SnapshotText() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    // Last: ends the notices before the state goes.
    EventToken treeChanged_;
};

// The markup page's text (the generic script and its styles inside).
const std::string& MarkupPageHtml();

} // namespace Platform
