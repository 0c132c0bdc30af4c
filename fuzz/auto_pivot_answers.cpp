// The display service's answers to the automatic-rotation query as the
// service plug-in reads them, and the simulated service's answer to any
// session record. The input is one record.
#include "Simulators/display_service/SessionPipeService.h"
#include "Vistrel/plugins/service/AutoPivotAnswer.h"
#include "Vistrel/plugins/service/SessionPipeRecord.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    const std::vector<std::uint8_t> record(data, data + size);

    const auto answer = ReadAutoPivotAnswer(record);
    if (answer.has_value() != (size == SessionPipe::RecordSize))
        std::abort();
    if (answer) {
        const auto angles = answer->Angles();
        if (angles.size() > 4 || angles.empty() == answer->Supported())
            std::abort();
        for (std::size_t i = 0; i < angles.size(); ++i) {
            if (angles[i] % 90 != 0 || angles[i] < 0 || angles[i] > 270 || (i > 0 && angles[i] <= angles[i - 1]))
                std::abort();
        }
    }

    std::vector<std::uint8_t> answered = record;
    Simulators::DisplayService::NotifyWindows windows;
    Simulators::DisplayService::SessionPipeService::Answer(answered, {0b0101, 7, false}, windows);
    if (answered.size() != size)
        std::abort();
    return 0;
}
