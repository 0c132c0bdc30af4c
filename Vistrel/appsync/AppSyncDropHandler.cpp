/*
 * Keeps one process-wide function pointer for drops, null until someone sets it, and supplies the
 * function that the plug-in registers there. The pointer is atomic, so it can be set and read from
 * different threads. The supplied function looks the plug-in up at each drop instead of
 * remembering an object.
 */
#include "Vistrel/appsync/AppSyncDropHandler.h"

#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"

#include "Platform/core/ProcessReset.h"

#include <atomic>

namespace Lumira {

namespace {

std::atomic<AppSyncDropHandler>& Handler()
{
    static std::atomic<AppSyncDropHandler> handler{nullptr};
    static const bool registered = (Platform::RegisterProcessReset([] { handler.store(nullptr); }), true);
    (void)registered;
    return handler;
}

} // namespace

void SetAppSyncDropHandler(AppSyncDropHandler handler) { Handler().store(handler); }

AppSyncDropHandler GetAppSyncDropHandler() { return Handler().load(); }

void AddDroppedApplications(const std::vector<std::u16string>& entries, const std::map<std::u16string, HICON>& icons)
{
    auto* appSync = PluginAs<IAppSync>(GetProduct(), PluginIds::AppSync);
    if (appSync == nullptr) {
        return;
    }
    // Icons first: the export inside the commit looks for a packaged application's picture among
    // the files in that folder.
    static_cast<void>(appSync->SaveIcons(icons));
    static_cast<void>(appSync->AddApplications(entries));
    appSync->CommitChanges();
    appSync->SaveAsync();
}

} // namespace Lumira
