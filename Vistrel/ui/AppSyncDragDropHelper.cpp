/*
 * Forwards a finished drop, entries and icons together, to whichever handler is registered at that
 * moment; without one nothing is delivered.
 */
#include "Vistrel/ui/AppSyncDragDropHelper.h"

#include "Vistrel/appsync/AppSyncDropHandler.h"

namespace Lumira {

void AppSyncDragDropHelper::OnDropped(const std::vector<std::u16string>& entries,
                                      const std::map<std::u16string, HICON>& icons)
{
    if (const AppSyncDropHandler handler = GetAppSyncDropHandler()) {
        handler(entries, icons);
    }
}

} // namespace Lumira
