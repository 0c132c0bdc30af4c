/*
 * Carries the grid editor's cells to the partition message thread, whose messages hold numbers
 * rather than objects. BuildSaveRequest copies the loaded screens out of the model,
 * PostCustomGridSave parks that copy under a new ticket and posts the ticket, and the handler
 * trades the ticket for the request through TakeCustomGridSave. The table is shared by the posting
 * and handling threads, so both work on it under its mutex.
 */
#include "Vistrel/partition/data/CustomGridSaveRequest.h"

#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPCustomGrid.h"

#include "Platform/core/ProcessReset.h"

#include <algorithm>
#include <mutex>

namespace Lumira {

namespace {

struct ParkedRequests {
    std::mutex mutex;
    std::uint64_t lastTicket = 0;
    std::map<std::uint64_t, std::unique_ptr<CustomGridSaveRequest>> requests;
};

ParkedRequests& Parked()
{
    static ParkedRequests parked;
    // A static initialiser runs once, so the reset hook is registered on first use and not again.
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        // Declared outside the locked block, so the dropped
                                        // requests are destroyed after the mutex is released.
                                        std::map<std::uint64_t, std::unique_ptr<CustomGridSaveRequest>> dropped;
                                        {
                                            std::lock_guard lock(parked.mutex);
                                            dropped.swap(parked.requests);
                                            parked.lastTicket = 0;
                                        }
                                    }),
                                    true);
    (void)registered;
    return parked;
}

} // namespace

void CustomGridSaveRequest::AddScreen(std::uint32_t screen, std::vector<RECT> screenCells)
{
    if (std::find(screens.begin(), screens.end(), screen) == screens.end()) {
        screens.push_back(screen);
    }
    cells[screen] = std::move(screenCells);
}

CustomGridSaveRequest BuildSaveRequest(DPCustomGrid& model)
{
    CustomGridSaveRequest request;
    const auto counts = model.GetUndoCounts();
    for (std::uint32_t screen = 1; screen <= DPCustomGrid::MaxScreen; ++screen) {
        std::vector<RECT> cells;
        // The undo counts decide which screens are loaded; GetCells is not asked about the others.
        if (counts.contains(screen) && model.GetCells(screen, cells)) {
            request.AddScreen(screen, std::move(cells));
        }
    }
    return request;
}

void PostCustomGridSave(CustomGridSaveRequest request)
{
    ParkedRequests& parked = Parked();
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(parked.mutex);
        ticket = ++parked.lastTicket;
        parked.requests.emplace(ticket, std::make_unique<CustomGridSaveRequest>(std::move(request)));
    }
    // Posted with the mutex free: on the worker thread the post can run the handler at once, and
    // TakeCustomGridSave would then lock the same non-recursive mutex.
    PartitionMessageQueue::Post({DP_MSG_SAVE_CUSTOM_GRIDS, ticket, 0});
}

std::unique_ptr<CustomGridSaveRequest> TakeCustomGridSave(std::uint64_t ticket)
{
    ParkedRequests& parked = Parked();
    std::lock_guard lock(parked.mutex);
    const auto found = parked.requests.find(ticket);
    if (found == parked.requests.end()) {
        return nullptr;
    }
    auto request = std::move(found->second);
    // Erasing destroys the map's entry, so the pointer is moved out first.
    parked.requests.erase(found);
    return request;
}

} // namespace Lumira
