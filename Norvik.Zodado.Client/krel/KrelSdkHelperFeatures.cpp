// The one conversion that asks the firmware: how it stores the warranty year.
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"
#include "Norvik.Zodado.Client/krel/CommandVocabulary.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

// Any exception from the request or from reading the reply becomes false here, so callers see one
// kind of failure.
bool KrelSdkHelper::GetFeatureWarrantyYearDigits(bool& bIsFourDigitsYear)
{
    // Cleared before the request, so a false answer leaves the flag false too.
    bIsFourDigitsYear = false;
    try {
        const nlohmann::json reply = Detail::RunBiosWmiCommand(
            Detail::BiosWmiRequest::Read(CommandTypes::BiosFeatures, InputOutputDataBytes::Bytes128));
        if (Detail::ReturnCodeOf(reply) != 0) {
            return false;
        }
        const auto data = Detail::ReturnDataOf(reply);
        if (data.size() < 2) {
            return false;
        }
        // One bit of byte 1 decides: 0x30 gives true, 0x2F gives false.
        bIsFourDigitsYear = (data[1] & 0x10) != 0;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
