/*
 * Decodes a session pipe record into orientation bits and a value, and turns the bits into angles.
 */
#include "Vistrel/plugins/service/AutoPivotAnswer.h"

#include "Vistrel/plugins/service/SessionPipeRecord.h"

namespace Lumira {

std::vector<std::int32_t> AutoPivotAnswer::Angles() const
{
    std::vector<std::int32_t> angles;
    // Bits of 5 (binary 0101) give 0 and 180.
    for (std::int32_t quarter = 0; quarter < 4; ++quarter) {
        if ((bits >> quarter) & 1u) {
            angles.push_back(90 * quarter);
        }
    }
    return angles;
}

std::optional<AutoPivotAnswer> ReadAutoPivotAnswer(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != SessionPipe::RecordSize) {
        return std::nullopt;
    }
    const PipeRecordView record(bytes);
    AutoPivotAnswer answer;
    answer.bits = record.Get(SessionPipe::AutoPivotBits);
    // The field is read unsigned, so the cast turns 0xFFFFFFFF into -1.
    answer.value = static_cast<std::int32_t>(record.Get(SessionPipe::AutoPivotValue));
    return answer;
}

} // namespace Lumira
