/*
 * Takes each screen's drawn cells through clean-up, storage and commit, one screen at a time.
 * StoreCellsAsTemplate rewrites the cells in place, so SetCells receives pixels rebuilt from the
 * stored fractions rather than the drawn ones. The model is filled before Commit, and the layout
 * type is switched last, when the plug-in and the model have both been given the grid.
 */
#include "Vistrel/partition/data/ApplySavedCustomGrids.h"

#include "Vistrel/partition/data/CustomGridCleanUp.h"
#include "Vistrel/partition/data/CustomGridSaveRequest.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/layout/CellGeometry.h"
#include "Vistrel/partition/layout/MonitorWorkArea.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/core/product/IProduct.h"

#include <vector>

namespace Lumira {

bool StoreCellsAsTemplate(IDesktopPartition& partition, IDisplay* displays, std::uint32_t screen,
                          std::vector<RECT>& cells)
{
    DPRects fractions;
    if (!RectsToFractions(displays, screen, cells, fractions)) {
        return false;
    }
    static_cast<void>(
        partition.SetTemplateRects(screen, fractions, partition.TemplateIndexOf(partition.GetCurrentTemplateType())));
    Platform::MONITORINFOEXA info;
    // The work area's left and top go in as the origin, so the rebuilt cells are in screen
    // coordinates again.
    if (GetDisplayMonitorInfo(displays, screen, info)) {
        const RECT& work = info.rcWork;
        FractionsToRects(work.right - work.left, work.bottom - work.top, fractions, cells, work.left, work.top);
    }
    return true;
}

void ApplySavedCustomGrids(const CustomGridSaveRequest& request, const CustomGridSaveTarget& target)
{
    if (request.screens.empty()) {
        return;
    }
    if (target.partition == nullptr || target.model == nullptr) {
        DebugPrintW("ApplySavedCustomGrids: no partition plug-in or editing model, %d screens not saved.\n",
                    static_cast<int>(request.screens.size()));
        return;
    }
    for (std::uint32_t screen : request.screens) {
        const auto found = request.cells.find(screen);
        // A copy, since the clean-up edits it; a listed screen without an entry goes on with no
        // cells.
        std::vector<RECT> cells = found != request.cells.end() ? found->second : std::vector<RECT>{};
        // With no callback the rectangle is all zeros, and only edges within 5 pixels of
        // coordinate 0 are snapped.
        const RECT work = target.recordedWorkArea ? target.recordedWorkArea(screen) : RECT{};
        SnapCellsToWorkArea(work, cells);
        if (!StoreCellsAsTemplate(*target.partition, target.displays, screen, cells)) {
            DebugPrintW("ApplySavedCustomGrids: no monitor for screen %d, its template is kept.\n",
                        static_cast<int>(screen));
        }
        // Reached after a failed store too, with the cells as the clean-up left them.
        target.model->SetCells(screen, cells);
        target.model->Commit(screen);
        static_cast<void>(target.partition->SetLayoutType(screen, target.partition->GetCurrentTemplateType()));
    }
    if (target.product != nullptr) {
        const DataEventArgs saved(CustomGridsSavedEvent);
        target.product->RaiseData(PluginIds::Partition, &saved);
    }
}

} // namespace Lumira
