// STUB: stands in until the icon files are written; replaced at merge.
#include "Vistrel/appsync/AppSyncIcons.h"

namespace Lumira {

std::u16string GetIconFolder(IStorage&) { return {}; }
std::int32_t FindPngEncoder(GUID&) { return -1; }
void SaveIconsTo(const std::u16string&, const std::map<std::u16string, HICON>&) {}
void ExportIconsTo(const std::u16string&, const AppSync::_SETTING*, std::int32_t, AppSyncConfig&) {}

} // namespace Lumira
