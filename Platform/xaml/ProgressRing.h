// A progress ring (ProgressRing): spinning while IsActive.
#pragma once

#include "Platform/xaml/Element.h"

namespace Platform::Xaml {

class ProgressRing : public Element {
public:
    explicit ProgressRing(std::string name = {}) : Element("ProgressRing", std::move(name)) {}
    bool IsActive() const { return SwitchOr("IsActive", false); }
    void IsActive(bool active) { SetProperty("IsActive", active); }
};

} // namespace Platform::Xaml
