// CNVNODDCDriver: the NVIDIA desktop view query and the colour-pipeline writes.
#pragma once

#include "Vistrel/display/nvidia/NVEnumDriver.h"

class CNVNODDCDriver : public virtual CNVEnumDriver {
public:
    CNVNODDCDriver();

    // True when the display's desktop path shows more than one monitor.
    BOOL GetViewClone(CDisplay* display, std::string* buffer) override;
    BOOL SetViewClone(CDisplay*, const std::string&) override { return FALSE; }
    // `record` is one colour-pipeline record whose two table pointers each
    // point at a table of 12288 bytes.
    BOOL SetDisplayGamutNv(CDisplay* display, const void* record, DWORD size) override;
    BOOL SetDisplayGamma(CDisplay* display, const void* record, DWORD size) override;
    // The same with the caller's data block, which the record points at.
    BOOL SetDisplayGamutEx(CDisplay* display, const void* record, DWORD size) override;

protected:
    DWORD CapabilityMask() const override { return 0xE80020; }

private:
    BOOL ApplyColorPipeline(CNVDisplay* display, NV_COLOR_PIPELINE& record);
    BOOL SetWithOwnTables(CDisplay* display, const void* record, DWORD size);
};
