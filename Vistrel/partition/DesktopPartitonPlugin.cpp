/*
 * Turns window events, setting changes and snap requests into messages for the partition
 * dispatcher, and keeps each screen's layout type and grids. Starting runs from SetReady to
 * StartWork once the dependencies are ready: the layouts are loaded, the window thread creates the
 * hidden main window and starts the dispatcher, and after that DPSync may compete for ownership.
 * From then on OnSystemEvent passes an event other than a command only while the plug-in is ready,
 * enabled and in the owning process. Layout changes go into the shared settings first and then out
 * as events. OnStop gives up ownership before it ends the threads, and subclasses replace the
 * layout sources.
 */
#include "Vistrel/partition/DesktopPartitonPlugin.h"

#include "Vistrel/partition/data/CustomGridsValue.h"
#include "Vistrel/partition/data/DisplayKeys.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/DPSync.h"
#include "Vistrel/partition/layout/BuiltInLayouts.h"
#include "Vistrel/partition/layout/LayoutTypes.h"
#include "Vistrel/partition/layout/PartitionCell.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/WindowChecks.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/DPSCToolBar.h"
#include "Vistrel/partition/windows/PartitionWindow.h"
#include "Vistrel/partition/WindowsMgr.h"

#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/events/SystemEventId.h"
#include "Vistrel/core/events/WinEventsHookArgs.h"
#include "Vistrel/core/events/WmNotificationArgs.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/ILumiraService.h"
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/threads/IWorkToken.h"
#include "Vistrel/core/threads/LumiraUiThread.h"

#include "Platform/core/Clock.h"
#include "Platform/core/WholeNumber.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"

#include <utility>

#include <array>
#include <mutex>
#include <string_view>

namespace Lumira {

namespace {

// Non-zero display arguments below this are taken as screen numbers already, those from here up as
// display ids to be looked up.
constexpr std::uint32_t FirstDisplayId = 0x10000;

// Windows that are never tracked: the desktop, the subsystem's own windows and buttons.
constexpr std::array<std::string_view, 5> UnsnappableClasses{"Progman", "WorkerW", "DP_MenuBarClass",
                                                            "Lumira_SendTo_Panel_Class", "Button"};

// The system shell's package: its windows (start menu, search, notification
// centre) are the shell's own, never another application's to snap.
constexpr std::u16string_view ShellPackage = u"MicrosoftWindows.Client.CBS_cw5n1h2txyewy";

std::uint64_t HandleBits(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }


} // namespace

DesktopPartitonPlugin::DesktopPartitonPlugin(IProduct* owner)
    : PlugInBase(owner, Id), storage_(dynamic_cast<IStorage*>(owner))
{
    // The displays plug-in is not known yet; LookUpPlugins binds again once it is.
    settings_.Bind(storage_, nullptr);
    jobThread_ = std::make_unique<LumiraUiThread>();
    jobThread_->Start();
    // Win32 lets only the creating thread destroy a window, so this thread both makes and destroys
    // the main window.
    windowThread_ = std::make_unique<LumiraUiThread>();
    windowThread_->Start();
}

DesktopPartitonPlugin::~DesktopPartitonPlugin() { StopBeforeDestruction(); }

// May run twice, as it does for DPPlugin_Vistrel: from the derived destructor and again from the
// base one. Events are cut off first so that no new handler begins during the teardown; the flag
// keeps OnStop from being entered again.
void DesktopPartitonPlugin::StopBeforeDestruction()
{
    listener_.UnlistenAll();
    StopTracking();
    if (!stopped_.load()) {
        OnStop();
    }
}

bool DesktopPartitonPlugin::GetName(std::string& name) const
{
    name = "DesktopPartitonPlugin";
    return true;
}

void DesktopPartitonPlugin::LookUpPlugins()
{
    auto* displaysPlugin = dynamic_cast<IPlugin*>(displays_);
    // A pointer is kept only while its plug-in is Ready. The cast of a null pointer gives null, so
    // the first call and a plug-in that has left Ready both lead to a fresh lookup.
    if (!displays_ || !displaysPlugin || displaysPlugin->GetState() != Ready) {
        displays_ = PluginAs<IDisplay>(GetOwner(), PluginIds::Displays);
    }
    auto* servicePlugin = dynamic_cast<IPlugin*>(service_);
    if (!service_ || !servicePlugin || servicePlugin->GetState() != Ready) {
        service_ = PluginAs<ILumiraService>(GetOwner(), PluginIds::DisplayService);
    }
    settings_.Bind(storage_, displays_);
}

std::int32_t DesktopPartitonPlugin::SetReady()
{
    const std::int32_t previous = GetState();
    stopped_.store(false);
    ChangeState(Starting);
    LookUpPlugins();
    // Made before StartWork can run, because that starts the owner thread on this object.
    DPSync::CreateIfNone(GetOwner(), storage_, this);
    SetDependencies({PluginIds::Displays, PluginIds::DisplayService});
    if (CheckDependenciesReady()) {
        StartWork();
    }
    if (IProduct* owner = GetOwner()) {
        for (std::uint32_t id : {SystemEventId::MoveSizeStart, SystemEventId::MoveSizeEnd,
                                 SystemEventId::LocationChanged, SystemEventId::SettingChange, SystemEventId::Command}) {
            listener_.ListenTyped(owner, id, static_cast<ISystemEvent*>(this));
        }
        listener_.ListenTyped(owner, PluginIds::Displays, static_cast<IDataEvent*>(this));
    }
    return previous;
}

void DesktopPartitonPlugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    if (pluginId != PluginIds::DisplayService) {
        return;
    }
    SetDependencyState(pluginId, state);
    // The Ready test keeps a service that reports again from starting the work a second time.
    if (GetState() != Ready && CheckDependenciesReady()) {
        StartWork();
    }
}

