/*
 * Keeps the state that view models share across the process and sets up a good part of it each
 * time one is constructed. Construction clears the access flag, probes the service, makes the view
 * model's own power accesser and analytics session, and publishes the power instance and the
 * session for others. The shared objects and texts live in one record behind a mutex, reached
 * through Read and Write, while the status flags are static members outside that lock. A
 * registered reset handler clears both groups.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/core/ProcessReset.h"

#include "Norvik.AmporaClientLibrary/Helpers/AppVersion.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/ValidationAccesser.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.Analytics/DataClasses/PeakShiftTempDataClasses.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/Guid.h"

#include <mutex>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {
// The comma expression exists for its side effect: initialising this constant registers the reset
// handler, and the value itself is always true.
const bool g_sharedStateReset =
    (Platform::RegisterProcessReset([] { CommonViewModel::ResetSharedStateForTest(); }), true);
} // namespace

namespace {

// One mutex covers all the fields. Each accessor call locks on its own, so two calls in a row are
// not one atomic step.
struct GuardedState {
    std::mutex mutex;
    std::shared_ptr<Platform::AppServiceConnection> connection;
    std::shared_ptr<CommonViewModel::PowerControl> powerInstance;
    std::string progress;
    std::string result;
    std::shared_ptr<CommonViewModel::AnalyticsSession> session;
};

GuardedState& Guarded()
{
    // Made on first use, so the record is ready however early an accessor is called.
    static GuardedState state;
    return state;
}

template <class T>
T Read(T GuardedState::*member)
{
    auto& state = Guarded();
    std::lock_guard lock(state.mutex);
    // The copy is made under the lock. For a shared pointer it keeps the object alive for the
    // caller even if another thread replaces the field right after.
    return state.*member;
}

template <class T>
void Write(T GuardedState::*member, T value)
{
    auto& state = Guarded();
    std::lock_guard lock(state.mutex);
    // The old value may be destroyed here with the mutex held, so the destructor of a stored
    // object must not call these accessors.
    state.*member = std::move(value);
}

} // namespace

std::shared_ptr<Platform::AppServiceConnection> CommonViewModel::AppServiceConnection()
{
    return Read(&GuardedState::connection);
}

void CommonViewModel::AppServiceConnection(std::shared_ptr<Platform::AppServiceConnection> connection)
{
    Write(&GuardedState::connection, std::move(connection));
}

void CommonViewModel::SetAppServiceConnection(std::shared_ptr<Platform::AppServiceConnection> connection)
{
    AppServiceConnection(std::move(connection));
}

std::shared_ptr<CommonViewModel::PowerControl> CommonViewModel::braxisPowerInstance()
{
    return Read(&GuardedState::powerInstance);
}

void CommonViewModel::braxisPowerInstance(std::shared_ptr<PowerControl> instance)
{
    Write(&GuardedState::powerInstance, std::move(instance));
}

CommonViewModel::CommonViewModel() : appSettings(Platform::ApplicationData::LocalSettings())
{
    // Shared by all view models, and cleared before the probe so that an earlier answer does not
    // survive a probe that throws.
    IsBraxisAccess = false;
    braxisPowerInstance(std::make_shared<PowerControl>());
    try {
        KRELAccess::AppServiceAccess::Instance().IsBraxisAvailable();
    } catch (...) {
        // The road stays closed until the next probe answers.
        Platform::LogCaughtException("CommonViewModel: the custom-capability probe");
    }
    powerAccesser = std::make_shared<KRELAccess::PowerAccesser>();
    const std::string version = Helpers::AppVersion::GetAppVersion();
    analyticsSession = std::make_shared<AnalyticsSession>(std::string(PowerConstants::NorvikAmpora), version,
                                                          Analytics::Session::DataEmitterType::RPC, std::string(),
                                                          std::string("initiated_default_setting"));
    // Later readers get the newest view model's session; an older view model still holds its own
    // through its member.
    IsAnalyticSession(analyticsSession);
    // Each construction overwrites the stored id with a new one.
    appSettings.Insert("UniqueEventId", Platform::FormatGuid(Platform::NewGuid()));
    retCode = analyticsSession->RegisterDataClass(&Analytics::PeakShiftTempDataClasses::StaticType());
    // The flag is only raised here, so a failed registration does not withdraw an earlier success;
    // retCode keeps this view model's own result.
    if (retCode == 0) {
        IsAnalyticAvailable = true;
    }
}

CommonViewModel::~CommonViewModel() = default;

std::shared_ptr<CommonViewModel::AnalyticsSession> CommonViewModel::IsAnalyticSession()
{
    return Read(&GuardedState::session);
}

void CommonViewModel::IsAnalyticSession(std::shared_ptr<AnalyticsSession> session)
{
    Write(&GuardedState::session, std::move(session));
}

std::shared_ptr<const Platform::Background::ApplicationTrigger> CommonViewModel::BackgroundTastAppTrigger()
{
    // Made once and kept: its registrations outlive the process and name it.
    static const auto trigger = std::make_shared<const Platform::Background::ApplicationTrigger>();
    return trigger;
}

Platform::Task<std::int32_t> CommonViewModel::ValidateAmpora()
{
    // From here on the work runs off the caller's thread. The accesser lives in the coroutine
    // frame and so lasts until the check has answered.
    co_await Platform::resume_background();
    KRELAccess::ValidationAccesser accesser;
    co_return co_await accesser.CheckPowerValidation();
}

bool CommonViewModel::HasTaskName(const Platform::Background::BackgroundTaskRegistration& task, std::string_view name)
{
    return task.Name == name;
}

std::optional<Platform::Background::BackgroundTaskRegistration> CommonViewModel::FindTask(std::string_view name)
{
    // The first registration with exactly this name is returned; none is left for a name that is
    // not registered.
    for (auto& task : Platform::Background::BackgroundTaskRegistration::AllTasks()) {
        if (HasTaskName(task, name)) {
            return std::move(task);
        }
    }
    return std::nullopt;
}

std::string CommonViewModel::BackgroundTaskProgress() { return Read(&GuardedState::progress); }
void CommonViewModel::BackgroundTaskProgress(std::string text) { Write(&GuardedState::progress, std::move(text)); }
std::string CommonViewModel::BackgroundTaskResult() { return Read(&GuardedState::result); }
void CommonViewModel::BackgroundTaskResult(std::string text) { Write(&GuardedState::result, std::move(text)); }

bool CommonViewModel::CheckIfBraxisAvailable()
{
    try {
        KRELAccess::AppServiceAccess::Instance().IsBraxisAvailable();
    } catch (...) {
        Platform::LogCaughtException("CommonViewModel: the custom-capability probe");
        // The answer can thus be false while IsBraxisAccess still holds true from an earlier
        // probe.
        return false; // the shared flag keeps its value
    }
    return IsBraxisAccess;
}

void CommonViewModel::ResetSharedStateForTest()
{
    IsKrelApiFailure = 0;
    IsBraxisAccess = false;
    IsValidationFailure = 0;
    IsBatteryChargeSupported = false;
    IsAnalyticAvailable = false;
    auto& state = Guarded();
    // The fields are cleared directly under a single lock; calling Write here would lock the same
    // non-recursive mutex twice.
    std::lock_guard lock(state.mutex);
    state.connection.reset();
    state.powerInstance.reset();
    state.progress.clear();
    state.result.clear();
    state.session.reset();
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
