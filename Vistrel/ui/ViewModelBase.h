// A view model the pages address by name: data by key as JSON text, changes
// by key and text value, and calls. It hears plug-in events through its
// listener; the base registers for none and ignores every event.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/product/App.h"

#include <atomic>
#include <string>
#include <string_view>

namespace Lumira {

class HtmlPresenter;

class ViewModelBase : public IDataEvent, public IPluginEvent, public ISystemEvent {
public:
    ViewModelBase() = default;
    explicit ViewModelBase(HtmlPresenter* presenter) : presenter_(presenter) {}
    ViewModelBase(HtmlPresenter* presenter, std::string name) : presenter_(presenter), name_(std::move(name)) {}
    // Removes every registration the view model made; once the product is
    // gone its registrations went with it, and it is not touched.
    ~ViewModelBase() override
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
    // Plug-in threads read the link while the page's thread replaces it.
    void SetPresenter(HtmlPresenter* presenter) { presenter_.store(presenter); }

    void OnDataEvent(std::uint32_t, const DataEventArgs*) override {}
    void OnPluginState(std::uint32_t, std::int32_t) override {}
    void OnSystemEvent(std::uint32_t, const SystemEventArgs*) override {}

protected:
    void SetName(std::string name) { name_ = std::move(name); }
    HtmlPresenter* Presenter() const { return presenter_.load(); }
    // Hands the text to the page's "update_Data" through a job on the page's
    // window thread, as plug-in threads call this; nothing without a page or text.
    void Push(const std::string& text) const;
    EventListener& Listener() { return listener_; }

private:
    std::atomic<HtmlPresenter*> presenter_{nullptr};
    std::string name_;
    EventListener listener_;
};

// A view model without keys of its own (the names the pages expect exist).
class EmptyViewModel : public ViewModelBase {
public:
    EmptyViewModel(HtmlPresenter* presenter, std::string name) : ViewModelBase(presenter, std::move(name)) {}
};

} // namespace Lumira
