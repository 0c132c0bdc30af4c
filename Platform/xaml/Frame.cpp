/*
 * Keeps a frame's navigation history as two stacks of entries, each a page type name and an
 * optional parameter, and swaps the page shown in the element tree. The stacks hold no page
 * objects, so going back or forward makes the page again from its entry. Navigate, GoBack,
 * GoForward and SetNavigationState have MakePage build the page first and change the stacks only
 * once it exists; Show then puts it in place and tells both pages. The history can be written out
 * as JSON text and restored from it.
 */
#include "Platform/xaml/Frame.h"

#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/xaml/Application.h"

#include <stdexcept>

namespace Platform::Xaml {
namespace {

// A missing parameter is left out while an empty string is written, so the two stay distinct when
// ReadEntry reads them back.
nlohmann::json EntryJson(const PageStackEntry& entry)
{
    nlohmann::json json{{"page", entry.SourcePageType}};
    if (entry.Parameter)
        json["parameter"] = *entry.Parameter;
    return json;
}

PageStackEntry ReadEntry(const nlohmann::json& json)
{
    PageStackEntry entry;
    entry.SourcePageType = ReadJsonMember<std::string>(json, "page");
    if (entry.SourcePageType.empty())
        throw JsonDamage("\"page\" is empty");
    if (const auto* parameter = JsonMember(json, "parameter"); parameter && !parameter->is_null())
        entry.Parameter = ReadJson<std::string>(*parameter, "parameter");
    return entry;
}

std::vector<PageStackEntry> ReadStack(const nlohmann::json& json, std::string_view name)
{
    std::vector<PageStackEntry> stack;
    for (const auto& entry : ReadJsonArray(json, name))
        stack.push_back(ReadEntry(entry));
    return stack;
}

} // namespace

Frame::Frame(std::string name) : Element("Frame", std::move(name)) {}

Frame::~Frame()
{
    // The page may be shared and outlive the frame, and its pointer back is a raw one.
    if (page_)
        page_->frame_ = nullptr;
}

void Frame::RegisterPageType(PageType type)
{
    if (!type.FullName.empty() && type.Create) {
        // The key is a copy: moving FullName out would store a type with an empty name.
        auto name = type.FullName;
        types_.insert_or_assign(std::move(name), std::move(type));
    }
}

// The frame's own registrations win over the application's.
std::optional<PageType> Frame::FindType(std::string_view name) const
{
    if (auto found = types_.find(name); found != types_.end())
        return found->second;
    if (auto* app = Application::Current())
        return app->FindPageType(name);
    return std::nullopt;
}

// Null comes back only when a NavigationFailed handler marked the failure handled; otherwise the
// original error is rethrown. The two throws inside the try take the same route as an error from
// Create.
std::shared_ptr<Page> Frame::MakePage(const PageType& type, const std::optional<std::string>& parameter,
                                      NavigationMode mode)
{
    try {
        if (!type.Create)
            throw std::invalid_argument("no way to make a " + type.FullName);
        auto page = type.Create(parameter);
        if (!page)
            throw std::runtime_error("no page made of " + type.FullName);
        return page;
    } catch (...) {
        log_.push_back(NavigationRecord{type.FullName, parameter, mode, false});
        NavigationFailedEventArgs args{type.FullName, std::current_exception(), false};
        NavigationFailed.Raise(*this, args);
        if (!args.Handled)
            throw;
        return nullptr;
    }
}

// Expects a page that isn't null and stacks already updated, so handlers called from here see the
// new history. The old page hears OnNavigatedFrom while still attached; the new one is in the
// tree, with current_ set, before OnNavigatedTo.
void Frame::Show(std::shared_ptr<Page> page, PageStackEntry entry, NavigationMode mode)
{
    NavigationEventArgs args{entry.SourcePageType, entry.Parameter, mode};
    if (page_) {
        page_->OnNavigatedFrom(args);
        page_->frame_ = nullptr;
        page_->frameElement_.reset();
    }
    // Holds the replaced page until Show returns, while its elements are taken out.
    auto previous = std::exchange(page_, page);
    ClearChildren();
    current_ = std::move(entry);
    page_->frame_ = this;
    page_->frameElement_ = std::static_pointer_cast<Element>(shared_from_this());
    AddChild(page_->Root());
    log_.push_back(NavigationRecord{args.SourcePageType, args.Parameter, mode, true});
    page_->OnNavigatedTo(args);
    Navigated.Raise(*this, args);
}

bool Frame::Navigate(const PageType& type, std::optional<std::string> parameter)
{
    RegisterPageType(type);
    auto page = MakePage(type, parameter, NavigationMode::New);
    if (!page)
        return false;
    // With A behind, B current and C ahead, going to D leaves A, B behind and nothing ahead. A
    // page set through ContentPage has no entry and is not pushed.
    if (current_)
        back_.push_back(*current_);
    forward_.clear();
    Show(std::move(page), PageStackEntry{type.FullName, std::move(parameter)}, NavigationMode::New);
    return true;
}

bool Frame::GoBack()
{
    if (back_.empty())
        return false;
    // A copy, since pop_back destroys the original before Show needs it.
    const PageStackEntry entry = back_.back();
    auto type = FindType(entry.SourcePageType);
    // A type without Create makes MakePage fail, so an unknown name is reported through
    // NavigationFailed.
    if (!type)
        type = PageType{entry.SourcePageType, nullptr};
    auto page = MakePage(*type, entry.Parameter, NavigationMode::Back);
    if (!page)
        return false;
    back_.pop_back();
    if (current_)
        forward_.push_back(*current_);
    Show(std::move(page), entry, NavigationMode::Back);
    return true;
}

bool Frame::GoForward()
{
    if (forward_.empty())
        return false;
    // The nearest page ahead is last: going back from C to B to A leaves C, B here, so B comes
    // first.
    const PageStackEntry entry = forward_.back();
    auto type = FindType(entry.SourcePageType);
    if (!type)
        type = PageType{entry.SourcePageType, nullptr};
    auto page = MakePage(*type, entry.Parameter, NavigationMode::Forward);
    if (!page)
        return false;
    forward_.pop_back();
    if (current_)
        back_.push_back(*current_);
    Show(std::move(page), entry, NavigationMode::Forward);
    return true;
}

// Raises no navigation events and leaves both stacks alone; null empties the frame.
void Frame::ContentPage(std::shared_ptr<Page> page)
{
    if (page_) {
        page_->frame_ = nullptr;
        page_->frameElement_.reset();
    }
    page_ = std::move(page);
    current_.reset();
    ClearChildren();
    if (page_) {
        page_->frame_ = this;
        page_->frameElement_ = std::static_pointer_cast<Element>(shared_from_this());
        AddChild(page_->Root());
    }
}

std::string Frame::GetNavigationState() const
{
    nlohmann::json state{{"version", 1}, {"back", nlohmann::json::array()}, {"forward", nlohmann::json::array()}};
    for (const auto& entry : back_)
        state["back"].push_back(EntryJson(entry));
    for (const auto& entry : forward_)
        state["forward"].push_back(EntryJson(entry));
    state["current"] = current_ ? EntryJson(*current_) : nlohmann::json();
    return state.dump();
}

void Frame::SetNavigationState(std::string_view state)
{
    const auto json = ParseJsonOrDiscarded(state);
    if (json.is_discarded() || !json.is_object())
        throw std::invalid_argument("not a navigation state");
    // Everything is read into locals, so a damaged state throws with the stacks and the shown page
    // unchanged.
    std::vector<PageStackEntry> back, forward;
    std::optional<PageStackEntry> current;
    try {
        if (ReadJsonMember<int>(json, "version") != 1)
            throw JsonDamage("\"version\" is not 1");
        back = ReadStack(json, "back");
        forward = ReadStack(json, "forward");
        if (const auto* entry = JsonMember(json, "current"); entry && !entry->is_null())
            current = ReadEntry(*entry);
    } catch (const JsonDamage& damage) {
        throw std::invalid_argument(std::string("not a navigation state: ") + damage.what());
    }
    for (const auto* stack : {&back, &forward})
        for (const auto& entry : *stack)
            if (!FindType(entry.SourcePageType))
                throw std::invalid_argument("no page type " + entry.SourcePageType);
    std::shared_ptr<Page> page;
    if (current) {
        auto type = FindType(current->SourcePageType);
        if (!type)
            throw std::invalid_argument("no page type " + current->SourcePageType);
        // Made before the stacks are replaced: a handled failure returns with the old history
        // intact.
        page = MakePage(*type, current->Parameter, NavigationMode::Refresh);
        if (!page)
            return;
    }
    back_ = std::move(back);
    forward_ = std::move(forward);
    if (page) {
        Show(std::move(page), std::move(*current), NavigationMode::Refresh);
    } else {
        // Also resets current_, matching the null "current" that was read.
        ContentPage(nullptr);
    }
}

} // namespace Platform::Xaml
