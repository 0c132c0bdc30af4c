// The partition message popup as the grid editor uses it: a short help text
// beside the cursor, its text cleared and the popup hidden. The popup itself
// installs its object here; until one is installed the editor's hints show
// nothing. The fixture's reset removes it.
#pragma once

#include "Vistrel/partition/CurrentInstance.h"

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lumira {

class IPartitionMessagePopup {
public:
    virtual ~IPartitionMessagePopup() = default;

    // Beside the cursor, moved first to the centre of `screen`'s work area
    // when it is not 0; `owner` (may be null) keeps it inside its rectangle.
    virtual void ShowMessage(HWND owner, const std::string& title, const std::string& text,
                             std::uint32_t screen) = 0;
    // Empties the shown text.
    virtual void ClearText() = 0;
    virtual void Hide() = 0;
};

inline void SetPartitionMessagePopup(std::shared_ptr<IPartitionMessagePopup> popup)
{
    CurrentInstance<IPartitionMessagePopup>::Set(std::move(popup));
}

inline std::shared_ptr<IPartitionMessagePopup> PartitionMessagePopup()
{
    return CurrentInstance<IPartitionMessagePopup>::Get();
}

} // namespace Lumira