void DesktopPartitonPlugin::StartWork()
{
    bool stored = enabled_.load();
    // The stored switch wins over the one in memory. The exchange swaps it in and yields the old
    // value; no on/off event is raised for this.
    if (settings_.GetEnabled(stored) && enabled_.exchange(stored) != stored) {
        settings_.SetEnabled(stored);
    }
    // Loaded before the window side exists, so the dispatcher's layout hook already finds the
    // screens' types.
    LoadDisplayLayouts();

    std::shared_ptr<IWorkToken> token;
    auto job = std::make_shared<MemberFuncJob<DesktopPartitonPlugin>>(link_.Link(),
                                                                      &DesktopPartitonPlugin::CreateMainWindow);
    IExecute* executor = GetExecutor();
    // No window thread (the plug-in was stopped): the window is not made elsewhere.
    if (!windowThread_ || executor == nullptr ||
        !executor->ExecuteOn(windowThread_.get(), Delegate(job), &token, PostKind::InlineOrPriority) || !token) {
        // Without a token there is nothing to wait for; the window may still come.
        DebugPrintW("[DesktopPartitonPlugin::StartWork] no work token for the main window job\n");
    } else {
        // The wait is bounded: after MainWindowWaitMs the plug-in goes on to Ready with the window
        // possibly still missing, so OnSystemEvent has to check the handle.
        token->Wait(MainWindowWaitMs);
    }

    ChangeState(Ready);
    // Ownership is sought only after Ready, since until then OnSystemEvent would drop the events
    // this process had taken on.
    if (DPSync* sync = DPSync::Get(); sync && !sync->IsOwnerThreadRunning()) {
        sync->StartOwnerThread();
    }
}

