#include "Vistrel/core/product/ProductBase.h"

#include "Vistrel/core/jobs/ActionJob_T.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/core/events/SystemEventId.h"

#include "Platform/desktop/HotKeys.h"
#include "Platform/desktop/Window.h"

#include <system_error>
#include <thread>
#include <utility>

namespace Lumira {

ProductBase::ProductBase(IApp* app) : app_(app) {}

ProductBase::~ProductBase()
{
    // After a completed Stop both pointers come back empty and this does nothing more than clear
    // the executor.
    TakenThreads threads = TakeAndStopThreads();
    threads.windowThread.reset();
    ClearExecutor(this);
}

ProductBase::TakenThreads ProductBase::TakeAndStopThreads()
{
    TakenThreads threads;
    {
        // The lock covers the moves and not the wait below: a job still draining on the worker may
        // call a getter that needs this mutex. Once the members are empty, ExecuteAsync refuses
        // new jobs.
        std::lock_guard lock(partsMutex_);
        threads.worker = std::move(worker_);
        threads.windowThread = std::move(mainWindowThread_);
    }
    if (threads.worker) {
        threads.worker->Stop(LumiraThread::StopWaitMs);
    }
    return threads;
}

std::shared_ptr<ServiceLocator> ProductBase::GetServiceLocator() const
{
    std::lock_guard lock(partsMutex_);
    return locator_;
}

std::shared_ptr<EventAggregator> ProductBase::GetAggregator() const
{
    std::lock_guard lock(partsMutex_);
    return aggregator_;
}

std::shared_ptr<LumiraThread> ProductBase::GetWorkerThread() const
{
    std::lock_guard lock(partsMutex_);
    return worker_;
}

std::shared_ptr<WindowThread> ProductBase::GetMainWindowThread() const
{
    std::lock_guard lock(partsMutex_);
    return mainWindowThread_;
}

HWND ProductBase::GetMainWindow() const
{
    HWND window = nullptr;
    if (app_ == nullptr || !app_->GetHandle(IApp::MainWindowHandle, window)) {
        return nullptr;
    }
    return window;
}

bool ProductBase::IsStopping() const
{
    // The state is read once, so both comparisons judge the same value even if Stop changes it in
    // between.
    const std::int32_t state = runState_.load();
    return state == Stopping || state == Stopped;
}

IPlugin* ProductBase::FindPlugin(PluginID id)
{
    auto locator = GetServiceLocator();
    return locator ? locator->Find(id) : nullptr;
}

std::string ProductBase::GetName(std::int32_t) { return {}; }

void ProductBase::OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args)
{
    auto aggregator = GetAggregator();
    if (IsStopping() || !aggregator) {
        return;
    }
    // Timer events go to the timer map and not to the listeners. A null argument or one of another
    // type fails the cast, and the event is dropped.
    if (eventId == SystemEventId::Timer) {
        if (const auto* message = dynamic_cast<const WmNotificationArgs*>(args)) {
            OnTimer(*message);
        }
        return;
    }
    aggregator->FireSystemEvent(eventId, args);
}

void ProductBase::RaiseData(std::uint32_t sourceId, const DataEventArgs* args)
{
    auto aggregator = GetAggregator();
    if (!IsStopping() && aggregator) {
        aggregator->FireDataEvent(sourceId, args);
    }
}

void ProductBase::RaiseData2(std::uint32_t sourceId, const DataEventArgs* args)
{
    auto aggregator = GetAggregator();
    if (!IsStopping() && aggregator) {
        aggregator->FireDataEvent2(sourceId, args);
    }
}

// Has no check for stopping, unlike the data events: Stop keeps the plug-in listeners until the
// plug-ins have shut down, so their last state changes are still delivered.
void ProductBase::RaisePluginEvent(std::uint32_t pluginId, std::int32_t state)
{
    if (auto aggregator = GetAggregator()) {
        aggregator->FirePluginEvent(pluginId, state);
    }
}

