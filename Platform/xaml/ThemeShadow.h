// A theme shadow (ThemeShadow): the soft shadow that elements raised above
// its receivers (by the Z of their translation) cast onto them. The stand-in
// records its receivers; the browser form shades raised elements.
#pragma once

#include "Platform/xaml/Element.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform::Xaml {

class ThemeShadow : public Element {
public:
    explicit ThemeShadow(std::string name = {}) : Element("ThemeShadow", std::move(name)) {}

    // Held weakly: a receiver's tree may go before the shadow.
    void AddReceiver(const std::shared_ptr<Element>& receiver)
    {
        if (receiver)
            receivers_.push_back(receiver);
    }
    // The receivers that still live, in the order they were added.
    std::vector<std::shared_ptr<Element>> Receivers() const
    {
        std::vector<std::shared_ptr<Element>> live;
        for (const auto& weak : receivers_)
            if (auto receiver = weak.lock())
                live.push_back(std::move(receiver));
        return live;
    }

private:
    std::vector<std::weak_ptr<Element>> receivers_;
};

// Adds `receiver` to the shadow `shadow` when it is one; false otherwise.
inline bool AddShadowReceiver(const std::shared_ptr<Element>& shadow, const std::shared_ptr<Element>& receiver)
{
    auto* theme = dynamic_cast<ThemeShadow*>(shadow.get());
    if (theme)
        theme->AddReceiver(receiver);
    return theme != nullptr;
}

} // namespace Platform::Xaml