// Runs on the window thread. Class registration has to precede CreateWindowEx; when the window
// cannot be made, this returns before the dispatcher is started.
void DesktopPartitonPlugin::CreateMainWindow()
{
    RegisterPartitionWindowClass(nullptr, storage_);
    HWND window = Platform::CreateWindowEx(0, DPMainWindow::ClassName, DPMainWindow::WindowName,
                                           WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        DebugPrintW("[DesktopPartitonPlugin::CreateMainWindow] the main window was not created\n");
        return;
    }
    Platform::SetWindowLongPtr(window, GWL_EXSTYLE, Platform::GetWindowLongPtr(window, GWL_EXSTYLE) | WS_EX_TOPMOST);
    Platform::ShowWindow(window, SW_HIDE);
    mainWindow_.store(window);
    DPMainWindow::Set(window);
    // The hooks are the dispatcher's way back into this plug-in. They hold a bare this, so
    // DestroyWindowSide must stop the dispatcher before the object goes.
    DPMsgDispatcher::Hooks hooks;
    hooks.layoutTypeOf = [this](std::uint32_t display) { return GetLayoutType(display); };
    hooks.snapped = [this](HWND snapped) {
        if (IProduct* owner = GetOwner()) {
            const DPSnapEventArgs event(snapped);
            owner->RaiseData(Id, &event);
        }
    };
    // The service pointer is copied as it is now; the other hooks read the members at the time of
    // the call.
    hooks.serviceKeyState = [service = service_](int virtualKey, std::int16_t& state) {
        return service != nullptr && service->GetAsyncKeyState(virtualKey, state);
    };
    hooks.makeTracker = [this]() -> std::shared_ptr<IWindowTracker> {
        // The snap toolbar is made anew with each tracker.
        (void)DPSCToolBar::CreateToolbar(this, storage_);
        return std::make_shared<WindowsMgr>(displays_, this, service_);
    };
    dispatcher_.Start(std::move(hooks));
    // Checked last, once all is published: a stop that began before this
    // check may give up waiting for this job and drop the job that destroys
    // the window side, so it is destroyed here; a stop after it posts that
    // job behind this one's end.
    if (stopped_.load()) {
        DestroyWindowSide();
    }
}

// Can run twice, from CreateMainWindow and from the stop's job: the exchange hands the window to
// the first run only. The dispatcher stops before the window it was started with is destroyed.
void DesktopPartitonPlugin::DestroyWindowSide()
{
    dispatcher_.Stop();
    HWND window = mainWindow_.exchange(nullptr);
    if (window != nullptr) {
        if (DPMainWindow::Get() == window) {
            DPMainWindow::Set(nullptr);
        }
        Platform::DestroyWindow(window);
    }
}

void DesktopPartitonPlugin::OnStop()
{
    // Only the first caller gets past the exchange. CreateMainWindow reads the same flag, so it
    // must be set before anything is torn down.
    if (stopped_.exchange(true)) {
        return;
    }
    // Ownership goes first, so another process can take over the events while this one is still
    // stopping.
    DPSync::Destroy();
    if (jobThread_) {
        jobThread_->Stop(ThreadStopWaitMs);
        jobThread_.reset();
    }
    if (windowThread_) {
        // The window has to be destroyed on its own thread, so the job is handed to that thread
        // and awaited before the thread is stopped. The wait is bounded, so a stuck window thread
        // does not hold the stop for ever at this point.
        std::shared_ptr<IWorkToken> token;
        auto job = std::make_shared<MemberFuncJob<DesktopPartitonPlugin>>(link_.Link(),
                                                                          &DesktopPartitonPlugin::DestroyWindowSide);
        IExecute* executor = GetExecutor();
        if (executor != nullptr && executor->ExecuteOn(windowThread_.get(), Delegate(job), &token, PostKind::InlineOrPriority) && token) {
            token->Wait(MainWindowWaitMs);
        }
        windowThread_->Stop(ThreadStopWaitMs);
        windowThread_.reset();
    }
    link_.Cut();
    // The model points at this plug-in and the displays plug-in.
    DPCustomGrid::Release();
}

// Feeding a screen number back in gives the same number: 3 stays 3, so callers may convert twice.
// 0x10002 and 0 go to the displays plug-in, and without one the answer is screen 1.
std::uint32_t DesktopPartitonPlugin::ScreenOf(std::uint32_t display)
{
    if (display != 0 && display < FirstDisplayId) {
        return display;
    }
    return displays_ != nullptr ? displays_->GetScreenNumber(display) : 1;
}

void DesktopPartitonPlugin::Post(std::uint32_t message, std::uint64_t param1, std::uint64_t param2,
                                 std::uint64_t extra)
{
    PartitionMessageQueue::Post({message, param1, param2, extra});
}

