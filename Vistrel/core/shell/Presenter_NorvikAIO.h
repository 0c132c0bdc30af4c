// The presenter of the all-in-one line behind a page host: its view models
// and their names, the "close" command, the "zoom" setting, and
// "this.ddc_changed" kept as a page cookie.
#pragma once

#include "Vistrel/ui/HtmlPresenter.h"

#include <memory>

namespace Lumira {

class Presenter_NorvikAIO : public HtmlPresenter {
public:
    static constexpr std::int32_t MinimumZoom = 20;
    static constexpr std::int32_t MaximumZoom = 400;

    ~Presenter_NorvikAIO() override;

    bool Zoom(std::string_view name, std::string_view value) override;
    bool Execute(std::string_view command, std::string_view arguments) override;
    void Call(std::string_view key, std::string_view value) override;
    void CreateViewModels() override;
};

// The presenter attached to the host, with its zoom helper; the caller owns it.
std::unique_ptr<Presenter_NorvikAIO> CreatePresenter(IGui* host);

} // namespace Lumira