// An object that is no IPresenter2, or null, leaves the product without an active presenter. The
// new link is built before the lock is taken, which keeps the locked part to a swap of pointers.
void ProductBase::SetActivePresenter(Object* object)
{
    auto* presenter = dynamic_cast<IPresenter2*>(object);
    std::unique_ptr<WeakLinkOwner<IPresenter2>> next;
    if (presenter != nullptr) {
        next = std::make_unique<WeakLinkOwner<IPresenter2>>(presenter);
    }
    // Declared before the lock: the previous presenter's link is cut once it is released.
    std::unique_ptr<WeakLinkOwner<IPresenter2>> previous;
    std::lock_guard lock(presenterMutex_);
    previous = std::exchange(presenter_, std::move(next));
    presenterTarget_ = presenter;
}

void ProductBase::ClearActivePresenter(Object* object)
{
    auto* presenter = dynamic_cast<IPresenter2*>(object);
    // Declared before the lock, as above.
    std::unique_ptr<WeakLinkOwner<IPresenter2>> previous;
    std::lock_guard lock(presenterMutex_);
    // A late call from a presenter that has already been replaced changes nothing, because it no
    // longer matches the target.
    if (presenter != nullptr && presenter == presenterTarget_) {
        previous = std::move(presenter_);
        presenterTarget_ = nullptr;
    }
}

WeakLink<IPresenter2> ProductBase::PresenterLink()
{
    std::lock_guard lock(presenterMutex_);
    return presenter_ != nullptr ? presenter_->Link() : WeakLink<IPresenter2>();
}

bool ProductBase::RegisterHotKey(std::int32_t id, UINT modifiers, UINT virtualKey)
{
    HWND window = GetMainWindow();
    // An id registered earlier is released first, so registering it again replaces the old key
    // combination. If the new registration then fails, the id is in neither Windows nor the list.
    if (hotKeys_.Remove(id)) {
        Platform::UnregisterHotKey(window, id);
    }
    if (!Platform::RegisterHotKey(window, id, modifiers, virtualKey)) {
        return false;
    }
    hotKeys_.Add(id);
    return true;
}

bool ProductBase::UnregisterHotKey(std::int32_t id)
{
    if (!Platform::UnregisterHotKey(GetMainWindow(), id)) {
        return false;
    }
    // Reached only after Windows has let the key go; an id that failed above stays listed, and
    // Stop tries it again.
    hotKeys_.Remove(id);
    return true;
}

// The text is already formatted by the caller and shown nowhere.
void ProductBase::FormatText(std::string_view) {}

void ProductBase::AddListener(EventType type, std::uint32_t id, IEvent* listener)
{
    auto aggregator = GetAggregator();
    if (IsStopping() || listener == nullptr || !aggregator) {
        return;
    }
    aggregator->AddListener(type, id, listener);
}

// Works in every run state, so a listener can still detach itself while the product is stopping.
void ProductBase::RemoveListener(EventType type, std::uint32_t id, IEvent* listener)
{
    if (auto aggregator = GetAggregator()) {
        aggregator->RemoveListener(type, id, listener);
    }
}

void ProductBase::PostCookieJob(bool save)
{
    auto job = std::make_shared<ActionJob_T<bool>>([link = cookieLink_.Link(), save](ActionJob_T<bool>&) {
        const auto product = link.Hold();
        if (!product) {
            return false;
        }
        return save ? product->SaveCookies() : product->LoadCookies();
    });
    ExecuteAsync(Delegate(job), nullptr, PostKind::InlineOrPriority);
}