// Events.

void DesktopPartitonPlugin::OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args)
{
    if (GetState() != Ready) {
        return;
    }
    // Commands come before the enabled and owner tests, so they reach the main window even in a
    // process that owns nothing or is switched off.
    if (eventId == SystemEventId::Command) {
        const auto* command = dynamic_cast<const WmNotificationArgs*>(args);
        HWND window = mainWindow_.load();
        if (command != nullptr && window != nullptr) {
            static_cast<void>(Platform::PostMessage(window, WM_COMMAND, command->wParam, command->lParam));
        }
        return;
    }
    if (!IsEnabled()) {
        return;
    }
    if (!DPSync::IsOwner()) {
        // An owner thread that is not running is asked to start here. The flag is read again in
        // case ownership arrived meanwhile; otherwise this event is dropped and later ones are
        // tested afresh.
        if (DPSync* sync = DPSync::Get(); sync && !sync->IsOwnerThreadRunning()) {
            sync->StartOwnerThread();
        }
        if (!DPSync::IsOwner()) {
            return;
        }
    }
    DispatchSystemEvent(eventId, args);
}

void DesktopPartitonPlugin::DispatchSystemEvent(std::uint32_t eventId, const SystemEventArgs* args)
{
    std::uint32_t message = 0;
    switch (eventId) {
    case SystemEventId::LocationChanged: message = DP_MSG_WINDOW_MOVED; break;
    case SystemEventId::MoveSizeStart: message = DP_MSG_MOVE_SIZE_START; break;
    case SystemEventId::MoveSizeEnd: message = DP_MSG_MOVE_SIZE_END; break;
    case SystemEventId::SettingChange: {
        // A setting change concerns no window, so it is posted here instead of going through the
        // window check below; arguments of another type give zeros.
        const auto* notification = dynamic_cast<const WmNotificationArgs*>(args);
        Post(DP_MSG_DISPLAYS_CHANGED, notification ? notification->wParam : 0,
             notification ? static_cast<std::uint64_t>(notification->lParam) : 0);
        return;
    }
    default: return;
    }
    const auto* hook = dynamic_cast<const WinEventsHookArgs*>(args);
    if (hook != nullptr && hook->window != nullptr) {
        Post(message, HandleBits(hook->window), 0, HandleBits(hook->window));
    }
}

void DesktopPartitonPlugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId != PluginIds::Displays || args == nullptr) {
        return;
    }
    if (args->name == "SettingChanged") {
        Post(DP_MSG_DISPLAYS_CHANGED, 0, 0);
    } else if (args->name == "ConfigChanged") {
        // Order matters: the old values are dropped, the layouts read afresh, and only then do the
        // message and the delayed notice go out, so that their receivers see the new grids.
        settings_.ClearAll();
        LoadDisplayLayouts();
        Post(DP_MSG_DISPLAYS_CHANGED, 0, 0);
        ScreenChanged();
    }
}

void DesktopPartitonPlugin::ScreenChanged()
{
    IExecute* executor = GetExecutor();
    IProduct* owner = GetOwner();
    if (executor == nullptr || owner == nullptr) {
        return;
    }
    // The job sleeps, so it runs asynchronously rather than hold up the event's sender. It
    // captures the product and not this plug-in, which may be stopped before the delay ends; the
    // product must outlive it.
    auto job = std::make_shared<ActionJob>([owner](ActionJob&, JobResult&, IWorkToken*) {
        Platform::GetClock().SleepFor(Platform::Milliseconds(ScreenChangedDelayMs));
        const DataEventArgs changed("dp.screen_changed");
        owner->RaiseData(Id, &changed);
    });
    executor->ExecuteAsync(Delegate(job), nullptr, PostKind::Normal);
}

void DesktopPartitonPlugin::FirePartitionChanged(std::uint32_t display, std::int32_t layoutType)
{
    if (IProduct* owner = GetOwner()) {
        const PartitionChangedEventArgs changed(static_cast<std::int32_t>(display), layoutType);
        owner->RaiseData(Id, &changed);
    }
    OnPartitionUpdated();
}

