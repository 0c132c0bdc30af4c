/*
 * Keeps at most one app-service connection together with its deferral and its two event
 * registrations. Whatever ends it, be it closing, cancellation, suspension, replacement or
 * destruction, the bundle is first taken out of held_ under the lock and then let go outside it.
 * Because taking it leaves held_ empty, a second ending finds nothing to complete, and a deferral
 * is completed once.
 */
#include "Norvik.AmporaClient/AppServiceActivation.h"

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/Helpers/FileLogger.h"
#include "Norvik.AmporaClient/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/winrt/CoreApplication.h"
#include "Platform/winrt/PackageIdentity.h"

namespace Norvik::AmporaClient {

using Platform::Background::AppServiceTriggerDetails;

AppServiceActivation::~AppServiceActivation() { Let(Release()); }

AppServiceActivation::Held AppServiceActivation::Release()
{
    std::lock_guard lock(mutex_);
    return std::exchange(held_, Held{});
}

// Called without mutex_ held, as the mutex is not recursive and a callback that came back into
// Release on the same thread would deadlock. Both handlers are detached before the deferral
// completes, and an empty bundle passes through without effect.
void AppServiceActivation::Let(Held held)
{
    if (held.connection && held.closedToken != 0) {
        held.connection->RemoveServiceClosed(held.closedToken);
    }
    held.canceledToken.Reset();
    if (held.deferral) {
        held.deferral->Complete();
    }
}

void AppServiceActivation::OnBackgroundActivated(const Platform::Background::BackgroundActivatedEventArgs& args)
{
    // In process, requests never take the connection.
    if (AppState::IsBraxisAccess || !args.TaskInstance) {
        return;
    }
    // Other kinds of background task have different trigger details; the cast then gives null and
    // the activation is ignored.
    const auto details = std::dynamic_pointer_cast<AppServiceTriggerDetails>(args.TaskInstance->TriggerDetails());
    if (!details || !details->AppServiceConnection()) {
        return;
    }
    // Only the package's own desktop component carries the settings: another
    // package's connection would take over the channel, and its close end Ampora.
    const std::string own = Platform::PackageIdentity::HasIdentity() ? Platform::PackageIdentity::FamilyName() : "";
    // The empty check matters without a package identity: an empty caller name would otherwise
    // equal the empty own name and be accepted.
    if (own.empty() || details->CallerPackageFamilyName() != own) {
        Helpers::FileLogger::Log("OnBackgroundActivated: a connection from the package \"" +
                                     details->CallerPackageFamilyName() + "\" is not kept",
                                 Platform::Tracing::LoggingLevel::Warning);
        return;
    }
    const auto connection = details->AppServiceConnection();
    std::weak_ptr<AppServiceActivation> weak = weak_from_this();
    Held held;
    // The deferral is taken before this method returns, as the platform otherwise regards the task
    // as finished and ends the connection.
    held.deferral = args.TaskInstance->GetDeferral();
    held.canceledToken = args.TaskInstance->AddCanceled(
        [weak](const std::shared_ptr<Platform::Background::IBackgroundTaskInstance>&,
               Platform::Background::BackgroundTaskCancellationReason) {
            if (const auto self = weak.lock()) {
                self->OnTaskCanceled();
            }
        });
    held.connection = connection;
    held.closedToken = connection->AddServiceClosed([weak](Platform::AppServiceClosedStatus) {
        if (const auto self = weak.lock()) {
            self->AppServiceConnection_ServiceClosed();
        }
    });
    Held replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(held_, std::move(held));
    }
    // Letting the old bundle go removes its close handler, so the older connection closing later
    // does not exit the application.
    Let(std::move(replaced));
    AppState::AppServiceConnection(connection);
    AmporaClientLibrary::ViewModel::CommonViewModel::SetAppServiceConnection(connection);
    // Raised last, so that subscribers already find the new connection in both places when they
    // run.
    AppState::RaiseBackgroundCompleted();
}

void AppServiceActivation::OnTaskCanceled()
{
    Held held = Release();
    // No deferral means the connection was already given up, for example on suspension, and
    // DesktopLaunched then keeps its value.
    if (!held.deferral) {
        return;
    }
    Let(std::move(held));
    KRELAccess::AppServiceAccess::Instance().DesktopLaunched = false;
}

void AppServiceActivation::CompleteDeferral() { Let(Release()); }

void AppServiceActivation::AppServiceConnection_ServiceClosed()
{
    // The deferral is completed before the exit is requested, so the background task is not left
    // open while the application shuts down.
    Let(Release());
    Platform::CoreApplication::Exit();
}

} // namespace Norvik::AmporaClient
