#include "Vistrel/core/shell/ExecutableStrings.h"

namespace Lumira {

const std::map<UINT, std::string>& ExecutableStrings()
{
    static const std::map<UINT, std::string> strings = {
        {103, "Exit"},
        {104, "About"},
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
    };
    return strings;
}

} // namespace Lumira
