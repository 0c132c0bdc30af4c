// The bookkeeping operations of CDisplay: the driver's label, the trace line
// of a caller, the stored values and user text, and the pass-through road to
// the driver.
#include "Vistrel/display/Display.h"

#include "Vistrel/display/Driver.h"
#include "Vistrel/display/SdkDebugLog.h"

BOOL CDisplay::GetDriverLabel(std::string* label)
{
    return driver_ && label ? driver_->GetDriverVersion(label) : FALSE;
}

void CDisplay::TraceText(const std::string& text, DWORD level, DWORD)
{
    if (level < 256) {
        SdkDebugLog("%s", text.c_str());
    }
}

BOOL CDisplay::GetStoredValueB(DWORD* value) const
{
    if (!value) {
        return FALSE;
    }
    *value = storedValueB_;
    return TRUE;
}

BOOL CDisplay::GetUserText(std::string* text) const
{
    if (!text || userText_.empty()) {
        return FALSE;
    }
    *text = userText_;
    return TRUE;
}

DWORD CDisplay::ForwardQuery(DWORD a, DWORD b, DWORD c)
{
    return passThrough_ && driver_ ? driver_->ForwardQuery(a, b, c) : 0;
}

BOOL CDisplay::ForwardCheck(DWORD a, DWORD b, DWORD c) { return (ForwardQuery(a, b, c) & 0xFF) != 0 ? TRUE : FALSE; }

DWORD CDisplay::ForwardToDriver(DWORD a, DWORD b) { return driver_ ? driver_->ForwardToDriver(this, a, b) : 0; }
