// KREL diagnostics commands: the warranty date the firmware stores, and the
// disposal that closes the service clients' shared connection. The battery
// test's members and its SMBIOS facts (SystemID, BiosVersion, FamilyID,
// ProductName) belong to the same class.
//
// The warranty commands catch every failure and answer false. The first of
// them learns how the firmware stores the year (two or four digits) and keeps
// that for the process.
#pragma once

#include <string>
#include <string_view>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

class Diagnostics {
public:
    // SMBIOS product families of Norvik's platforms.
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_BUSINESS_NB = "6F1D_BSNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_NB = "6F1D_CSNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_X_NB = "6F1D_CXNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_GAMING_NB = "6F1D_CGNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_PREMIUM_NB = "6F1D_CPNBK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_PREMIUM_CNB = "6F1D_PRCNB1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_BUSINESS_PC = "6F1D_BSPCD1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_PC = "6F1D_CSPCD1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_PC_1C17 = "6F1D_1C17PC";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_GAMING_PC = "6F1D_CGPCD1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_WORKSTATION = "6F1D_WKSTN1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_GS = "6F1D_CSGSV1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_RPOS = "6F1D_RPOSM1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_MOBILITY = "6F1D_MOBLT1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_THINCLIENT = "6F1D_THNCL1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_MOBILE_THINCLIENT = "6F1D_MTHCL1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_TABLET = "6F1D_TABLT1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_OSTREK = "6F1D_OSTRK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_JUVRIK = "6F1D_JUVRK1";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_CONSUMER_CHROMEBOOK = "CRB";
    static constexpr std::string_view NORVIK_SMBIOS_FAMILY_MOBILE_RPOS = "6F1D_MRPOS1";

    // "N/A" until the battery test fills them from SMBIOS.
    static inline std::string SystemID = "N/A";
    static inline std::string BiosVersion = "N/A";
    static inline std::string FamilyID = "N/A";
    static inline std::string ProductName = "N/A";

    Diagnostics() = default;

    // The date in the current culture's short date form.
    bool GetWarranty(std::string& szWarranty) const;
    // A text that is no valid date for the firmware's year form sends nothing.
    bool SetWarranty(std::string_view szWarranty) const;

    // Closes the shared connection of every client of "NorvikSysInfoRpcEndpoint";
    // the next request of any of them opens it again.
    void Dispose() const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
