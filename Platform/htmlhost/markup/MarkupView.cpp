/*
 * Turns readings of the window's element tree into messages for browser pages, and page calls back
 * into actions on that tree. A tree notice, a page event or Refresh leads to RefreshNow on the UI
 * thread, which compares a new reading with the last one and sends the difference, the whole tree
 * or nothing. Page calls come in through HandleCall: a snapshot is answered at once from the
 * stored reading, while an event is parsed there and posted to the UI thread. What other threads
 * need is kept under the mutex.
 */
#include "Platform/htmlhost/markup/MarkupView.h"

#include "Platform/htmlhost/markup/MarkupPageEvent.h"
#include "Platform/htmlhost/markup/MarkupTreeReading.h"
#include "Platform/htmlhost/markup/PackagePictures.h"
#include "Platform/xaml/ContentDialog.h"
#include "Platform/xaml/Window.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace Platform {

struct MarkupView::State : std::enable_shared_from_this<State> {
    std::shared_ptr<Dispatcher> ui;
    ContentSource content;

    // Set by the first tree notice after a reading, cleared by the reading it queued.
    std::atomic<bool> readingQueued = false;

    // UI thread only.
    MarkupNodeIds ids;
    // The reading the next one is compared with; null until the first.
    std::shared_ptr<const MarkupTreeReading> last;
    std::uint64_t revision = 0;
    int changesSinceWhole = 0;

    // Any thread.
    mutable std::mutex mutex;
    HtmlHostEvents sender;
    // A host that starts has no snapshot yet: the next reading goes whole.
    bool wholeDue = false;
    // The last numbered reading, for other threads; it changes together with shownRevision under
    // the mutex, so a snapshot's tree and number match.
    std::shared_ptr<const MarkupTreeReading> shown;
    std::uint64_t shownRevision = 0;

    void RefreshNow()
    {
        auto* open = Xaml::ContentDialog::OpenDialog();
        const MarkupWindowTree window{content ? content() : nullptr, open ? open->Root() : nullptr,
                                      Xaml::Window::Bounds(), Xaml::Window::PointerCursor()};
        auto reading = std::make_shared<const MarkupTreeReading>(MarkupTreeReading::Read(window, ids));
        HtmlHostEvents to;
        bool whole = false;
        {
            // The lock ends before sending; a Start that sets wholeDue after this moment is served
            // by the next reading.
            std::lock_guard lock(mutex);
            to = sender;
            whole = std::exchange(wholeDue, false);
        }
        std::optional<nlohmann::json> changes;
        // With the limit at 64, the 64th change after a whole brings the count to 64, so the next
        // one goes whole and the count returns to 0. A due whole skips the comparison and goes out
        // even when nothing changed.
        if (last && !whole && changesSinceWhole < MaxChangesBetweenSnapshots)
            changes = reading->ChangesSince(*last, revision + 1, revision);
        // The revision stays as it was, so the next change still names the base that was last
        // sent.
        if (changes && changes->at("nodes").empty()) {
            last = std::move(reading);
            return;
        }
        ++revision;
        {
            // Stored before sending, so a page that asks for a snapshot on receiving this event
            // gets this revision or a later one.
            std::lock_guard lock(mutex);
            shown = reading;
            shownRevision = revision;
        }
        if (changes) {
            ++changesSinceWhole;
            static_cast<void>(to.SendState(Topic, MarkupJsonText(*changes), StatePart::Change));
        } else {
            changesSinceWhole = 0;
            static_cast<void>(to.SendState(Topic, MarkupJsonText(reading->Whole(revision)), StatePart::Whole));
        }
        last = std::move(reading);
    }

    void Apply(const MarkupPageEvent& event)
    {
        // The event is about the tree as the page saw it: what changed since goes first.
        RefreshNow();
        try {
            if (last)
                static_cast<void>(ApplyMarkupPageEvent(event, ids, *last));
        } catch (...) {
            // What the handlers changed before one failed is shown all the same.
            RefreshNow();
            throw;
        }
        RefreshNow();
    }

    void TreeChanged()
    {
        // Only the notice that turns the flag from false to true posts; the others rely on the
        // reading it queued.
        if (readingQueued.exchange(true))
            return;
        const bool queued = ui->Post([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                // Cleared before the reading, so that a notice raised while the tree is read
                // queues another one instead of being lost.
                self->readingQueued = false;
                self->RefreshNow();
            }
        });
        // A stopped UI thread has no tree left to show.
        if (!queued)
            readingQueued = false;
    }

    void Refresh()
    {
        if (ui->HasThreadAccess()) {
            RefreshNow();
            return;
        }
        // A stopped UI thread has no tree left to show.
        static_cast<void>(ui->Post([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->RefreshNow();
        }));
    }

    std::string SnapshotText() const
    {
        std::lock_guard lock(mutex);
        return shown ? MarkupJsonText(shown->Whole(shownRevision)) : std::string("null");
    }

    std::optional<std::string> HandleCall(const std::string& method, const std::vector<std::string>& args)
    {
        if (!IsMarkupPageMethod(method))
            return std::nullopt;
        if (method == "markup.snapshot")
            return SnapshotText();
        auto event = ReadMarkupPageEvent(PageCall{method, args});
        if (!event)
            return std::string("false");
        const bool queued = ui->Post([weak = weak_from_this(), event = *event] {
            if (auto self = weak.lock())
                self->Apply(event);
        });
        // "true" says that the event was queued, not that an element took it.
        return std::string(queued ? "true" : "false");
    }
};

MarkupView::MarkupView(std::shared_ptr<Dispatcher> uiThread, ContentSource content) : state_(std::make_shared<State>())
{
    state_->ui = std::move(uiThread);
    state_->content = std::move(content);
}

MarkupView::~MarkupView() = default;

bool MarkupView::Start(HtmlHost& host, HtmlHost::CallHandler otherCalls)
{
    host.AddPage(std::string(PageName), MarkupPageHtml(), "text/html; charset=utf-8");
    host.AddFileRoute(std::string(PackagePictureRoute), &PackagePicturePath);
    std::weak_ptr<State> weak = state_;
    const bool started = host.Start({}, [weak, otherCalls = std::move(otherCalls)](
                                            const std::string& method, const std::vector<std::string>& args) {
        if (auto self = weak.lock())
            if (auto answer = self->HandleCall(method, args))
                return *answer;
        return otherCalls ? otherCalls(method, args) : std::string("null");
    });
    if (!started)
        return false;
    {
        std::lock_guard lock(state_->mutex);
        // Refresh may have run before Start and left a reading in `last`; wholeDue makes the first
        // one sent here whole all the same.
        state_->sender = host.EventsSender();
        state_->wholeDue = true;
    }
    treeChanged_ = Xaml::Window::AddTreeChanged([weak] {
        if (auto self = weak.lock())
            self->TreeChanged();
    });
    Refresh();
    return true;
}

std::optional<std::string> MarkupView::HandleCall(const std::string& method, const std::vector<std::string>& args)
{
    return state_->HandleCall(method, args);
}

void MarkupView::Refresh() { state_->Refresh(); }

std::string MarkupView::SnapshotText() const { return state_->SnapshotText(); }

} // namespace Platform
