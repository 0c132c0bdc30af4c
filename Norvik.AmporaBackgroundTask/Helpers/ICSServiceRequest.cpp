/*
 * Makes a new connection for each call, hands a share of it to the caller, then opens it and sends
 * the one message.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/ICSServiceRequest.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

Platform::Task<void> SendICSServiceRequest(std::shared_ptr<Platform::AppServiceConnection>& connection,
                                           std::string request)
{
    auto made = std::make_shared<Platform::AppServiceConnection>();
    made->AppServiceName(std::string(ICSConstants::appServiceName));
    made->PackageFamilyName(std::string(ICSConstants::packageFamilyName));
    // Stored before the first await, so the caller holds the connection while it opens. The
    // coroutine keeps its own share in "made".
    connection = made;
    (void)co_await made->OpenAsync();
    Platform::ValueSet message;
    message.Insert("request", std::move(request));
    (void)co_await made->SendMessageAsync(message);
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
