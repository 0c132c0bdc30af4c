// One reading of the window's tree as the browser view sends it: the window's
// size, its content and the dialog open over it, each element a node.
//
// Whole form (a JSON object):
//   {"markup":"snapshot","revision":N,"window":{"width":W,"height":H,"cursor":C},
//    "content":NODE|null,"dialog":NODE|null}
//   C = "Arrow", "Hand" or "Wait", the window's pointer cursor
//   NODE = {"id":I,"type":"Button","name":"x:Name or empty",
//           "props":{NAME:VALUE...},"inlines":["run"...],"children":[NODE...],
//           "events":["PointerPressed"...]}
//   "events" names the pointer and focus events the element handles, for the
//   page to report (Element::InputEventsHandled).
//   VALUE is a text, a boolean, a number (null when not finite) or a brush
//   {"a":A,"r":R,"g":G,"b":B}.
// Changes form, from the reading of revision B to that of N:
//   {"markup":"changes","revision":N,"base":B,"cursor":C,"nodes":[...]}
//   each entry a node whose own part changed (no "children": its children
//   stay) or a node whose children changed (with "children": the whole
//   subtree replaces the page's one of that id). Outer entries come first; no
//   entry lies inside another's subtree.
// A change of window size, content or dialog is sent whole; one of the cursor alone is a change.
#pragma once

#include "Platform/htmlhost/markup/MarkupNodeIds.h"
#include "Platform/xaml/Element.h"
#include "Platform/xaml/Window.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Platform {

// Deeper than any markup file nests even with pages inside pages; a tree that
// loops back into itself is cut here too.
inline constexpr std::size_t MaxShownDepth = 512;

// The elements shown in the window at one moment.
struct MarkupWindowTree {
    std::shared_ptr<Xaml::Element> content;
    std::shared_ptr<Xaml::Element> dialog;
    Xaml::Rect bounds;
    Xaml::CoreCursorType cursor = Xaml::CoreCursorType::Arrow;
};

// The JSON's text; a text that is not UTF-8 has its bad bytes replaced
// rather than stopping the whole snapshot.
std::string MarkupJsonText(const nlohmann::json& json);

class MarkupTreeReading {
public:
    // UI thread: gives every shown element its id; `ids` then knows only these.
    static MarkupTreeReading Read(const MarkupWindowTree& window, MarkupNodeIds& ids);

    nlohmann::json Whole(std::uint64_t revision) const;
    // What changed from `before` to this one as revision `revision`: none when
    // it must go whole; an empty "nodes" when nothing changed.
    std::optional<nlohmann::json> ChangesSince(const MarkupTreeReading& before, std::uint64_t revision,
                                               std::uint64_t baseRevision) const;

    bool Holds(std::int64_t id) const { return nodes_.contains(id); }
    // Whether the node lies in the open dialog (the only part that takes input then).
    bool InDialog(std::int64_t id) const;
    std::int64_t DialogId() const { return dialog_; }
    std::int64_t ContentId() const { return content_; }

private:
    struct Node {
        nlohmann::json own; // id, type, name, props, inlines
        std::string ownText;
        std::vector<std::int64_t> children;
        bool inDialog = false;
    };

    std::int64_t Add(const std::shared_ptr<Xaml::Element>& element, bool inDialog, MarkupNodeIds& ids,
                     std::set<std::int64_t>& seen, std::size_t depth);
    nlohmann::json NodeJson(std::int64_t id) const;
    void Collect(std::int64_t id, const MarkupTreeReading& before, nlohmann::json& entries) const;

    double width_ = 0, height_ = 0;
    Xaml::CoreCursorType cursor_ = Xaml::CoreCursorType::Arrow;
    std::int64_t content_ = 0, dialog_ = 0;
    std::map<std::int64_t, Node> nodes_;
};

} // namespace Platform
