// The presenter behind a page host: it keeps the view models by name, turns
// the page's calls into view-model calls ("name.item" keys), keeps the
// page's cookies and zooms the host.
#pragma once

#include "Vistrel/ui/Cookies.h"
#include "Vistrel/ui/HtmlDlgZoomHelper.h"
#include "Vistrel/ui/IGui.h"
#include "Vistrel/ui/ViewModelBase.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Lumira {

class HtmlPresenter {
public:
    static constexpr std::uint32_t SaveCookiesJobId = 1026;

    HtmlPresenter() = default;
    virtual ~HtmlPresenter();
    HtmlPresenter(const HtmlPresenter&) = delete;
    HtmlPresenter& operator=(const HtmlPresenter&) = delete;

    // Presenter-level values ("dpi", "zoom").
    virtual bool GetValue(std::string_view name, std::string& out);
    virtual bool Zoom(std::string_view name, std::string_view value);
    virtual bool Execute(std::string_view command, std::string_view arguments);
    virtual bool getData(std::string_view key, std::string& out);
    virtual bool setData(std::string_view key, std::string_view value);
    virtual std::string call(std::string_view key, std::string_view argument);
    bool GetCookie(std::string_view name, std::string& value) const;
    void SetCookie(std::string_view name, std::string_view value);
    // Keeps the host, recreates the view models.
    void Attach(IGui* gui);
    // A value for the page.
    virtual void Call(std::string_view key, std::string_view value);
    // Page updates from any thread: "update_Data" with the text.
    void UpdateData(std::string_view text);
    void UpdateValue(std::int32_t code, std::int32_t value, std::string_view text);
    // While restricted only the presenter's own keys resolve.
    void SetState(bool restricted) { restricted_.store(restricted); }
    void SetZoomHelper(std::unique_ptr<HtmlDlgZoomHelper> helper);
    HtmlDlgZoomHelper* GetZoomHelper() const { return zoom_.get(); }
    // "name.item": the view model of that name, else "default"; a key
    // without a name is the presenter's (null). `item` is what the target gets.
    ViewModelBase* Lookup(std::string_view key, std::string& item);
    ViewModelBase* ViewModel(std::string_view name) const;
    void ClearViewModels();
    virtual void CreateViewModels() {}

    IGui* GetGui() const { return gui_; }

protected:
    void AddViewModel(std::string name, std::unique_ptr<ViewModelBase> model);
    void AddSecondName(std::string name, std::string target);
    Cookies& PageCookies() { return cookies_; }

private:
    IGui* gui_ = nullptr;
    std::unique_ptr<HtmlDlgZoomHelper> zoom_;
    mutable std::mutex modelsMutex_;
    std::map<std::string, std::unique_ptr<ViewModelBase>, std::less<>> models_;
    std::map<std::string, std::string, std::less<>> secondNames_;
    Cookies cookies_;
    std::atomic<bool> restricted_{false};
};

} // namespace Lumira
