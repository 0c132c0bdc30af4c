/*
 * Reads and writes a firmware feature as a single number, leaving the byte conversion to
 * KrelSdkHelper. ReadWordFeature only adds a catch-all around ReadWord, so callers choose between
 * a plain false and an exception.
 */
#include "Norvik.Zodado.Client/krel/WordFeature.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

bool ReadWordFeature(CommandTypes type, std::uint64_t& word)
{
    try {
        return ReadWord(type, word);
    } catch (...) {
        return false;
    }
}

bool ReadWord(CommandTypes type, std::uint64_t& word)
{
    const nlohmann::json reply = RunBiosWmiCommand(BiosWmiRequest::Read(type, InputOutputDataBytes::Bytes4));
    // A refusal ends here, before the reply's data is touched.
    if (ReturnCodeOf(reply) != 0) {
        return false;
    }
    return KrelSdkHelper::ConvertByteToWord(ReturnDataOf(reply), word);
}

bool WriteWord(CommandTypes type, std::uint64_t word)
{
    // The buffer's size fixes the request at four bytes.
    std::vector<std::uint8_t> bytes(4, 0);
    KrelSdkHelper::ConvertWordToBytes(word, bytes);
    return ReturnCodeOf(RunBiosWmiCommand(BiosWmiRequest::Write(type, std::move(bytes)))) == 0;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
