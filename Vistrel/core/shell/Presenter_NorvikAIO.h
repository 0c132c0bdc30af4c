// The presenter of the all-in-one line behind a page host: its view models
// and their names, and "this.ddc_changed" kept as a page cookie.
#pragma once

#include "Vistrel/ui/HtmlPresenter.h"

#include <memory>

namespace Lumira {

class Presenter_NorvikAIO : public HtmlPresenter {
public:
    ~Presenter_NorvikAIO() override;

    void Call(std::string_view key, std::string_view value) override;
    void CreateViewModels() override;
};

// The presenter attached to the host, with its zoom helper; the caller owns it.
std::unique_ptr<Presenter_NorvikAIO> CreatePresenter(IGui* host);

} // namespace Lumira
