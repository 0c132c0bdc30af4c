// The presenter behind a page host and the zoom helper it owns.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/product/IPresenter2.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/core/threads/WindowThread.h"
#include "Vistrel/ui/AppSyncDragDropHelper.h"
#include "Vistrel/ui/Cookies.h"
#include "Vistrel/ui/HtmlDlgZoomHelper.h"
#include "Vistrel/ui/IGui.h"
#include "Vistrel/ui/ViewModelBase.h"

#include "Platform/desktop/WindowMessages.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Lumira {

// The presenter of one page: routes the page's calls by the key's prefix to
// its view models ("this" is the presenter itself, an unknown prefix goes
// whole to "default"), keeps the page's cookies, and calls page functions
// only through jobs on the host window's thread. Page calls run on that
// thread; UpdateData, UpdateValue, Call, SetState and SetValue on any.
class HtmlPresenter : public IPresenter2, public IDataEvent, public ISystemEvent {
public:
    static constexpr std::uint32_t SaveCookiesJobId = 1026;
    // The product's data event of page broadcasts ("this.broadcast").
    static constexpr std::uint32_t BroadcastEventId = static_cast<std::uint32_t>(-2);
    static constexpr std::int32_t MinimumZoom = 20;
    static constexpr std::int32_t MaximumZoom = 400;
    // Posted to the host window so that the zoom follows the monitor there.
    static constexpr UINT ReevaluateDpiMessage = 0x8001;
    // A drag step larger than this is a jump of the cursor, not a drag.
    static constexpr std::int64_t MaximumDragStep = 9999;

    HtmlPresenter() = default;
    ~HtmlPresenter() override;
    HtmlPresenter(const HtmlPresenter&) = delete;
    HtmlPresenter& operator=(const HtmlPresenter&) = delete;

    // The presenter's own keys ("this.dpi", "this.zoom") and commands.
    virtual bool GetValue(std::string_view name, std::string& out);
    virtual bool Zoom(std::string_view name, std::string_view value);
    virtual bool Execute(std::string_view command, std::string_view arguments, std::string& result);
    // The page's host methods. getData's text counts, whatever it answers.
    virtual bool getData(std::string_view key, std::string& out);
    virtual bool setData(std::string_view key, std::string_view value);
    virtual std::string call(std::string_view key, std::string_view argument);
    bool GetCookie(std::string_view name, std::string& value) const;
    void SetCookie(std::string_view name, std::string_view value);
    // Keeps the host and a window thread for it, recreates the view models and
    // listens for preference changes and page broadcasts.
    void Attach(IGui* gui);

    // Page calls from any thread, each a job on the window thread.
    void UpdateData(std::string_view text) { Call("update_Data", text); }
    virtual void Call(std::string_view function, std::string_view argument);
    // Queued updates of the same code replace each other.
    void UpdateValue(std::int32_t code, std::int32_t value, std::string_view text);
    // While restricted only allowed prefixes (and "this") resolve.
    void SetState(bool restricted) { restricted_.store(restricted); }
    void SetValue(bool remove, std::string_view prefix);
    bool RunOnWindowThread(const Delegate& job, std::shared_ptr<IWorkToken>* token) override;

    // Preference changes (the window's top-most state and alpha) and page broadcasts.
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;
    // Display and DPI changes: the zoom is re-evaluated on the window's thread.
    void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) override;
    // Every message of the host window before the host handles it, on its
    // thread: window dragging and DPI changes. True swallows the message.
    bool PreTranslateMessage(const MSG& message);

    // Also listens for display and DPI changes until the presenter ends.
    void SetZoomHelper(std::unique_ptr<HtmlDlgZoomHelper> helper);
    HtmlDlgZoomHelper* GetZoomHelper() const { return zoom_.get(); }
    // This page's own drop target, whatever other pages are open.
    DragDropHelper* GetDragDropHelper() const { return dropHelper_.get(); }
    // The view model that serves `key` with `rest`; null: the presenter itself.
    ViewModelBase* ResolveViewModel(std::string_view key, std::string& prefix, std::string& rest);
    // A registered prefix, as the allow-list lets it resolve now.
    ViewModelBase* FindViewModel(std::string_view prefix) const;
    // A registered prefix, whatever the allow-list holds.
    ViewModelBase* ViewModel(std::string_view name) const;
    void ClearViewModels();
    virtual void CreateViewModels() {}

    IGui* GetGui() const { return gui_; }

