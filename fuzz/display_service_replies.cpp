// The display service's answers as the service plug-in reads them (levels of
// the brightness answer), and the simulated service's readers of the
// requests any process of the user can send it. The input is one record.
#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/SessionPipeService.h"
#include "Vistrel/plugins/service/GenericPipeRecord.h"
#include "Vistrel/plugins/service/ServiceClient.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    static const bool rooted = (Fuzz::FuzzStateRoot(), true);
    (void)rooted;
    const std::vector<std::uint8_t> record(data, data + size);

    const auto levels = ServiceClient::ReadBrightnessLevels(record);
    if (levels.size() > GenericPipe::Levels.count || (!levels.empty() && 20 + 4 * levels.size() > size))
        std::abort();

    std::vector<std::uint8_t> session = record;
    Simulators::DisplayService::SessionPipeService::Answer(session);
    if (session.size() != size)
        std::abort();

    static Simulators::DisplayService::GenericPipeService service;
    std::vector<std::uint8_t> generic = record;
    (void)service.Handle(generic);
    if (generic.size() != size)
        std::abort();
    return 0;
}
