// The presets page's drop target: what is dropped goes to the handler the
// presets plug-in registered (Vistrel/appsync/AppSyncDropHandler.h).
#pragma once

#include "Vistrel/ui/DragDropHelper.h"

namespace Lumira {

class AppSyncDragDropHelper final : public DragDropHelper {
protected:
    void OnDropped(const std::vector<std::u16string>& entries,
                   const std::map<std::u16string, HICON>& icons) override;
};

} // namespace Lumira
