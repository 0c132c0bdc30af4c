// CLumiraDisplaySystem: the entry of the display layer. It keeps the display
// objects by DisplayKey (ascending key order is the walking order), walks them
// with a cursor, remembers which drivers produced displays, and owns the
// layer's process-wide objects: the two trace logs, the display cache and the
// capability-string object.
#pragma once

#include "Vistrel/display/ILumiraDisplaySystem.h"
#include "Vistrel/display/MonitorInfoEntry.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDriver;
class CTraceLog;

using DisplayMap = std::map<DisplayKey, std::shared_ptr<CDisplay>>;

class CLumiraDisplaySystem final : public LumiraSDK::ILumiraDisplaySystem {
public:
    int Init(const char* appName) override;
    void Release() override;
    bool EnumeratePrimaryAdapter(int ddcMode) override;
    bool EnumerateAdapters(int ddcMode) override;
    bool EnumerateAdaptersAlt(int ddcMode) override;
    bool GetDriverNames(std::list<std::string>& names) override;
    // `*count` on entry: the caller's 200-character slots; only that many are filled.
    bool GetDriverNamesArray(char (*names)[200], int* count) override;
    int GetDriverInfo(DriverInfoRecord* record) override;
    CDisplay* GetNextDisplay() override;
    CDisplay* GetPreviousDisplay() override;
    CDisplay* GetFirstDisplay() override;
    CDisplay* GetLastDisplay() override;
    CDisplay* GetCurrentDisplay() override;
    bool GetDisplayCount(int* count) override;
    bool SelectDisplay(CDisplay* display) override;
    CDisplay* FindDisplay(DisplayKey key) override;
    bool RemoveDisplaysOfKind(int kind) override;

    // The process-wide driver for a name; unknown names give the GDI driver.
    CDriver* GetDriverByName(const std::string& name);

    // Trace logs (the process-wide main and detail logs are made by Init).
    static int Trace(CTraceLog* log, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    static int TraceHexDump(CTraceLog* log, std::size_t count, const unsigned char* bytes);

    // For the drivers: an entry already under the key stays.
    void InsertDisplay(DisplayKey key, std::shared_ptr<CDisplay> display);
    std::size_t DisplayMapSize();
    DisplayMap DisplayMapCopy();

    const std::vector<std::string>& UsedDriverNames() const { return usedDriverNames_; }
    const std::vector<MonitorListEntry>& MonitorList() const { return monitorList_; }
    const std::string& CurrentDriverName() const { return currentDriverName_; }
    const std::string& ApplicationName() const { return appName_; }
    const std::string& SdkRegistryKey() const { return sdkRegistryKey_; }

private:
    friend CLumiraDisplaySystem* CreateDisplaySystem();
    CLumiraDisplaySystem() = default;
    ~CLumiraDisplaySystem() = default;

    void ClearDisplays();
    void SetCursorToFirst();
    void SetCursorToEnd();
    void BeginEnumeration(int ddcMode);
    bool TryName(const std::string& name, class CEnumeration& enumeration, bool keepMonitorList);
    bool EnumerateWithRule(int ddcMode, bool alternative);
    void FinishAdapterEnumeration();

    std::mutex mapMutex_; // drivers add and remove displays from their own threads
    DisplayMap displays_;
    DisplayMap::iterator cursor_ = displays_.end();
    std::vector<MonitorListEntry> monitorList_;
    std::vector<std::string> usedDriverNames_;
    std::string currentDriverName_;
    int ddcMode_ = 0;
    std::string appName_;
    std::string sdkRegistryKey_;
};

// Allocates an empty display system and makes it the process-wide one.
CLumiraDisplaySystem* CreateDisplaySystem();
// The display system last created; null once it is released.
CLumiraDisplaySystem* GetDisplaySystem();

// A copy of the display map taken at the end of the last successful enumeration.
DisplayMap GetDisplaySnapshot();
void ReplaceDisplaySnapshot(DisplayMap map);

// The capability-string object the display system makes at Init (Capstring.cpp).
void CreateCapabilityStringObject();
void ReleaseCapabilityStringObject();
