// Stops a page host from the thread whose windows its page calls are sent
// to: those calls wait for this thread, so it keeps taking sent messages
// until the host's threads have ended.
#pragma once

#include "Platform/htmlhost/HtmlHost.h"

namespace Lumira {

void StopPageHostWhilePumping(Platform::HtmlHost& host);

} // namespace Lumira
