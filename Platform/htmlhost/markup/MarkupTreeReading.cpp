/*
 * Takes a snapshot of the window's element trees as JSON nodes keyed by id, and compares two
 * snapshots to find what to send. Read walks the content and then the dialog, storing for each
 * node its own JSON, the text of that JSON and its children's ids. Whole rebuilds the nested tree
 * from these nodes. ChangesSince compares with an earlier reading and sends only what differs, or
 * returns nothing when a full snapshot is needed. Ids must come from the same MarkupNodeIds for
 * both readings, or equal ids would not mean the same element.
 */
#include "Platform/htmlhost/markup/MarkupTreeReading.h"

#include <cmath>
#include <variant>

namespace Platform {
namespace {

nlohmann::json ValueJson(const Xaml::PropertyValue& value)
{
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Xaml::SolidColorBrush>) {
                return {{"a", v.Color.A}, {"r", v.Color.R}, {"g", v.Color.G}, {"b", v.Color.B}};
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no NaN or infinity, so such a number is written as null.
                return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json();
            } else {
                return v;
            }
        },
        value);
}

nlohmann::json OwnJson(std::int64_t id, const Xaml::Element& element)
{
    // Starts as an object, so an element without properties gets {} and not null.
    nlohmann::json props = nlohmann::json::object();
    for (const auto& [name, value] : element.Properties())
        props[name] = ValueJson(value);
    // A part its shown parent hides (a split view's closed pane) shows as collapsed.
    if (auto parent = element.Parent();
        parent && parent->IsShown() && element.Visibility() != Xaml::Visibility::Collapsed && !element.IsShown())
        props["Visibility"] = "Collapsed";
    nlohmann::json own{{"id", id},
                       {"type", element.Type()},
                       {"name", element.Name()},
                       {"props", std::move(props)},
                       {"inlines", element.Inlines()}};
    // The key is left out when the element handles no input events.
    if (auto events = element.InputEventsHandled(); !events.empty())
        own["events"] = std::move(events);
    return own;
}

const char* CursorName(Xaml::CoreCursorType cursor)
{
    switch (cursor) {
    case Xaml::CoreCursorType::Hand:
        return "Hand";
    case Xaml::CoreCursorType::Wait:
        return "Wait";
    case Xaml::CoreCursorType::Arrow:
        break;
    }
    return "Arrow";
}

} // namespace

std::string MarkupJsonText(const nlohmann::json& json)
{
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

MarkupTreeReading MarkupTreeReading::Read(const MarkupWindowTree& window, MarkupNodeIds& ids)
{
    MarkupTreeReading reading;
    // A size that is not finite becomes 0, which keeps it valid in JSON and lets ChangesSince
    // compare it; NaN would differ from itself every time.
    reading.width_ = std::isfinite(window.bounds.Width) ? window.bounds.Width : 0;
    reading.height_ = std::isfinite(window.bounds.Height) ? window.bounds.Height : 0;
    reading.cursor_ = window.cursor;
    // One set serves both trees, so an element met in the content is not added again under the
    // dialog.
    std::set<std::int64_t> seen;
    if (window.content)
        reading.content_ = reading.Add(window.content, false, ids, seen, 0);
    if (window.dialog)
        reading.dialog_ = reading.Add(window.dialog, true, ids, seen, 0);
    // Must come after both trees are read: done between them it would forget the dialog's
    // elements, which would then get new ids at every reading.
    ids.KeepOnly(seen);
    return reading;
}

std::int64_t MarkupTreeReading::Add(const std::shared_ptr<Xaml::Element>& element, bool inDialog, MarkupNodeIds& ids,
                                    std::set<std::int64_t>& seen, std::size_t depth)
{
    const std::int64_t id = ids.IdOf(element);
    // An element met twice (a loop, or one child added twice) is shown once.
    if (!seen.insert(id).second)
        return 0;
    Node node;
    node.own = OwnJson(id, *element);
    node.ownText = MarkupJsonText(node.own);
    node.inDialog = inDialog;
    // A node at the depth limit is still shown but without its children, which bounds the
    // recursion here and in the functions that walk the stored nodes.
    if (depth < MaxShownDepth) {
        for (const auto& child : element->Children()) {
            if (!child)
                continue;
            // Add returns 0 for an element already seen, and such a child is left out of the list.
            // The id is marked as seen before the children are visited, which is what ends a loop.
            if (const std::int64_t childId = Add(child, inDialog, ids, seen, depth + 1))
                node.children.push_back(childId);
        }
    }
    nodes_.insert_or_assign(id, std::move(node));
    return id;
}

bool MarkupTreeReading::InDialog(std::int64_t id) const
{
    auto found = nodes_.find(id);
    return found != nodes_.end() && found->second.inDialog;
}

nlohmann::json MarkupTreeReading::NodeJson(std::int64_t id) const
{
    // at() finds every id used here, since Add returns a non-zero id only after storing its node.
    const Node& node = nodes_.at(id);
    nlohmann::json json = node.own;
    nlohmann::json children = nlohmann::json::array();
    for (const std::int64_t child : node.children)
        children.push_back(NodeJson(child));
    json["children"] = std::move(children);
    return json;
}

nlohmann::json MarkupTreeReading::Whole(std::uint64_t revision) const
{
    return {{"markup", "snapshot"},
            {"revision", revision},
            {"window", {{"width", width_}, {"height", height_}, {"cursor", CursorName(cursor_)}}},
            {"content", content_ ? NodeJson(content_) : nlohmann::json()},
            {"dialog", dialog_ ? NodeJson(dialog_) : nlohmann::json()}};
}

void MarkupTreeReading::Collect(std::int64_t id, const MarkupTreeReading& before, nlohmann::json& entries) const
{
    const Node& node = nodes_.at(id);
    auto old = before.nodes_.find(id);
    // A new node or a changed child list sends the whole subtree and stops there, as it already
    // includes everything below. If node 5 had children 6 and 7 and now has 6, 7 and 8, one entry
    // for 5 carries all three.
    if (old == before.nodes_.end() || old->second.children != node.children) {
        entries.push_back(NodeJson(id));
        return;
    }
    // Only the node's own data changed, so it goes without a "children" key, and the loop below
    // still looks for changes further down.
    if (old->second.ownText != node.ownText)
        entries.push_back(node.own);
    for (const std::int64_t child : node.children)
        Collect(child, before, entries);
}

std::optional<nlohmann::json> MarkupTreeReading::ChangesSince(const MarkupTreeReading& before, std::uint64_t revision,
                                                              std::uint64_t baseRevision) const
{
    // A new size or another root cannot be told as node entries, so the caller gets nullopt and
    // has to send Whole instead.
    if (width_ != before.width_ || height_ != before.height_ || content_ != before.content_ ||
        dialog_ != before.dialog_)
        return std::nullopt;
    nlohmann::json entries = nlohmann::json::array();
    for (const std::int64_t root : {content_, dialog_})
        if (root)
            Collect(root, before, entries);
    // Only the cursor changed: an entry-less change would read as nothing to send.
    if (entries.empty() && cursor_ != before.cursor_ && (content_ || dialog_))
        entries.push_back(nodes_.at(content_ ? content_ : dialog_).own);
    // "base" names the revision these changes were measured from, so they fit only a page that
    // holds that one.
    return nlohmann::json{{"markup", "changes"}, {"revision", revision}, {"base", baseRevision},
                          {"cursor", CursorName(cursor_)}, {"nodes", std::move(entries)}};
}

} // namespace Platform
