/*
 * Carries settings requests to the in-process commands or to the desktop component, and starts and
 * watches that component. The three Service methods build a message with Request and pass it to
 * SendRequest, which picks the road by AppState::IsBraxisAccess, the flag IsBraxisAvailable
 * writes. Callers of the Service methods get the response text alone; the validation status
 * reaches the rest of the application through AppState. The launch flag is atomic, while the model
 * and battery members sit behind the mutex.
 */
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/Helpers/FileLogger.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/SettingsReply.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/FullTrustProcessLauncher.h"

#include <memory>

namespace Norvik::AmporaClient::KRELAccess {

using AmporaClientLibrary::KRELAccess::SettingsReply;
using Platform::Tracing::LoggingLevel;

// The class befriends this struct because its constructor is private. The plain new stays inside
// the struct for the same reason: std::make_unique could not reach that constructor.
struct AppServiceAccessSingleton {
    std::unique_ptr<AppServiceAccess> access{new AppServiceAccess()};
};

namespace {

// The reason of the exception being handled, for the log.
std::string CaughtReason()
{
    // Rethrows the current exception to learn its type, so this may be called only inside a catch
    // block; with no exception in flight, the bare throw ends the process.
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

// An absent name or setvalue leaves its key out of the message altogether, while an empty text is
// still inserted.
Platform::ValueSet Request(std::string kind, std::optional<std::string> name = {},
                           std::optional<std::string> setvalue = {})
{
    Platform::ValueSet message;
    message.Insert("request", std::move(kind));
    if (name) {
        message.Insert("value", std::move(*name));
    }
    if (setvalue) {
        message.Insert("setvalue", std::move(*setvalue));
    }
    return message;
}

} // namespace

AppServiceAccess& AppServiceAccess::Instance()
{
    // Concurrent first uses make one singleton.
    static AppServiceAccessSingleton singleton;
    // The static initialiser registers the reset once, however often Instance is called; the comma
    // expression only supplies a value to store. The reset clears the existing object's members,
    // so references handed out earlier stay valid.
    static const bool registered =
        (Platform::RegisterProcessReset([] { singleton.access->ResetForTest(); }), true);
    (void)registered;
    return *singleton.access;
}

void AppServiceAccess::IsBraxisAvailable()
{
    try {
        AppState::IsBraxisAccess = power_.ProbeCustomCapability();
    } catch (...) {
        // A service that fails the probe cannot be used in process either.
        AppState::IsBraxisAccess = false;
        Helpers::FileLogger::Log("IsBraxisAvailable: the probe failed, requests take the app service: " +
                                     CaughtReason(),
                                 LoggingLevel::Error);
    }
}

Platform::Task<RequestReply> AppServiceAccess::SendRequest(Platform::ValueSet message)
{
    RequestReply reply;
    if (AppState::IsBraxisAccess) {
        // Returns whatever the in-process road produced; the status handling further down applies
        // to app-service answers only.
        co_return SendMessageBraxis(&message);
    }
    // Fetched once and held across the await, so the null check and the send use the same
    // connection.
    const auto connection = AppState::AppServiceConnection();
    if (!connection) {
        co_return reply;
    }
    // An unanswered request comes back without values and fails below.
    const auto answer = co_await connection->SendMessageAsync(message);
    reply.Response = SettingsReply::ResponseText(answer.Message);
    // The order matters: a response with "0x80000004" and a true managed flag first sets 9, then
    // 6, and 6 stays.
    if (const auto status = SettingsReply::ErrorStatus(reply.Response)) {
        AppState::IsValidationFailure = *status;
    }
    if (SettingsReply::ManagedFlag(answer.Message)) {
        AppState::IsValidationFailure = 6;
        reply.IsZuz = true;
    }
    co_return reply;
}

Platform::Task<std::string> AppServiceAccess::ServiceGetKrel(std::string name)
{
    co_return (co_await SendRequest(Request("getKrel", std::move(name)))).Response;
}

Platform::Task<std::string> AppServiceAccess::ServiceSetKrel(std::string name, std::string value)
{
    co_return (co_await SendRequest(Request("setKrel", std::move(name), std::move(value)))).Response;
}

Platform::Task<std::string> AppServiceAccess::ServiceExecuteKrel(std::string name)
{
    co_return (co_await SendRequest(Request("executeKrel", std::move(name)))).Response;
}

Platform::Task<void> AppServiceAccess::LaunchDesktopApp()
{
    // Taken before the start, so two callers start one component.
    if (DesktopLaunched.exchange(true)) {
        // A caller that finds the flag taken returns at once: it does not wait for the running
        // start and does not learn whether that start failed.
        co_return;
    }
    bool launched = false;
    std::string reason;
    try {
        co_await Platform::WinRT::FullTrustProcessLauncher::LaunchFullTrustProcessForCurrentAppAsync();
        launched = true;
    } catch (...) {
        // The reason has to be taken here, while the exception is still being handled.
        reason = CaughtReason();
    }
    if (!launched) {
        // Given back only after a failure; after a successful start the flag stays set and later
        // calls do nothing.
        DesktopLaunched = false;
        Helpers::FileLogger::Log("LaunchDesktopApp: the desktop component did not start: " + reason,
                                 LoggingLevel::Error);
    }
}

bool AppServiceAccess::DesktopConnectionMissing()
{
    // This looks only at the present moment and does not wait, so the caller has to let the
    // timeout pass first. A connection that exists leaves the validation status as it was.
    if (AppState::AppServiceConnection()) {
        return false;
    }
    AppState::IsValidationFailure = 1;
    Helpers::FileLogger::Log("The desktop component did not connect within 30 s: no access to the service layer",
                             LoggingLevel::Error);
    return true;
}

void AppServiceAccess::SetSettings(const std::optional<std::string>& key, Platform::ApplicationDataValue value)
{
    // Only an absent key is skipped; an empty one goes on to Insert.
    if (!key) {
        return;
    }
    Platform::ApplicationData::LocalSettings().Insert(*key, std::move(value));
}

void AppServiceAccess::ResetForTest()
{
    // Atomic, so it is cleared outside the lock, which guards the members below. The three command
    // objects are left as they are.
    DesktopLaunched = false;
    std::lock_guard lock(mutex_);
    modelName_.clear();
    modelFlag_ = false;
    lastBatteryTest_.Clear();
}

} // namespace Norvik::AmporaClient::KRELAccess
