// One entry of the home page's menu: its header, icon, fixed number (1 to 6),
// whether its page is the one shown, and the automation id and name the
// accessible list announces it by. Every set raises its change notice.
#pragma once

#include "Platform/xaml/ObservableObject.h"

#include <cstdint>
#include <string>

namespace Norvik::AmporaClient::Model {

class MenuList : public Platform::Xaml::ObservableObject {
public:
    NORVIK_NOTIFYING_PROPERTY(std::string, Header)
    NORVIK_NOTIFYING_PROPERTY(std::string, Status)
    NORVIK_NOTIFYING_PROPERTY(std::string, ImageIcon)
    NORVIK_NOTIFYING_PROPERTY(std::int32_t, Id)
    NORVIK_NOTIFYING_PROPERTY(bool, IsOpened)
    NORVIK_NOTIFYING_PROPERTY(std::string, AutomationId)
    NORVIK_NOTIFYING_PROPERTY(std::string, AutomationName)
};

} // namespace Norvik::AmporaClient::Model
