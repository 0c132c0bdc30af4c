/*
 * Maps the baseboard record to and from JSON through a single list of name and field pairs.
 * to_json walks that list over a const record and from_json over a mutable one, so a name changed
 * in VisitFields changes for both directions at once.
 */
#include "Norvik.Zodado.Client/smbios/SmbiosType2.h"

#include "Norvik.Zodado.Client/smbios/Constants.h"
#include "Norvik.Zodado.Client/smbios/SmbiosRecordJson.h"

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

namespace {

// Every field in declaration order; Record is the record type, const or not.
template <class Record, class Visitor>
void VisitFields(Record& record, Visitor&& visit)
{
    visit(Constants::FeatureFlags, record.FeatureFlags);
    visit(Constants::ChassisHandle, record.ChassisHandle);
    visit(Constants::BoardType, record.BoardType);
    visit(Constants::NumberOfContainedObjectHandles, record.NumberOfContainedObjectHandles);
    visit(Constants::ContainedObjectHandles, record.ContainedObjectHandles);
    visit(Constants::Manufacturer, record.Manufacturer);
    visit(Constants::Product, record.Product);
    visit(Constants::Version, record.Version);
    visit(Constants::SerialNumber, record.SerialNumber);
    visit(Constants::AssetTag, record.AssetTag);
    visit(Constants::LocationInChassis, record.LocationInChassis);
}

} // namespace

void to_json(nlohmann::ordered_json& json, const SmbiosType2& record)
{
    // The generic lambda is needed because VisitFields is a template: its bare name cannot be
    // passed as a callable until the record and visitor types are known.
    json = Detail::WriteRecord(record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

void from_json(const nlohmann::json& json, SmbiosType2& record)
{
    Detail::ReadRecord(json, record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
