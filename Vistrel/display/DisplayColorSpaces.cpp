// The colour-space list of CDisplay, taken from its colour maths: count,
// names, search by containment, the names in force, profile type, panel id.
#include "Vistrel/display/Display.h"

#include "Vistrel/display/colormath/ColorMathDisplay.h"

BOOL CDisplay::RefreshColorSpaceNames()
{
    // The colour maths leaves a list alone when it has no names.
    std::vector<std::string> names;
    const bool found = colorMath_->GetColorSpaceNames(names);
    colorSpaceNames_ = found ? std::move(names) : std::vector<std::string>{};
    return found ? TRUE : FALSE;
}

BOOL CDisplay::GetColorSpaceCount(DWORD* count)
{
    if (!colorMath_ || !count) {
        return FALSE;
    }
    const BOOL result = colorSpaceNames_.empty() ? RefreshColorSpaceNames() : TRUE;
    *count = static_cast<DWORD>(colorSpaceNames_.size());
    return result;
}

BOOL CDisplay::GetColorSpaceNames(std::vector<std::string>* names)
{
    if (!colorMath_ || !names) {
        return FALSE;
    }
    const BOOL result = RefreshColorSpaceNames();
    names->insert(names->end(), colorSpaceNames_.begin(), colorSpaceNames_.end());
    return result;
}

int CDisplay::FindColorSpace(const std::string& text)
{
    // Without colour maths nothing is found; 0 would name its first colour space.
    if (!colorMath_) {
        return -1;
    }
    std::vector<std::string> names;
    if (!colorMath_->GetColorSpaceNames(names)) {
        return -1;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].find(text) != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

BOOL CDisplay::GetCurrentColorSpace(std::string* name) const
{
    if (!name) {
        return FALSE;
    }
    *name = currentColorSpace_;
    return TRUE;
}

BOOL CDisplay::GetPreviousColorSpace(std::string* name) const
{
    if (!name) {
        return FALSE;
    }
    *name = previousColorSpace_;
    return TRUE;
}

int CDisplay::GetColorProfileType() { return colorMath_ ? colorMath_->GetColorProfileType(currentColorSpace_) : 0; }

BOOL CDisplay::GetPanelId(std::string* id)
{
    return colorMathReady_ && colorMath_ && id ? colorMath_->GetPanelId(*id) : FALSE;
}
