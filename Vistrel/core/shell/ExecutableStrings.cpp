/*
 * Holds the built-in texts in one read-only map from string id to text, built on the first call
 * and shared by every caller after that.
 */
#include "Vistrel/core/shell/ExecutableStrings.h"

namespace Lumira {

// The reference stays valid until the process's static objects are destroyed, so callers needn't
// copy the map. The ids have gaps (104 is followed by 115), so a lookup must handle an id that
// isn't there.
const std::map<UINT, std::string>& ExecutableStrings()
{
    // Initialised once even when several threads make the first call together. Ids must be unique:
    // of two entries with the same id the map keeps one, without an error. The texts of 168 and
    // 169 are repeated as fallbacks in MainWndProc.cpp, so change them in both places.
    static const std::map<UINT, std::string> strings = {
        {103, "Exit"},
        {104, "About"},
        {115, "No change"},
        {118, "Technicolor"},
        {121, "Standard"},
        {123, "Reading"},
        {126, "Disable Screen Layouts"},
        {127, "Enable Screen Layouts"},
        {128, "Identify Layout"},
        {129, "Find Windows"},
        {134, "Screen Layouts"},
        {140, "Default"},
        {142, "Movie"},
        {143, "Gaming"},
        {144, "Night"},
        {148, "Low Blue Light"},
        {152, "Switch to HDMI Input"},
        {153, "Advanced"},
        {154, "Display Mode"},
        {161, "Web (sRGB)"},
        {162, "Printing and Imaging (Adobe RGB)"},
        {163, "Photos and Videos (DCI-P3)"},
        {165, "Native"},
        {166, "Vivid"},
        {167, "Norvik Brivo+"},
        {168, "Brightness cannot be adjusted when HDR is ON."},
        {169, "Brightness cannot be adjusted when in Norvik Brivo+ or Low Blue Light Modes."},
        {170, "Photos and Videos"},
        {171, "Desktop Setting"},
        {172, "Edge web browser"},
        {173, "Chrome browser"},
        {174, "MS Word"},
        {175, "MS Excel"},
        {176, "Netflix App"},
        {177, "Windows Movie and TV"},
        {178, "iQiyi"},
        {179, "sMedio True DVD for Norvik"},
        {180, "Click to Undo the last action."},
        {181, "Click to Save the Customized setting."},
        {182, "Click to Exit edit mode without savinig."},
        {183, "Click to select and highlight the line.  Then click the Trash can to remove."},
        {184, "Erase all Layouts."},
        {185, "The Layout is too small."},
        {186, "First left click creates a horizontal boundary line\nSecond left rotates to vertical boundary line\n"
              "Third left click deletes the boundary line.\n"},
    };
    return strings;
}

} // namespace Lumira
