// The process-wide monitor-configuration object: it maps each display's GDI
// device name to its monitor and that monitor to its physical-monitor handle,
// and serialises every monitor-configuration call under one critical section.
#pragma once

#include "Platform/core/WinTypes.h"

#include <map>
#include <mutex>
#include <string>

class VistaDDC {
public:
    // Made on first request; shared by every driver, owned by none.
    static VistaDDC& Instance();

    BOOL Enumerate();
    BOOL IsEnumerated();
    void MarkNotEnumerated();
    BOOL IsDDCSupported(const std::string& deviceName);
    BOOL GetCapabilitiesString(const std::string& deviceName, char* buffer /* 1024 bytes */);
    // The physical-monitor handle for a device name; null when unknown.
    // Callers hold the critical section while they use it.
    HANDLE FindHandle(const std::string& deviceName);
    std::recursive_mutex& CriticalSection() { return mutex_; }

    // Forgets the maps and the enumerated state (test fixture).
    void Reset();

private:
    VistaDDC() = default;

    std::recursive_mutex mutex_;
    bool enumerated_ = false;
    std::map<std::string, std::string> entryByDevice_; // GDI device name -> monitor entry key
    std::map<std::string, HANDLE> handleByEntry_;      // monitor entry key -> physical monitor
};
