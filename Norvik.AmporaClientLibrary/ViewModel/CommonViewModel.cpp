#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/core/ProcessReset.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"

#include <mutex>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {
const bool g_sharedStateReset =
    (Platform::RegisterProcessReset([] { CommonViewModel::ResetSharedStateForTest(); }), true);
} // namespace

namespace {

struct GuardedState {
    std::mutex mutex;
    std::shared_ptr<Platform::AppServiceConnection> connection;
    std::shared_ptr<CommonViewModel::PowerControl> powerInstance;
    std::string progress;
    std::string result;
};

GuardedState& Guarded()
{
    static GuardedState state;
    return state;
}

template <class T>
T Read(T GuardedState::*member)
{
    auto& state = Guarded();
    std::lock_guard lock(state.mutex);
    return state.*member;
}

template <class T>
void Write(T GuardedState::*member, T value)
{
    auto& state = Guarded();
    std::lock_guard lock(state.mutex);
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

std::string CommonViewModel::BackgroundTaskProgress() { return Read(&GuardedState::progress); }
void CommonViewModel::BackgroundTaskProgress(std::string text) { Write(&GuardedState::progress, std::move(text)); }
std::string CommonViewModel::BackgroundTaskResult() { return Read(&GuardedState::result); }
void CommonViewModel::BackgroundTaskResult(std::string text) { Write(&GuardedState::result, std::move(text)); }

bool CommonViewModel::CheckIfBraxisAvailable()
{
    KRELAccess::AppServiceAccess::Instance().IsBraxisAvailable();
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
    std::lock_guard lock(state.mutex);
    state.connection.reset();
    state.powerInstance.reset();
    state.progress.clear();
    state.result.clear();
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