protected:
    // No longer the product's active presenter: first in the destructor of
    // the most derived class, so no thread calls a part already gone.
    void StopBeingActive();
    // An earlier registration of the same prefix stays.
    void AddViewModel(std::string name, std::unique_ptr<ViewModelBase> model);
    void AddSecondName(std::string name, std::string target);
    Cookies& PageCookies() { return cookies_; }

private:
    // Execute's commands: each takes the page's argument text and may set
    // the result; its answer is the call's.
    using Command = bool (HtmlPresenter::*)(std::string_view arguments, std::string& result);
    bool ZoomIn(std::string_view, std::string&);
    bool ZoomOut(std::string_view, std::string&);
    bool DragMove(std::string_view, std::string&);
    bool Center(std::string_view, std::string&);
    bool AdjustPosition(std::string_view, std::string&);
    bool TrayCorner(std::string_view, std::string&);
    bool TrayUpdate(std::string_view, std::string&);
    bool SetDropArea(std::string_view area, std::string&);
    bool HookDropHandler(std::string_view window, std::string&);
    bool Accept(std::string_view, std::string&);
    bool OpenLink(std::string_view url, std::string&);
    bool Minimize(std::string_view, std::string&);
    bool Maximize(std::string_view, std::string&);
    bool Restore(std::string_view, std::string&);
    bool Close(std::string_view, std::string&);
    bool Show(std::string_view, std::string&);
    bool Hide(std::string_view, std::string&);
    bool Resize(std::string_view size, std::string&);
    bool SetPosition(std::string_view position, std::string&);
    bool ReadCookie(std::string_view name, std::string& value);
    bool Broadcast(std::string_view text, std::string&);
    bool IsUwp(std::string_view, std::string& result);

    bool PostSystemCommand(WPARAM command);
    bool MoveToTrayCorner();
    void EndDrag();
    void OnBroadcast(std::string_view text);
    void OnPreferenceChanged(std::string_view name);
    WeakLink<IGui> Link() const;

    IGui* gui_ = nullptr;
    // Read by event threads posting to the window.
    std::atomic<HWND> hwnd_{nullptr};
    // Window thread only.
    bool dragging_ = false;
    POINT dragFrom_{};
    // The host's link and window thread, read by callers on any thread. The
    // presenter cuts the link when it ends or attaches another host, so a page
    // call still queued then calls nothing.
    mutable std::mutex pageMutex_;
    std::unique_ptr<WeakLinkOwner<IGui>> guiLink_;
    std::unique_ptr<WindowThread> windowThread_;
    std::unique_ptr<HtmlDlgZoomHelper> zoom_;
    std::unique_ptr<AppSyncDragDropHelper> dropHelper_ = std::make_unique<AppSyncDragDropHelper>();
    mutable std::mutex modelsMutex_;
    std::map<std::string, std::unique_ptr<ViewModelBase>, std::less<>> models_;
    std::map<std::string, std::string, std::less<>> secondNames_;
    std::atomic<bool> restricted_{false};
    mutable std::mutex allowedMutex_;
    std::set<std::string, std::less<>> allowedPrefixes_;
    Cookies cookies_;
    EventListener listener_;
    EventListener systemListener_;
};

// Cuts a broadcast text at every ","; a last empty piece is dropped.
std::vector<std::string> SplitList(std::string_view text);
// Only absolute http and https addresses with a host leave for the shell.
bool IsWebLink(std::string_view url);

} // namespace Lumira
