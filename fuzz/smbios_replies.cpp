// The SMBIOS client's reads, each given the service's reply text: raw data,
// whole structures, strings and numbers of every width; and the typed
// structure records read from a reply object.
#include "Norvik.Zodado.Client/rpc/JsonUtils.h"
#include "Norvik.Zodado.Client/smbios/SMBiosHelper.h"
#include "Norvik.Zodado.Client/smbios/SmbiosType0.h"
#include "Norvik.Zodado.Client/smbios/SmbiosType1.h"
#include "Norvik.Zodado.Client/smbios/SmbiosType10.h"
#include "Norvik.Zodado.Client/smbios/SmbiosType11.h"
#include "Norvik.Zodado.Client/smbios/SmbiosType2.h"
#include "Norvik.Zodado.Client/smbios/SmbiosType4.h"
#include "fuzz/support/FixedReplyServer.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <exception>
#include <string>

namespace {

using namespace Norvik::Zodado::Client::SDKs::SmbiosSDK;

template <class Record>
void ReadRecord(std::string_view text)
{
    try {
        const auto json = Norvik::Zodado::Client::Utils::JsonUtils::ParseReplyObject(text);
        Record record;
        from_json(json, record);
    } catch (const std::exception&) {
        // a reply that is no record
    }
}

template <class Task>
void Await(Task task)
{
    try {
        (void)task.get();
    } catch (const std::exception&) {
        // every failure reaches the caller through its task
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t read = input.Byte();
    const std::string_view reply = input.Rest();
    Fuzz::InstalledFixedReplyServer().SetReply(0, std::string(reply));
    switch (read % 13) {
    case 0: Await(SMBiosHelper::ReadRawData()); break;
    case 1: Await(SMBiosHelper::ReadType(1)); break;
    case 2: Await(SMBiosHelper::ReadString(1, 5)); break;
    case 3: Await(SMBiosHelper::ReadByte(4, 6)); break;
    case 4: Await(SMBiosHelper::ReadWord(4, 18)); break;
    case 5: Await(SMBiosHelper::ReadDWord(1, 8)); break;
    case 6: Await(SMBiosHelper::ReadQWord(4, 8)); break;
    case 7: ReadRecord<JsonObjects::SmbiosType0>(reply); break;
    case 8: ReadRecord<JsonObjects::SmbiosType1>(reply); break;
    case 9: ReadRecord<JsonObjects::SmbiosType2>(reply); break;
    case 10: ReadRecord<JsonObjects::SmbiosType4>(reply); break;
    case 11: ReadRecord<JsonObjects::SmbiosType10>(reply); break;
    default: ReadRecord<JsonObjects::SmbiosType11>(reply); break;
    }
    return 0;
}
