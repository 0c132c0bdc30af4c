/*
 * Maps the type 1 record to and from JSON through a single list of key and field pairs, so reading
 * and writing cannot disagree on a key. A field left out of the list would be neither written nor
 * read, with no error.
 */
#include "Norvik.Zodado.Client/smbios/SmbiosType1.h"

#include "Norvik.Zodado.Client/smbios/Constants.h"
#include "Norvik.Zodado.Client/smbios/SmbiosRecordJson.h"

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

namespace {

// Every field in declaration order; Record is the record type, const or not.
template <class Record, class Visitor>
void VisitFields(Record& record, Visitor&& visit)
{
    visit(Constants::UUID1, record.UUID1);
    visit(Constants::UUID2, record.UUID2);
    visit(Constants::UUID3, record.UUID3);
    visit(Constants::UUID4, record.UUID4);
    visit(Constants::WakeupType, record.WakeupType);
    visit(Constants::Manufacturer, record.Manufacturer);
    visit(Constants::ProductName, record.ProductName);
    visit(Constants::Version, record.Version);
    visit(Constants::SerialNumber, record.SerialNumber);
    visit(Constants::SkuNumber, record.SkuNumber);
    visit(Constants::Family, record.Family);
}

} // namespace

void to_json(nlohmann::ordered_json& json, const SmbiosType1& record)
{
    // The lambda lets the record's constness pick the VisitFields instance, const for writing.
    json = Detail::WriteRecord(record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

void from_json(const nlohmann::json& json, SmbiosType1& record)
{
    // Members in the JSON that no visit call names are ignored, and a throw can leave the record
    // partly filled.
    Detail::ReadRecord(json, record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
