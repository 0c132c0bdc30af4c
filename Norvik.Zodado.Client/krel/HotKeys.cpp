/*
 * Reads and writes two firmware numbers as BIOS WMI commands, each chosen by its command type. A
 * write packs the number into bytes before sending it, and support is judged by a trial read.
 */
#include "Norvik.Zodado.Client/krel/HotKeys.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Norvik.Zodado.Client/krel/WordFeature.h"

#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

using Helper::CommandTypes;
using Helper::KrelSdkHelper;
using namespace Helper::Detail;

bool HotKeys::GetLastHotKey(std::uint64_t& ulLastHotKey) const
{
    return ReadWordFeature(CommandTypes::LastHotKey, ulLastHotKey);
}

bool HotKeys::GetSingleScanCode(std::uint64_t& ulSingleScanCode) const
{
    return ReadWordFeature(CommandTypes::SingleScanCode, ulSingleScanCode);
}

bool HotKeys::SetSingleScanCode(std::uint64_t ulSingleScanCode) const
{
    try {
        // Four bytes are the least ConvertWordToBytes accepts, so its result needs no check.
        std::vector<std::uint8_t> buffer(4, 0);
        (void)KrelSdkHelper::ConvertWordToBytes(ulSingleScanCode, buffer);
        // Only a return code of 0 counts as success.
        return ReturnCodeOf(RunBiosWmiCommand(BiosWmiRequest::Write(CommandTypes::SingleScanCode, buffer))) == 0;
    } catch (...) {
        return false;
    }
}

bool HotKeys::GetSingleScanCodeSupported(bool& bSupported) const
{
    std::uint64_t scratch = 0;
    // The value read is dropped; a read that fails for whatever reason reports "not supported".
    bSupported = GetSingleScanCode(scratch);
    return true;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