void ProductBase::Start()
{
    // The flag is not reset by Stop, so a product starts once: a second call, even after Stop,
    // returns here.
    if (started_.exchange(true)) {
        return;
    }
    runState_.store(Starting);
    SetExecutor(this);
    auto locator = std::make_shared<ServiceLocator>(app_, this);
    {
        std::lock_guard lock(partsMutex_);
        locator_ = locator;
        aggregator_ = std::make_shared<EventAggregator>();
    }
    // The base builds no factory, in which case nothing is registered under the displays id.
    if (auto factory = CreateDisplaysManagerFactory()) {
        locator->Register(PluginIds::Displays, std::move(factory));
    }
    if (!GetWorkerThread()) {
        auto worker = std::make_shared<LumiraThread>();
        worker->Start();
        // The worker is published after it has started, so GetWorkerThread does not hand out one
        // that is not yet running.
        std::lock_guard lock(partsMutex_);
        worker_ = std::move(worker);
    }
    if (!GetMainWindowThread()) {
        HWND window = GetMainWindow();
        // Without a live main window the product runs on with no window thread, and
        // GetMainWindowThread answers null.
        if (window != nullptr && Platform::IsWindow(window)) {
            std::shared_ptr<WindowThread> windowThread = WindowThread::Create(window);
            std::lock_guard lock(partsMutex_);
            mainWindowThread_ = std::move(windowThread);
        }
    }
    // Must follow the creation of the worker, which is where the job is posted.
    PostCookieJob(false);
    runState_.store(Running);
}

void ProductBase::Stop()
{
    runState_.store(Stopping);
    PostCookieJob(true);
    auto aggregator = GetAggregator();
    if (aggregator) {
        aggregator->Clear(EventType::Data);
        aggregator->Clear(EventType::System);
    }
    if (auto locator = GetServiceLocator()) {
        locator->ShutdownAll();
    }
    if (aggregator) {
        aggregator->Clear(EventType::Plugin);
    }
    HWND window = GetMainWindow();
    if (window != nullptr && Platform::IsWindow(window)) {
        for (std::int32_t id : hotKeys_.TakeAll()) {
            Platform::UnregisterHotKey(window, id);
        }
    }
    // The cookie job, queued before the stop marker, runs first.
    TakenThreads threads = TakeAndStopThreads();
    threads.worker.reset();
    threads.windowThread.reset();
    // A cookie job still running on a worker the stop gave up on ends before
    // the product may go; one not begun yet does nothing.
    cookieLink_.Cut();
    runState_.store(Stopped);
}

bool ProductBase::ExecuteOnUi(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind)
{
    // Hold keeps the presenter for the length of this call, outside the presenter lock, so an
    // inline job may set or clear the active presenter.
    if (const auto presenter = PresenterLink().Hold()) {
        return presenter->RunOnWindowThread(job, token);
    }
    if (auto windowThread = GetMainWindowThread()) {
        windowThread->Post(kind, job, token);
    }
    return false;
}

bool ProductBase::ExecuteAsync(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind)
{
    auto worker = GetWorkerThread();
    if (!worker) {
        return false;
    }
    worker->Post(kind, job, token);
    return true;
}

bool ProductBase::ExecuteOn(ILumiraThread* thread, const Delegate& job, std::shared_ptr<IWorkToken>* token,
                            PostKind kind)
{
    // No thread given means the product's own worker.
    if (thread == nullptr) {
        return ExecuteAsync(job, token, kind);
    }
    thread->Post(kind, job, token);
    return true;
}

bool ProductBase::RunOnNewThread(const Delegate& job)
{
    try {
        // The job is copied into the new thread, which is detached: true means it was started, not
        // that it finished, and Stop does not wait for it. A thread the system cannot create
        // raises system_error and answers false.
        std::thread([job] { job.Invoke(nullptr); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool ProductBase::SetTimer(UINT_PTR timerId, std::uint32_t intervalMs, bool repeat, std::shared_ptr<ILumiraJob> job,
                           TimerToken* token)
{
    return timers_.SetTimer(GetMainWindow(), timerId, intervalMs, repeat, std::move(job), token);
}

void ProductBase::OnTimer(const WmNotificationArgs& args) { timers_.OnTimer(static_cast<UINT_PTR>(args.wParam)); }

bool ProductBase::InvokeOnPresenter(Object* object, const std::function<void(IPresenter2&)>& function)
{
    const auto presenter = PresenterLink().Hold();
    // The function runs only for the presenter that is active now; a null object, a replaced
    // presenter or none at all answers false. An empty function for the right presenter still
    // answers true.
    if (!presenter || object == nullptr || dynamic_cast<IPresenter2*>(object) != presenter.Get()) {
        return false;
    }
    if (function) {
        function(*presenter);
    }
    return true;
}

} // namespace Lumira
