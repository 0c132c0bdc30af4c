/*
 * Converts a type 10 record to and from JSON through one field list. Both directions hand
 * VisitFields to the Detail helpers, so a field added there is written and read under the same
 * name.
 */
#include "Norvik.Zodado.Client/smbios/SmbiosType10.h"

#include "Norvik.Zodado.Client/smbios/Constants.h"
#include "Norvik.Zodado.Client/smbios/SmbiosRecordJson.h"

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

namespace {

// Every field in declaration order; Record is the record type, const or not.
template <class Record, class Visitor>
void VisitFields(Record& record, Visitor&& visit)
{
    visit(Constants::DeviceType, record.DeviceType);
    visit(Constants::DescriptionString, record.DescriptionString);
}

} // namespace

void to_json(nlohmann::ordered_json& json, const SmbiosType10& record)
{
    json = Detail::WriteRecord(record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

void from_json(const nlohmann::json& json, SmbiosType10& record)
{
    // The record is not const here, so the visitor gets references it can assign through.
    Detail::ReadRecord(json, record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
