/*
 * Implements what drivers share: keeping their displays in the display system's map, and a
 * monitor-configuration road that reaches a monitor by its GDI device name through the VistaDDC
 * instance. The road's feature calls need that instance to be enumerated already and fail
 * otherwise; EnumerateDisplays or VistaRefresh does this beforehand. Displays are held by the
 * display system, so a driver adds and removes them there under its own lock.
 */
#include "Vistrel/display/Driver.h"

#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/VistaDDC.h"
#include "Vistrel/display/display_service/SMSCDriver.h"

#include <cstring>

namespace {

// The display's GDI device name, as the road reads it (room for 200 characters).
bool DeviceNameOf(CDisplay* display, std::string* name)
{
    char buffer[200];
    if (!display || !display->GetDeviceName(buffer, sizeof buffer)) {
        return false;
    }
    *name = buffer;
    return true;
}

} // namespace

// The instance is shared and not owned, so an enumeration or refresh through one driver is seen by
// the others that use it.
CDriver::CDriver() : vista_(&VistaDDC::Instance()) {}

CDriver::~CDriver() = default;

// The result of the enumeration is not passed on; a failure shows later, when the road's calls
// find the instance not enumerated.
BOOL CDriver::EnumerateDisplays()
{
    if (!vista_->IsEnumerated()) {
        vista_->Enumerate();
    }
    return TRUE;
}

BOOL CDriver::GetDriverName(std::string* name)
{
    if (!name) {
        return FALSE;
    }
    *name = driverName_;
    return TRUE;
}

BOOL CDriver::GetDriverVersion(std::string* version)
{
    if (!version) {
        return FALSE;
    }
    *version = version_;
    return TRUE;
}

BOOL CDriver::RemoveDisplays()
{
    CObjectLock lock(*this);
    if (auto* system = GetDisplaySystem()) {
        system->RemoveDisplaysOfKind(static_cast<int>(GetDriverKind()));
    }
    return TRUE;
}

// Answers TRUE even when there is no display system or no display and nothing was inserted.
BOOL CDriver::AddDisplay(DWORD displayId, std::shared_ptr<CDisplay> display)
{
    CObjectLock lock(*this);
    auto* system = GetDisplaySystem();
    if (!system || !display) {
        return TRUE;
    }
    // The API type fills the upper 32 bits and the id the lower ones, so equal ids of different
    // APIs do not collide: type 3 with id 5 gives 0x0000000300000005. The key must be built before
    // the display is moved away.
    const DisplayKey key = (static_cast<DisplayKey>(display->GetApiType()) << 32) | static_cast<DisplayKey>(displayId);
    system->InsertDisplay(key, std::move(display));
    return TRUE;
}

// Counts the whole map, including displays that other drivers added.
DWORD CDriver::GetDisplayCount()
{
    auto* system = GetDisplaySystem();
    return system ? static_cast<DWORD>(system->DisplayMapSize()) : 0;
}

CDriver* CDriver::GetServiceDriver() { return ServiceDriverInstance(); }

BOOL CDriver::VistaIsDDCSupported(CDisplay* display)
{
    std::string name;
    if (!vista_->IsEnumerated() || !DeviceNameOf(display, &name)) {
        return FALSE;
    }
    return vista_->IsDDCSupported(name);
}

BOOL CDriver::VistaRefresh()
{
    vista_->MarkNotEnumerated();
    return vista_->Enumerate();
}

BOOL CDriver::VistaSetVCPFeature(CDisplay* display, BYTE code, DWORD value)
{
    std::string name;
    if (!vista_->IsEnumerated() || !DeviceNameOf(display, &name)) {
        return FALSE;
    }
    return vista_->SetVCPFeature(name, code, value);
}

BOOL CDriver::VistaGetVCPFeature(CDisplay* display, BYTE code, DWORD* type, DWORD* maximum, DWORD* current)
{
    std::string name;
    if (!type || !maximum || !current || !vista_->IsEnumerated() || !DeviceNameOf(display, &name)) {
        return FALSE;
    }
    // The road returns the maximum before the current value, the reverse of how they are often
    // read. Locals keep the caller's three values untouched on failure.
    DWORD readCurrent = 0, readMaximum = 0;
    const BOOL ok = vista_->GetVCPFeature(name, code, &readMaximum, &readCurrent);
    if (ok) {
        *type = 0;
        *maximum = readMaximum;
        *current = readCurrent;
    }
    return ok;
}

BOOL CDriver::VistaGetCapString(CDisplay* display, char* buffer)
{
    std::string name;
    if (!buffer || !vista_->IsEnumerated() || !DeviceNameOf(display, &name)) {
        return FALSE;
    }
    return vista_->GetCapabilitiesString(name, buffer);
}

// The answer is fixed and no monitor is queried; the device name is looked up just to turn down a
// display that the road could not address.
BOOL CDriver::VistaGetDriverInfo(CDisplay* display, DriverInfoRecord* record)
{
    std::string name;
    if (!record || !vista_->IsEnumerated() || !DeviceNameOf(display, &name)) {
        return FALSE;
    }
    std::memset(record->name, 0, sizeof record->name);
    std::strcpy(record->name, "Vista API");
    record->apiNumber = 3;
    record->capabilityMask = 0x623;
    return TRUE;
}
