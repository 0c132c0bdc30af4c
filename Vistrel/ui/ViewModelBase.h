// A view model the pages address by name: data by key as JSON text, changes
// by key and text value, and calls.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/product/App.h"

#include <string>
#include <string_view>

namespace Lumira {

class HtmlPresenter;

class ViewModelBase {
public:
    explicit ViewModelBase(HtmlPresenter* presenter = nullptr) : presenter_(presenter) {}
    // Removes every registration the view model made; once the product is
    // gone its registrations went with it, and it is not touched.
    virtual ~ViewModelBase()
    {
        if (GetProduct() != nullptr) {
            listener_.UnlistenAll();
        }
    }
    ViewModelBase(const ViewModelBase&) = delete;
    ViewModelBase& operator=(const ViewModelBase&) = delete;

    // True when the key is known; `out` is set for keys that answer JSON.
    virtual bool GetData(std::string_view, std::string&) { return false; }
    virtual bool SetData(std::string_view, std::string_view) { return false; }
    virtual bool Call(std::string_view, std::string_view, std::string&) { return false; }
    virtual std::string GetName() const { return name_; }
    void SetPresenter(HtmlPresenter* presenter) { presenter_ = presenter; }

protected:
    void SetName(std::string name) { name_ = std::move(name); }
    HtmlPresenter* Presenter() const { return presenter_; }
    EventListener& Listener() { return listener_; }

private:
    HtmlPresenter* presenter_;
    std::string name_;
    EventListener listener_;
};

// A view model without keys of its own (the names the pages expect exist).
class EmptyViewModel : public ViewModelBase {
public:
    EmptyViewModel(HtmlPresenter* presenter, std::string name) : ViewModelBase(presenter) { SetName(std::move(name)); }
};

} // namespace Lumira
