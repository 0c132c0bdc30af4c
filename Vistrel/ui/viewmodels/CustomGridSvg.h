// The custom-grid preview of the partition page: the grid's inner edges as
// dashed lines on a 580 x 312 grey field.
#pragma once

#include "Vistrel/core/containers/DPRect.h"

#include <string>

namespace Lumira {

std::string BuildCustomGridSvg(const DPRects& rects);

} // namespace Lumira
