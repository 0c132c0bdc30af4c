/*
 * Packs get, set and execute calls into a value set and sends it on one of two roads, chosen in
 * SendRequest by the shared flag that IsBraxisAvailable writes. The access object and its command
 * objects live together in one process-wide set. Its texts are guarded by a mutex, while its
 * public flags are atomics.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"

#include "Norvik.AmporaClientLibrary/KRELAccess/SettingsReply.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/core/ProcessReset.h"

#include <memory>

namespace Norvik::AmporaClientLibrary::KRELAccess {

using ViewModel::CommonViewModel;

// The constructor of AppServiceAccess is private and this struct is its friend, so it calls new
// itself; std::make_unique would have no access. Members are built in the order declared and
// destroyed in reverse.
struct AppServiceAccessSingleton {
    AppServiceAccessSingleton() : access(new AppServiceAccess()) {}
    std::unique_ptr<AppServiceAccess> access;
    AppServiceAccess::PowerControl power;
    AppServiceAccess::KrelPlatform platform;
    AppServiceAccess::Diagnostics diagnostics;
};

namespace {

// The access object first, then its command objects in this order. A
// function-local static: concurrent first uses make one set.
AppServiceAccessSingleton& TheSingleton()
{
    static AppServiceAccessSingleton singleton;
    // The initialiser of this static makes the registration run once, with the comma expression
    // supplying the true. The reset changes the object's contents and never replaces it, so
    // references from Instance() stay valid.
    static const bool registered =
        (Platform::RegisterProcessReset([] { singleton.access->ResetForTest(); }), true);
    (void)registered;
    return singleton;
}

} // namespace

AppServiceAccess& AppServiceAccess::Instance() { return *TheSingleton().access; }
const AppServiceAccess::PowerControl& AppServiceAccess::braxisPowerInstance() { return TheSingleton().power; }
const AppServiceAccess::KrelPlatform& AppServiceAccess::braxisPlatformInstance() { return TheSingleton().platform; }
const AppServiceAccess::Diagnostics& AppServiceAccess::braxisDiagInstance() { return TheSingleton().diagnostics; }

std::string AppServiceAccess::ResultValue() const
{
    // The copy is made under the lock, so a caller never reads a text that another thread is
    // replacing.
    std::lock_guard lock(textMutex_);
    return resultValue_;
}

void AppServiceAccess::ResultValue(std::string value)
{
    std::lock_guard lock(textMutex_);
    resultValue_ = std::move(value);
}

std::string AppServiceAccess::ModelNameOfDevice() const
{
    std::lock_guard lock(textMutex_);
    return modelNameOfDevice_;
}

void AppServiceAccess::IsBraxisAvailable()
{
    // Only a refused caller closes the road: a service error for a moment is no answer.
    CommonViewModel::IsBraxisAccess = braxisPowerInstance().ProbeCustomCapability();
}

Platform::Task<std::string> AppServiceAccess::ServiceGetKrel(std::string name)
{
    Platform::ValueSet request;
    request.Insert("request", std::string("getKrel"));
    request.Insert("value", std::move(name));
    return SendRequest(std::move(request));
}

Platform::Task<std::string> AppServiceAccess::ServiceSetKrel(std::string name, std::string value)
{
    Platform::ValueSet request;
    request.Insert("request", std::string("setKrel"));
    // "value" carries the setting's name, as in the other kinds; the new content travels under
    // "setvalue".
    request.Insert("value", std::move(name));
    request.Insert("setvalue", std::move(value));
    return SendRequest(std::move(request));
}

Platform::Task<std::string> AppServiceAccess::ServiceExecuteKrel(std::string name)
{
    Platform::ValueSet request;
    request.Insert("request", std::string("executeKrel"));
    request.Insert("value", std::move(name));
    return SendRequest(std::move(request));
}

// The request is taken by value so that it lives in the coroutine's frame while the send is
// awaited.
Platform::Task<std::string> AppServiceAccess::SendRequest(Platform::ValueSet request)
{
    // The API failure status starts afresh with each request, unlike the validation status.
    CommonViewModel::IsKrelApiFailure = 0;
    if (CommonViewModel::IsBraxisAccess) {
        // Nothing is awaited on this road, so the pointer to the local request is needed only
        // during the call.
        co_return SendMessageBraxis(&request);
    }
    const auto connection = CommonViewModel::AppServiceConnection();
    if (!connection) {
        co_return std::string();
    }
    // The connection's own status is not consulted: a failed send comes back
    // without values and fails below.
    const auto response = co_await connection->SendMessageAsync(request);
    // A reply without "response" fails the task here, before IsBHMSupported is set. One without
    // the managed flag fails two steps later, with IsBHMSupported already true but the validation
    // status unchanged.
    std::string text = SettingsReply::ResponseText(response.Message);
    IsBHMSupported = true;
    const bool managed = SettingsReply::ManagedFlag(response.Message);
    if (const auto status = SettingsReply::ErrorStatus(text)) {
        CommonViewModel::IsValidationFailure = *status;
    }
    // Tested after the error text so that 6 replaces an 8 or 9 from the same reply.
    if (managed) {
        CommonViewModel::IsValidationFailure = 6;
    }
    co_return text;
}

void AppServiceAccess::SetSettings(const std::optional<std::string>& key, Platform::ApplicationDataValue value)
{
    if (!key) {
        return;
    }
    Platform::ApplicationData::LocalSettings().Insert(*key, std::move(value));
}

void AppServiceAccess::ResetForTest()
{
    DesktopLaunched = false;
    BackgroundInitiated = false;
    IsBHMSupported = false;
    IsPlatformSupportedForICS = false;
    {
        // The inner block releases the text lock before the battery test records are cleared.
        std::lock_guard lock(textMutex_);
        resultValue_.clear();
        modelNameOfDevice_.clear();
    }
    lastBatteryTest_.Clear();
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
