// JSON keys of the SMBIOS module's requests, replies and structure records.
// Internal to the client.
#pragma once

#include <string_view>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK {

// Each string is a member name in the JSON exchanged with the service, so changing its text breaks
// that agreement although the code still compiles. The request classes, SMBiosHelper::ReadList and
// the type 0 and type 1 field visitors take their keys from here. A record key that matches
// nothing in the JSON raises no error: ReadField just leaves the field at its default.
class Constants {
public:
    static constexpr std::string_view ResultJsonName = "result";
    // Both request classes write this key, with the SMBIOS type number as its value.
    static constexpr std::string_view TypeJsonName = "type";
    // Written by ReadTypeRequests alone, for the reads that pick one field by its offset.
    static constexpr std::string_view IndexJsonName = "index";
    // Holds how many structures a list reply has, not an entry. The entries are members named by
    // number, so a count of 3 goes with "1", "2" and "3".
    static constexpr std::string_view InstanceJsonName = "instance";

    // Text forms of type numbers, distinct from the integer sent under TypeJsonName.
    static constexpr std::string_view SmbiosType0String = "type0";
    static constexpr std::string_view SmbiosType1String = "type1";
    static constexpr std::string_view SmbiosType4String = "type4";
    static constexpr std::string_view SmbiosType10String = "type10";
    static constexpr std::string_view SmbiosType11String = "type11";

    // Type 0
    static constexpr std::string_view BiosStartingAddressSegment = "biosStartingAddressSegment";
    static constexpr std::string_view RomSize = "romSize";
    // The type 0 record holds the characteristics in two 32-bit members, this one and the next.
    static constexpr std::string_view BiosCharacteristics1 = "biosCharacteristics1";
    static constexpr std::string_view BiosCharacteristics2 = "biosCharacteristics2";
    // Read into the record field wBiosCharacteristicsExtensionBytes, whose name has a prefix that
    // the key lacks.
    static constexpr std::string_view BiosCharacteristicsExtensionBytes = "biosCharacteristicsExtensionBytes";
    static constexpr std::string_view SystemBIOSMajorRelease = "systemBIOSMajorRelease";
    static constexpr std::string_view SystemBIOSMinorRelease = "systemBIOSMinorRelease";
    static constexpr std::string_view EmbeddedContollerMajorRelease = "embeddedContollerMajorRelease";
    static constexpr std::string_view EmbeddedContollerMinorRelease = "embeddedContollerMinorRelease";
    static constexpr std::string_view Vendor = "vendor";
    static constexpr std::string_view BiosVersion = "biosVersion";
    static constexpr std::string_view BiosReleaseDate = "biosReleaseDate";

    // Type 1
    static constexpr std::string_view UUID1 = "uuid1";
    // The four UUID keys carry 32 bits each, 128 in all. SmbiosType1 keeps them as signed
    // integers, so a part whose top bit is set is negative there.
    static constexpr std::string_view UUID2 = "uuid2";
    static constexpr std::string_view UUID3 = "uuid3";
    static constexpr std::string_view UUID4 = "uuid4";
    static constexpr std::string_view WakeupType = "wakeupType";
    static constexpr std::string_view Manufacturer = "manufacturer";
    static constexpr std::string_view ProductName = "productName";
    // The plain key belongs to type 1; the BIOS and processor versions have keys of their own.
    static constexpr std::string_view Version = "version";
    static constexpr std::string_view SerialNumber = "serialNumber";
    static constexpr std::string_view SkuNumber = "skuNumber";
    static constexpr std::string_view Family = "family";

    // Type 2
    static constexpr std::string_view FeatureFlags = "featureFlags";
    static constexpr std::string_view ChassisHandle = "chassisHandle";
    static constexpr std::string_view BoardType = "boardType";
    static constexpr std::string_view NumberOfContainedObjectHandles = "numberOfContainedObjectHandles";
    static constexpr std::string_view ContainedObjectHandles = "containedObjectHandles";
    static constexpr std::string_view Product = "product";
    static constexpr std::string_view AssetTag = "assetTag";
    static constexpr std::string_view LocationInChassis = "locationInChassis";

    // Type 4
    static constexpr std::string_view ProcessorType = "processorType";
    static constexpr std::string_view ProcessorFamily = "processorFamily";
    static constexpr std::string_view ProcessorID1 = "processorID1";
    static constexpr std::string_view ProcessorID2 = "processorID2";
    static constexpr std::string_view Voltage = "valtage";
    static constexpr std::string_view ExternalClock = "externalClock";
    static constexpr std::string_view MaxSpeed = "maxSpeed";
    static constexpr std::string_view CurrentSpeed = "currentSpeed";
    static constexpr std::string_view Status = "status";
    static constexpr std::string_view ProcessorUpgrade = "processorUpgrade";
    // The cache keys are for handles, 16-bit numbers that refer to other SMBIOS structures, not
    // for cache sizes.
    static constexpr std::string_view L1CacheHandle = "l1CacheHandle";
    static constexpr std::string_view L2CacheHandle = "l2CacheHandle";
    static constexpr std::string_view L3CacheHandle = "l3CacheHandle";
    static constexpr std::string_view CoreCount = "coreCount";
    static constexpr std::string_view CoreEnable = "coreEnable";
    static constexpr std::string_view ThreadCount = "threadCount";
    static constexpr std::string_view ProcessorCharacteristics = "processorCharacteristics";
    static constexpr std::string_view SocketDesignation = "socketDesignation";
    static constexpr std::string_view ProcessorManufacturer = "processorManufacturer";
    static constexpr std::string_view ProcessorVersion = "processorVersion";
    static constexpr std::string_view PartNumber = "partNumber";

    // Type 10
    static constexpr std::string_view DeviceType = "deviceType";
    static constexpr std::string_view DescriptionString = "descriptionString";

    // Type 11
    static constexpr std::string_view Count = "count";
    // Goes with Count, which concerns the strings inside one type 11 structure, whereas
    // InstanceJsonName counts whole structures in a reply.
    static constexpr std::string_view String = "string";
};

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK
