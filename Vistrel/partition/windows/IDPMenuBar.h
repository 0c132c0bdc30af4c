// The title-bar menu button as the window tracker holds it: started once
// with the tracker; its window owns the send-to panel that the button opens.
#pragma once

#include "Platform/core/WinTypes.h"

namespace Lumira {

class IDPMenuBar {
public:
    virtual ~IDPMenuBar() = default;
    // A second start does nothing.
    virtual void Start() = 0;
    virtual HWND Window() const = 0;
};

} // namespace Lumira
