// A vendor's driver before its library road is built: it has the vendor's
// name, type and kind, and its library never loads, so selection falls back
// as it does when the vendor's library is missing.
#pragma once

#include "Vistrel/display/Driver.h"

class CPendingVendorDriver : public CDriver {
public:
    CPendingVendorDriver(std::string name, DWORD type, DWORD kind) : kind_(kind)
    {
        driverName_ = std::move(name);
        driverType_ = type;
        owner_ = this;
    }

    BOOL LoadLib() override { return FALSE; }
    BOOL UnloadLib() override { return TRUE; }
    BOOL GetCardInfo(DWORD, CardInfo*) override { return FALSE; }
    BOOL GetEdidData(CDisplay*, BYTE*, DWORD*) override { return FALSE; }
    BOOL GetDriverInfo(DriverInfoRecord*) override { return FALSE; }
    BOOL SetDisplayString(CDisplay*, const std::string&) override { return FALSE; }
    DWORD GetDriverKind() override { return kind_; }

private:
    DWORD kind_;
};
