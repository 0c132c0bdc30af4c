// Sends one request to the package's own app service "ICSService": the
// connection is opened (its status is not examined) and the message
// {"request": <request>} sent; the reply is not read.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/winrt/AppServiceConnection.h"

#include <memory>
#include <string>

namespace Norvik::AmporaBackgroundTask::Helpers {

// `connection` receives the connection made, so the task object holds it.
Platform::Task<void> SendICSServiceRequest(std::shared_ptr<Platform::AppServiceConnection>& connection,
                                           std::string request);

} // namespace Norvik::AmporaBackgroundTask::Helpers