// The event carries no state: listeners ask IsEnabled, and SetEnabled has updated the flag by
// then.
void DesktopPartitonPlugin::FireOnOff(bool)
{
    if (IProduct* owner = GetOwner()) {
        const DataEventArgs onOff("dp_on_off");
        owner->RaiseData(Id, &onOff);
    }
    OnPartitionUpdated();
}

// Layouts.

std::int32_t DesktopPartitonPlugin::GetLayoutType(std::uint32_t display)
{
    return settings_.GetLayoutType(ScreenOf(display));
}

std::int32_t DesktopPartitonPlugin::SetLayoutType(std::uint32_t display, std::int32_t layoutType)
{
    const std::uint32_t screen = ScreenOf(display);
    // Picking a template posts the layout message even when StoreLayoutType reports false, so
    // choosing the same template again still asks for it to be applied. Other types post only when
    // the store succeeds.
    if (StoreLayoutType(screen, layoutType) || IsTemplateLayout(layoutType)) {
        Post(DP_MSG_APPLY_LAYOUT, screen, static_cast<std::uint64_t>(static_cast<std::int64_t>(layoutType)));
    }
    return layoutType;
}

bool DesktopPartitonPlugin::StoreLayoutType(std::uint32_t display, std::int32_t layoutType)
{
    const std::uint32_t screen = ScreenOf(display);
    if (!settings_.StoreLayoutType(screen, layoutType)) {
        return false;
    }
    FirePartitionChanged(screen, layoutType);
    return true;
}

bool DesktopPartitonPlugin::GetLayoutRects(std::uint32_t display, DPRects& rects)
{
    const std::int32_t type = GetLayoutType(display);
    if (type == LayoutTypes::DefaultGrid) {
        // The list goes in as the caller left it, and an override may read it: DPPlugin_Vistrel
        // takes a single rectangle as a layout request.
        return GetDefaultGrid(display, rects);
    }
    if (IsTemplateLayout(type)) {
        return GetTemplateRects(display, rects, TemplateIndexOf(type));
    }
    return GetBuiltInLayoutRects(type, rects);
}

bool DesktopPartitonPlugin::GetTemplateRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex)
{
    const std::uint32_t screen = ScreenOf(display);
    if (settings_.GetCustomGrid(screen, rects, templateIndex)) {
        return true;
    }
    const std::int32_t type = settings_.GetLayoutType(screen);
    // With no grid in the slot, a template screen falls back to one full-size cell and any other
    // to its built-in rectangles; the method returns true in every case.
    if (IsTemplateLayout(type)) {
        rects = {{0, 0, 1, 1}};
    } else {
        static_cast<void>(GetBuiltInLayoutRects(type, rects));
    }
    return true;
}

bool DesktopPartitonPlugin::GetTemplateRectsDefault(std::uint32_t display, DPRects& rects)
{
    return GetTemplateRects(display, rects, 0);
}

bool DesktopPartitonPlugin::SetTemplateRects(std::uint32_t display, const DPRects& rects, std::int32_t templateIndex)
{
    // Slot 0 is the one the Default variants use; an index outside the slots is refused with
    // nothing changed.
    if (templateIndex < 0 || templateIndex >= DPSettings::SlotCount) {
        return false;
    }
    const std::uint32_t screen = ScreenOf(display);
    settings_.SetCustomGrid(templateIndex, screen, rects);
    if (settings_.AutoSave()) {
        static_cast<void>(settings_.SaveFile(screen));
    }
    OnPartitionUpdated();
    return true;
}

bool DesktopPartitonPlugin::SetTemplateRectsDefault(std::uint32_t display, const DPRects& rects)
{
    return SetTemplateRects(display, rects, 0);
}

bool DesktopPartitonPlugin::GetDefaultGrid(std::uint32_t, DPRects& rects)
{
    rects = {{0, 0, 1, 1}};
    return true;
}

bool DesktopPartitonPlugin::GetBuiltInLayoutRects(std::int32_t layoutType, DPRects& rects)
{
    return BuiltInLayouts::GetBaseLayoutRects(layoutType, rects);
}

