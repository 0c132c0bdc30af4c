// Which of the all-in-one line's DDC channels serves a display, and the two
// tests the choice rests on.
#pragma once

#include "Vistrel/core/detection/ListedAdapter.h"
#include "Vistrel/plugins/ddc/IDdcChannel.h"

#include <cstdint>
#include <memory>

namespace Lumira {

class IProduct;

enum class DdcChannelKind { NorvikAIO, Quaro, Tazmir, Pellin };

// The platform test holds and the display is known to the displays plug-in;
// then whether the WMI brightness instance name holds "\<model id>\", or
// else the monitor's name says "all-in-one".
bool IsInternalPanelDisplay(IProduct* product, std::uint32_t display, bool (*platformTest)());

// The first rule that holds: the own panel of the Quaro platforms, the Marlo
// monitor, the Pellin platform's all-in-one panel, else the default.
DdcChannelKind SelectDdcChannelKind(IProduct* product, std::uint32_t display);

std::shared_ptr<IDdcChannel> MakeDdcChannel(DdcChannelKind kind, IProduct* product, std::uint32_t display);

} // namespace Lumira
