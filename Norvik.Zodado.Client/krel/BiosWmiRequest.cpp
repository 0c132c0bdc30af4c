/*
 * Packs a BIOS WMI read or write into one request value and runs it on a worker while the calling
 * thread waits. Read expects data back and sends none; Write sends data and expects none.
 */
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"

#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

BiosWmiRequest BiosWmiRequest::Read(CommandTypes type, InputOutputDataBytes returnSize)
{
    // Reading DiagsWarranty with Bytes128 gives command 1, type 16, input size 0, no input and
    // return size 128.
    return BiosWmiRequest{static_cast<std::int32_t>(Command::Read), static_cast<std::int32_t>(type), 0,
                          std::nullopt, static_cast<std::int32_t>(returnSize)};
}

BiosWmiRequest BiosWmiRequest::Write(CommandTypes type, std::vector<std::uint8_t> input)
{
    // Taken before the move below, since a moved-from vector no longer tells its size.
    const auto size = static_cast<std::int32_t>(input.size());
    return BiosWmiRequest{static_cast<std::int32_t>(Command::Write), static_cast<std::int32_t>(type), size,
                          std::move(input), 0};
}

nlohmann::json RunBiosWmiCommand(const BiosWmiRequest& request)
{
    // The lambda holds its own copy of the request, so the worker does not depend on the caller's
    // object.
    return RunOnWorkerAndWait([request] {
        return WMISDK::WMIHelper::ExecuteBiosWmiCommandAsync(request.command, request.commandType,
                                                             request.inputDataSize, request.inputData,
                                                             request.returnDataSize);
    });
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