void DesktopPartitonPlugin::ClearDisplayGrids(std::uint32_t display)
{
    const std::uint32_t screen = ScreenOf(display);
    settings_.RemoveScreen(screen);
    // Saved whatever auto-save says, so the removal reaches the file at once.
    static_cast<void>(settings_.SaveFile(screen));
}

std::int32_t DesktopPartitonPlugin::ReadStoredLayoutType(std::uint32_t screen)
{
    std::string text;
    if (storage_ != nullptr &&
        storage_->GetString(IStorage::UserHive, "dp_partition", text, GetDisplayStorageKey(displays_, screen)) &&
        !text.empty()) {
        // The C library's reading: a text without digits is 0, digits past the range its nearest limit.
        const std::int32_t type = Platform::ReadLeadingWholeNumber(text).value;
        // A stored None counts as no choice and yields the default type, as do a missing storage
        // and an empty text.
        if (type != LayoutTypes::None) {
            return type;
        }
    }
    return defaultLayoutType_;
}

void DesktopPartitonPlugin::LoadDisplayLayouts()
{
    std::vector<DisplayInfo> screens;
    if (displays_ == nullptr || !displays_->GetScreens(screens)) {
        return;
    }
    for (const DisplayInfo& record : screens) {
        const std::uint32_t screen = displays_->GetScreenNumber(record.displayId);
        const std::int32_t type = ReadStoredLayoutType(screen);
        DPRects grid;
        // Only slot 0 is filled here; without a stored grid it becomes one cell over the whole
        // area.
        if (!GetStoredGridRectsDefault(screen, grid)) {
            grid = {{0, 0, 1, 1}};
        }
        settings_.SetCustomGrid(0, screen, grid);
        if (settings_.AutoSave()) {
            static_cast<void>(settings_.SaveFile(screen));
        }
        StoreLayoutType(screen, type);
    }
}

bool DesktopPartitonPlugin::GetStoredGridRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex)
{
    rects.clear();
    const std::uint32_t screen = ScreenOf(display);
    // A grid that loads but is empty counts as missing, and the registry value is tried next.
    if (settings_.LoadCustomGrid(screen, rects, templateIndex) && !rects.empty()) {
        return true;
    }
    return ReadRegistryGrid(screen, rects);
}

bool DesktopPartitonPlugin::GetStoredGridRectsDefault(std::uint32_t display, DPRects& rects)
{
    return GetStoredGridRects(display, rects, 0);
}

bool DesktopPartitonPlugin::ReadRegistryGrid(std::uint32_t screen, DPRects& rects)
{
    std::array<BYTE, CustomGridsBufferBytes> buffer{};
    DWORD size = 0;
    if (!ReadCustomGrids(storage_, displays_, screen, buffer, size)) {
        return false;
    }
    // Capping the reported size at the buffer's keeps the span inside the array when the size is
    // larger.
    const std::size_t read = size < buffer.size() ? size : buffer.size();
    return ReadCustomGridsValue(std::span<const BYTE>(buffer.data(), read), rects);
}

// Grids and switching.

void DesktopPartitonPlugin::IdentifyGrids() { Post(DP_MSG_HIDE_GRIDS, 0, 1); }

// The template index is ignored here; DPPlugin_Vistrel notes it before handing the call on.
void DesktopPartitonPlugin::ShowGrids(std::uint32_t display, std::int32_t)
{
    // 0 opens the grids on every display.
    Post(DP_MSG_SHOW_GRIDS, display == 0 ? 0 : ScreenOf(display), 1);
}

void DesktopPartitonPlugin::ShowGridsDefault(std::uint32_t display) { ShowGrids(display, 0); }

// There is one switch for all displays, addressed as display 0; any other number reads as disabled
// and is refused by SetEnabledOn.
bool DesktopPartitonPlugin::IsEnabledOn(std::uint32_t display) { return display == 0 && IsEnabled(); }

bool DesktopPartitonPlugin::SetEnabledOn(std::uint32_t display, bool enabled)
{
    if (display != 0) {
        return false;
    }
    SetEnabled(enabled);
    return true;
}

