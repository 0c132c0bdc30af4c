/*
 * Carries the processor record between its struct and JSON. VisitFields is the one place that ties
 * a JSON name to a field, and both to_json and from_json walk it through the Detail helpers. The
 * order of its lines sets the order of the written members, since the output is an ordered_json.
 */
#include "Norvik.Zodado.Client/smbios/SmbiosType4.h"

#include "Norvik.Zodado.Client/smbios/Constants.h"
#include "Norvik.Zodado.Client/smbios/SmbiosRecordJson.h"

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

namespace {

// Every field in declaration order; Record is the record type, const or not.
template <class Record, class Visitor>
void VisitFields(Record& record, Visitor&& visit)
{
    // The std::uint8_t fields are integers to nlohmann::json, so they belong with the numbers and
    // not with the texts.
    visit(Constants::ProcessorType, record.ProcessorType);
    visit(Constants::ProcessorFamily, record.ProcessorFamily);
    visit(Constants::ProcessorID1, record.ProcessorID1);
    visit(Constants::ProcessorID2, record.ProcessorID2);
    visit(Constants::Voltage, record.Voltage);
    visit(Constants::ExternalClock, record.ExternalClock);
    visit(Constants::MaxSpeed, record.MaxSpeed);
    visit(Constants::CurrentSpeed, record.CurrentSpeed);
    visit(Constants::Status, record.Status);
    visit(Constants::ProcessorUpgrade, record.ProcessorUpgrade);
    visit(Constants::L1CacheHandle, record.L1CacheHandle);
    visit(Constants::L2CacheHandle, record.L2CacheHandle);
    visit(Constants::L3CacheHandle, record.L3CacheHandle);
    visit(Constants::CoreCount, record.CoreCount);
    visit(Constants::CoreEnable, record.CoreEnable);
    visit(Constants::ThreadCount, record.ThreadCount);
    visit(Constants::ProcessorCharacteristics, record.ProcessorCharacteristics);
    // The optional texts start here. A number that is absent from the JSON leaves 0 in a fresh
    // record and cannot be told from a real 0, while an absent text stays nullopt.
    visit(Constants::SocketDesignation, record.SocketDesignation);
    visit(Constants::ProcessorManufacturer, record.ProcessorManufacturer);
    visit(Constants::ProcessorVersion, record.ProcessorVersion);
    visit(Constants::SerialNumber, record.SerialNumber);
    visit(Constants::AssetTag, record.AssetTag);
    visit(Constants::PartNumber, record.PartNumber);
}

} // namespace

void to_json(nlohmann::ordered_json& json, const SmbiosType4& record)
{
    json = Detail::WriteRecord(record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

void from_json(const nlohmann::json& json, SmbiosType4& record)
{
    Detail::ReadRecord(json, record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
