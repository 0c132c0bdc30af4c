// A page type as a frame navigates to it: its full name ("Norvik.AmporaClient.HamHomePage")
// and how a page of it is made with the navigation's parameter. A page class
// that takes a text is given the parameter (the empty text for none); any
// other is made without arguments.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform::Xaml {

class Page;

struct PageType {
    std::string FullName;
    std::function<std::shared_ptr<Page>(const std::optional<std::string>& parameter)> Create;

    template <class P>
    static PageType Of(std::string fullName)
    {
        return PageType{std::move(fullName), [](const std::optional<std::string>& parameter) -> std::shared_ptr<Page> {
                            if constexpr (std::constructible_from<P, std::string>)
                                return std::make_shared<P>(parameter.value_or(std::string()));
                            else
                                return std::make_shared<P>();
                        }};
    }
};

} // namespace Platform::Xaml
