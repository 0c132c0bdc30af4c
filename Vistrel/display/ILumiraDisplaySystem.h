// The display system's interface, in its slot order.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <list>
#include <string>

class CDisplay;
struct DriverInfoRecord;

// Kind bit in the high 32 bits, the driver's display id in the low 32 bits.
using DisplayKey = std::uint64_t;

namespace LumiraSDK {

class ILumiraDisplaySystem {
public:
    virtual int Init(const char* appName) = 0;
    virtual void Release() = 0;
    virtual bool EnumeratePrimaryAdapter(int ddcMode) = 0;
    virtual bool EnumerateAdapters(int ddcMode) = 0;
    virtual bool EnumerateAdaptersAlt(int ddcMode) = 0;
    virtual bool GetDriverNames(std::list<std::string>& names) = 0;
    virtual bool GetDriverNamesArray(char (*names)[200], int* count) = 0;
    virtual int GetDriverInfo(DriverInfoRecord* record) = 0;
    virtual CDisplay* GetNextDisplay() = 0;
    virtual CDisplay* GetPreviousDisplay() = 0;
    virtual CDisplay* GetFirstDisplay() = 0;
    virtual CDisplay* GetLastDisplay() = 0;
    virtual CDisplay* GetCurrentDisplay() = 0;
    virtual bool GetDisplayCount(int* count) = 0;
    virtual bool SelectDisplay(CDisplay* display) = 0;
    virtual CDisplay* FindDisplay(DisplayKey key) = 0;
    virtual bool RemoveDisplaysOfKind(int kind) = 0;

protected:
    ~ILumiraDisplaySystem() = default;
};

} // namespace LumiraSDK
