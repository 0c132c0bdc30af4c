// The binding to the graphics control library: one module handle for the
// process, shared by every Intel control-library driver. The module is loaded
// only inside ctlInit; each entry is looked up by name at every call, so no
// module or no entry gives kErrorNotLoaded.
#pragma once

#include "Platform/vendor/igcl/IgclApi.h"

namespace IgclBinding {

using namespace Platform::Igcl;

// Loads "ControlLib.dll" when no module is loaded. A record whose application
// major version is above 1, or a failed load, gives kErrorInitFailed.
Result ctlInit(InitArgs* args, ApiHandle* handle);
// Closes the session, then frees the module; the next ctlInit loads it again.
Result ctlClose(ApiHandle handle);
Result ctlEnumerateDevices(ApiHandle handle, std::uint32_t* count, DeviceHandle* devices);
Result ctlEnumerateDisplayOutputs(DeviceHandle device, std::uint32_t* count, OutputHandle* outputs);
Result ctlGetDisplayProperties(OutputHandle output, DisplayProperties* properties);
Result ctlPanelDescriptorAccess(OutputHandle output, DescriptorAccess* access);
Result ctlI2CAccess(OutputHandle output, I2CAccess* access);
Result ctlPixelTransformationGetConfig(OutputHandle output, PipeGetConfig* config);
Result ctlPixelTransformationSetConfig(OutputHandle output, PipeSetConfig* config);

bool IsLoaded();

} // namespace IgclBinding
