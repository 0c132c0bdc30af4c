#include "Vistrel/ui/HtmlPresenter.h"

#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/threads/IExecute.h"

#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"

namespace Lumira {

HtmlPresenter::~HtmlPresenter() { ClearViewModels(); }

bool HtmlPresenter::GetValue(std::string_view name, std::string& out)
{
    if (name == "zoom") {
        out = std::to_string(zoom_ ? zoom_->GetZoom() : 100);
        return true;
    }
    if (name == "dpi") {
        out = "96";
        return true;
    }
    return false;
}

bool HtmlPresenter::Zoom(std::string_view, std::string_view) { return false; }

bool HtmlPresenter::Execute(std::string_view, std::string_view) { return false; }

bool HtmlPresenter::getData(std::string_view key, std::string& out)
{
    std::string item;
    if (ViewModelBase* model = Lookup(key, item)) {
        return model->GetData(item, out);
    }
    return GetValue(item, out);
}

bool HtmlPresenter::setData(std::string_view key, std::string_view value)
{
    std::string item;
    if (ViewModelBase* model = Lookup(key, item)) {
        return model->SetData(item, value);
    }
    return Zoom(item, value);
}

std::string HtmlPresenter::call(std::string_view key, std::string_view argument)
{
    std::string item;
    std::string out;
    if (ViewModelBase* model = Lookup(key, item)) {
        return model->Call(item, argument, out) ? out : std::string();
    }
    return Execute(item, argument) ? std::string("true") : std::string();
}

bool HtmlPresenter::GetCookie(std::string_view name, std::string& value) const { return cookies_.Get(name, value); }

void HtmlPresenter::SetCookie(std::string_view name, std::string_view value)
{
    if (!cookies_.Set(name, value)) {
        return;
    }
    // Saves queued back to back run once.
    IProduct* product = GetProduct();
    auto* executor = dynamic_cast<IExecute*>(product);
    auto* storage = dynamic_cast<IStorage*>(product);
    if (executor != nullptr && storage != nullptr) {
        auto job = std::make_shared<ActionJob>([storage](ActionJob&, JobResult&, IWorkToken*) { Cookies::Save(storage); });
        job->SetJobId(SaveCookiesJobId);
        executor->ExecuteAsync(Delegate(job), nullptr, 0);
    }
}

void HtmlPresenter::Attach(IGui* gui)
{
    gui_ = gui;
    CreateViewModels();
}

void HtmlPresenter::Call(std::string_view key, std::string_view value)
{
    if (gui_ != nullptr) {
        gui_->CallScript("jsOnData", {std::string(key), std::string(value)});
    }
}

void HtmlPresenter::UpdateData(std::string_view text)
{
    if (gui_ != nullptr) {
        gui_->CallScript("update_Data", {std::string(text)});
    }
}

void HtmlPresenter::UpdateValue(std::int32_t, std::int32_t, std::string_view text) { UpdateData(text); }

void HtmlPresenter::SetZoomHelper(std::unique_ptr<HtmlDlgZoomHelper> helper) { zoom_ = std::move(helper); }

ViewModelBase* HtmlPresenter::Lookup(std::string_view key, std::string& item)
{
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos) {
        // A plain name is the presenter's own ("zoom", "dpi", "close").
        item = std::string(key);
        return nullptr;
    }
    if (restricted_.load()) {
        // No prefix is allowed yet: the presenter answers the whole key.
        item = std::string(key);
        return nullptr;
    }
    item = std::string(key.substr(dot + 1));
    if (ViewModelBase* model = ViewModel(key.substr(0, dot))) {
        return model;
    }
    item = std::string(key);
    return ViewModel("default");
}

ViewModelBase* HtmlPresenter::ViewModel(std::string_view name) const
{
    std::lock_guard lock(modelsMutex_);
    auto found = models_.find(name);
    if (found == models_.end()) {
        auto second = secondNames_.find(name);
        if (second == secondNames_.end()) {
            return nullptr;
        }
        found = models_.find(second->second);
        if (found == models_.end()) {
            return nullptr;
        }
    }
    return found->second.get();
}

void HtmlPresenter::ClearViewModels()
{
    std::map<std::string, std::unique_ptr<ViewModelBase>, std::less<>> models;
    {
        std::lock_guard lock(modelsMutex_);
        models.swap(models_);
        secondNames_.clear();
    }
}

void HtmlPresenter::AddViewModel(std::string name, std::unique_ptr<ViewModelBase> model)
{
    std::lock_guard lock(modelsMutex_);
    models_[std::move(name)] = std::move(model);
}

void HtmlPresenter::AddSecondName(std::string name, std::string target)
{
    std::lock_guard lock(modelsMutex_);
    secondNames_[std::move(name)] = std::move(target);
}

} // namespace Lumira
