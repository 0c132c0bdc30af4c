#include "Norvik.Zodado.Client/krel/WordFeature.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

bool ReadWordFeature(CommandTypes type, std::uint64_t& word)
{
    try {
        const nlohmann::json reply = RunBiosWmiCommand(BiosWmiRequest::Read(type, InputOutputDataBytes::Bytes4));
        if (ReturnCodeOf(reply) != 0) {
            return false;
        }
        return KrelSdkHelper::ConvertByteToWord(ReturnDataOf(reply), word);
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
