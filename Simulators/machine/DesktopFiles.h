// The files behind the default desktop's applications (DesktopBuilders.h):
// each application's icon, and the packaged application's install folder
// with its AppxManifest.xml (display name, logo) and the logo picture, and
// the browser's and the packaged application's program files.
#pragma once

namespace Simulators {

// Under the state root's drive C; what is there already is replaced. False
// when a file cannot be written.
[[nodiscard]] bool WriteDefaultDesktopFiles();

} // namespace Simulators
