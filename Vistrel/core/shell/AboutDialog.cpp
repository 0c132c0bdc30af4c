#include "Vistrel/core/shell/AboutDialog.h"

namespace Lumira {

void ShowAboutDialog(HWND) {}

} // namespace Lumira
