// Event-argument records of the schedule editor's class-level events.
#pragma once

namespace Norvik::AmporaClientLibrary::Model {

struct ValidationEventArgs {
    bool IsValidInput = false;
};

struct PeakStatusEventArgs {
    bool IsEnabled = false;
};

// The empty argument of plain events.
struct EmptyEventArgs {};

} // namespace Norvik::AmporaClientLibrary::Model
