/*
 * Hands the activation's task instance to the in-process background handler, and does nothing for
 * an activation that carries none.
 */
#include "Norvik.AmporaClient/AppServiceEntry.h"

#include "Platform/xaml/Application.h"

namespace Norvik::AmporaClient {

void AppServiceEntry::OnBackgroundActivated(const Platform::Background::BackgroundActivatedEventArgs& args)
{
    if (args.TaskInstance)
        Platform::Xaml::InProcessBackgroundTask().Run(args.TaskInstance);
}

} // namespace Norvik::AmporaClient
