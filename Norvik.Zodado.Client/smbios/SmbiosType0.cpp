/*
 * Maps the type 0 record to and from JSON. One list of key and field pairs, VisitFields, serves
 * both directions: to_json passes it to WriteRecord and from_json to ReadRecord, so a new field
 * needs one visit call here besides its key and its member. The order of the calls sets the member
 * order of the output.
 */
#include "Norvik.Zodado.Client/smbios/SmbiosType0.h"

#include "Norvik.Zodado.Client/smbios/Constants.h"
#include "Norvik.Zodado.Client/smbios/SmbiosRecordJson.h"

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects {

namespace {

// Every field in declaration order; Record is the record type, const or not.
template <class Record, class Visitor>
void VisitFields(Record& record, Visitor&& visit)
{
    visit(Constants::BiosStartingAddressSegment, record.BiosStartingAddressSegment);
    visit(Constants::RomSize, record.RomSize);
    visit(Constants::BiosCharacteristics1, record.BiosCharacteristics1);
    visit(Constants::BiosCharacteristics2, record.BiosCharacteristics2);
    // The one pair here whose constant and field names differ.
    visit(Constants::BiosCharacteristicsExtensionBytes, record.wBiosCharacteristicsExtensionBytes);
    visit(Constants::SystemBIOSMajorRelease, record.SystemBIOSMajorRelease);
    visit(Constants::SystemBIOSMinorRelease, record.SystemBIOSMinorRelease);
    visit(Constants::EmbeddedContollerMajorRelease, record.EmbeddedContollerMajorRelease);
    visit(Constants::EmbeddedContollerMinorRelease, record.EmbeddedContollerMinorRelease);
    visit(Constants::Vendor, record.Vendor);
    visit(Constants::BiosVersion, record.BiosVersion);
    visit(Constants::BiosReleaseDate, record.BiosReleaseDate);
}

} // namespace

void to_json(nlohmann::ordered_json& json, const SmbiosType0& record)
{
    // VisitFields is a template and cannot be passed by its bare name, so a lambda wraps it; the
    // record is const here and mutable when reading.
    json = Detail::WriteRecord(record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

void from_json(const nlohmann::json& json, SmbiosType0& record)
{
    Detail::ReadRecord(json, record, [](auto& r, auto&& visit) { VisitFields(r, visit); });
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK::JsonObjects