bool DesktopPartitonPlugin::IsEnabled() { return enabled_.load(); }

void DesktopPartitonPlugin::SetEnabled(bool enabled)
{
    // Setting the same value again writes and announces nothing. The flag changes before the
    // event, so listeners read the new state.
    if (enabled_.exchange(enabled) == enabled) {
        return;
    }
    settings_.SetEnabled(enabled);
    FireOnOff(enabled);
}

std::uint32_t DesktopPartitonPlugin::GetFeatureFlagsFor(std::uint32_t) { return GetFeatureFlags(); }

std::uint32_t DesktopPartitonPlugin::GetFeatureFlags() { return PartitionFeature::BasePlugin; }

// Snapping.

void DesktopPartitonPlugin::SnapWindowAt(std::uint32_t display, std::uint32_t cell, std::uint32_t span, HWND window,
                                         std::uint32_t delayMs)
{
    if (GetState() != Ready) {
        return;
    }
    const std::uint32_t screen = ScreenOf(display);
    // The delay is posted ahead of the snap message it belongs to, even when it is 0.
    Post(DP_MSG_DELAY, delayMs, 0);
    // With the whole-area layout the requested cell is dropped and 0 is packed in its place.
    if (GetLayoutType(screen) == LayoutTypes::WholeArea) {
        Post(DP_MSG_SNAP_WINDOW_FULL, HandleBits(window), PackCell(span, screen, 0));
    } else {
        Post(DP_MSG_SNAP_WINDOW, HandleBits(window), PackCell(span, screen, cell));
    }
}

void DesktopPartitonPlugin::SnapWindowToCell(std::uint32_t display, std::uint32_t cell, std::uint32_t span,
                                             HWND window, std::uint32_t delayMs)
{
    if (GetState() != Ready) {
        return;
    }
    const std::uint32_t screen = ScreenOf(display);
    Post(DP_MSG_DELAY, delayMs, 0);
    // Unlike SnapWindowAt, this sends the full-snap message for every layout and keeps the cell
    // number.
    Post(DP_MSG_SNAP_WINDOW_FULL, HandleBits(window), PackCell(span, screen, cell));
}

bool DesktopPartitonPlugin::RunOnJobThread(const Delegate& job, std::shared_ptr<IWorkToken>* token,
                                           PostKind kind)
{
    IExecute* executor = GetExecutor();
    // False after a stop, which has reset the thread, or without an executor; the token is then
    // left as it was.
    return jobThread_ && executor && executor->ExecuteOn(jobThread_.get(), job, token, kind);
}

bool DesktopPartitonPlugin::RunOnWindowThread(const Delegate& job, std::shared_ptr<IWorkToken>* token,
                                              PostKind kind)
{
    IExecute* executor = GetExecutor();
    return windowThread_ && executor && executor->ExecuteOn(windowThread_.get(), job, token, kind);
}

// Templates and windows.

bool DesktopPartitonPlugin::GetTemplateLayoutTypes(std::vector<std::int32_t>&) { return false; }

std::int32_t DesktopPartitonPlugin::TemplateIndexOf(std::int32_t layoutType)
{
    return LayoutTypes::TemplateIndexOf(layoutType);
}

std::int32_t DesktopPartitonPlugin::GetCurrentTemplateType() { return LayoutTypes::CustomGrid; }

bool DesktopPartitonPlugin::IsTemplateLayout(std::int32_t layoutType)
{
    return LayoutTypes::IsTemplateLayout(layoutType);
}

bool DesktopPartitonPlugin::IsSnappableWindow(HWND window)
{
    std::string name = Platform::GetClassName(window);
    if (name.size() > 199) {
        name.resize(199);
    }
    for (std::string_view unsnappable : UnsnappableClasses) {
        // The whole name must match: "Button" is refused, while a longer class name that begins
        // with it goes on to the package test.
        if (name == unsnappable) {
            return false;
        }
    }
    // A window whose process cannot be inspected reads an empty image and counts as snappable.
    return WindowChecks::GetWindowProcessImage(window).find(ShellPackage) == std::u16string::npos;
}

} // namespace Lumira
