/*
 * Registers the "menu" command group; every command runs on the main thread over MenuNode
 * resources in the table. Commands that take a node resolve "rid" through node_argument, which
 * checks its kind against a Takes mask and words the refusal. Single-field getters and setters are
 * instances of get_field and set_field, where a setter pairs a Read function with the field and
 * calls entry_changed after writing. new_node picks a maker from makers by kind, reads its
 * "options", and checks room and items before the node is added.
 */
#include "commands/menu_commands.hpp"

#include <algorithm>

#include "commands/accelerator.hpp"
#include "commands/arguments.hpp"
#include "commands/image.hpp"
#include "commands/labels.hpp"
#include "commands/menu_counts.hpp"
#include "commands/menu_display.hpp"
#include "commands/menu_model.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

using nlohmann::json;

// Menu icons are shown at 16 logical pixels, so 32 covers a doubled scale.
constexpr std::uint32_t icon_box = 32;

// rid must name a live MenuNode, since the lookup's result is used without a check; callers pass
// ids from live_items, find_menu_item or remove_item_at.
json describe(ResourceTable& table, ResourceId rid) {
    const MenuNode& node = **table.get<MenuNode>(rid);
    return {{"rid", rid}, {"id", node.id}, {"kind", menu_kind_name(node.kind)}};
}

// One bit per kind, by the enum's value: a kind whose value is 2 sets bit 1 << 2 = 4.
constexpr unsigned kinds_mask(std::initializer_list<MenuKind> kinds) {
    unsigned mask = 0;
    for (MenuKind kind : kinds) mask |= 1u << static_cast<unsigned>(kind);
    return mask;
}

// Which nodes a command takes, and what its refusal says of the others.
struct Takes {
    // Bit set of the MenuKind values that the command accepts.
    unsigned kinds;
    // Appended after "resource N is <the kind's phrase>, ".
    std::string_view refusal;
};
// containers, poppable and showable share one mask and differ only in what the refusal says.
constexpr Takes containers{kinds_mask({MenuKind::menu, MenuKind::submenu}), "which has no items"};
constexpr Takes poppable{containers.kinds, "which cannot pop up"};
constexpr Takes showable{containers.kinds, "which cannot be a window's menu"};
// Every kind except menu, the top-level container.
constexpr unsigned any_item = kinds_mask({MenuKind::submenu, MenuKind::item, MenuKind::check, MenuKind::icon,
                                          MenuKind::predefined});
constexpr Takes labelled{any_item, "which has no text"};
constexpr Takes switchable{any_item, "which cannot be enabled or disabled"};
constexpr Takes with_shortcut{kinds_mask({MenuKind::item, MenuKind::check, MenuKind::icon}),
                              "which takes no accelerator"};
// These refusals begin with "not", to read as "resource 5 is <kind>, not a check item".
constexpr Takes checks{kinds_mask({MenuKind::check}), "not a check item"};
constexpr Takes icons{kinds_mask({MenuKind::icon}), "not an icon item"};
constexpr Takes submenus{kinds_mask({MenuKind::submenu}), "not a submenu"};

struct Target {
    // The node's resource id, kept for entry_changed and the menu calls that take an id.
    ResourceId rid = 0;
    // Points into the table's stored node; set_field writes through it.
    MenuNode* node = nullptr;
};

// The node under argument "rid", if it is one that the command takes.
[[nodiscard]] std::expected<Target, std::string> node_argument(Arguments& args, Runtime& runtime, const Takes& takes) {
    const auto rid = args.integer<ResourceId>("rid");
    if (args.failed()) return arguments_error(args);
    auto node = runtime.resources().get<MenuNode>(rid);
    if (!node) return std::unexpected(node.error());
    // The node's kind becomes a one-bit mask; a zero AND means the command does not take that
    // kind.
    if ((takes.kinds & kinds_mask({(*node)->kind})) == 0) {
        return std::unexpected("resource " + std::to_string(rid) + " is " + menu_kind_phrase((*node)->kind) + ", " +
                               std::string(takes.refusal));
    }
    return Target{rid, *node};
}

// Accepts one id or an array of ids; a single 7 answers [7], and an empty array answers no ids.
// Each element is wrapped as {"id": item} so that Arguments' own integer checks apply to it.
std::vector<ResourceId> resource_ids(Arguments& args, std::string_view name) {
    const json& value = args.value(name);
    if (args.failed()) return {};
    const json items = value.is_array() ? value : json::array({value});
    std::vector<ResourceId> ids;
    for (const json& item : items) {
        const json wrapped = {{"id", item}};
        Arguments one(wrapped);
        ids.push_back(one.integer<ResourceId>("id"));
        // The first bad element fails the whole argument with one message and drops any ids
        // already read.
        if (one.failed()) {
            args.fail(name, "must be a resource id or an array of resource ids");
            return {};
        }
    }
    return ids;
}

// --- values of the argument that a setter and a maker read

[[nodiscard]] std::expected<std::string, std::string> read_text(Arguments& args, Runtime&) {
    std::string text = args.text("text");
    if (args.failed()) return arguments_error(args);
    return text;
}

// The name is a pointer template parameter, which a string literal cannot be, hence the named
// arrays below.
template <const char* Name>
[[nodiscard]] std::expected<bool, std::string> read_flag(Arguments& args, Runtime&) {
    const bool flag = args.boolean(Name);
    if (args.failed()) return arguments_error(args);
    return flag;
}
constexpr char enabled_name[] = "enabled";
constexpr char checked_name[] = "checked";

// An absent "accelerator" answers an empty optional, so set_accelerator without it clears the
// shortcut.
[[nodiscard]] std::expected<std::optional<MenuAccelerator>, std::string> read_accelerator(Arguments& args, Runtime&) {
    const auto text = args.optional_text("accelerator");
    if (args.failed()) return arguments_error(args);
    if (!text) return std::optional<MenuAccelerator>();
    auto accelerator = parse_accelerator(*text);
    if (!accelerator) return std::unexpected("argument \"accelerator\": " + accelerator.error());
    return std::optional<MenuAccelerator>(*accelerator);
}

// A small copy of the image: a huge icon costs no more than a small one once it is set.
[[nodiscard]] std::expected<std::optional<MenuIcon>, std::string> read_icon(Arguments& args, Runtime& runtime) {
    // An absent "icon" answers an empty optional, which clears the icon when used by set_icon. The
    // thumbnail is kept with the image's rid, so the node holds its own pixels.
    const auto rid = args.optional_integer<ResourceId>("icon");
    if (args.failed()) return arguments_error(args);
    if (!rid) return std::optional<MenuIcon>();
    auto image = runtime.resources().get<Image>(*rid);
    if (!image) return std::unexpected("argument \"icon\": " + image.error());
    Image small = thumbnail(**image, icon_box);
    return std::optional<MenuIcon>(MenuIcon{*rid, IconImage{std::move(small.rgba), small.width, small.height}});
}

// --- getters and setters of one field

template <const Takes& Who, auto Field>
[[nodiscard]] CommandResult get_field(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto target = node_argument(args, runtime, Who);
    if (!target) return std::unexpected(target.error());
    // The field's value is converted to JSON as it is.
    return json(target->node->*Field);
}

template <const Takes& Who, auto Field, auto Read>
[[nodiscard]] CommandResult set_field(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto target = node_argument(args, runtime, Who);
    if (!target) return std::unexpected(target.error());
    // Read runs only after the node has passed the kind check, so a wrong kind is reported before
    // a bad value.
    auto value = Read(args, runtime);
    if (!value) return std::unexpected(value.error());
    target->node->*Field = std::move(*value);
    entry_changed(runtime, target->rid);
    return nullptr;
}

// --- one maker per kind, over the call's "options"

MenuNode labelled_node(Arguments& options, MenuKind kind, bool text_required) {
    // Missing arguments are read as defaults: empty id, enabled true, and empty text unless
    // text_required. A failed read of a required text is left in options for the caller to report.
    MenuNode node;
    node.kind = kind;
    node.id = options.optional_text("id").value_or("");
    node.text = text_required ? options.text("text") : options.optional_text("text").value_or("");
    node.enabled = options.optional_boolean("enabled").value_or(true);
    return node;
}

// A menu has no text, enabled state or accelerator; only its id is read.
[[nodiscard]] std::expected<MenuNode, std::string> make_menu(Arguments& options, Runtime&) {
    MenuNode node;
    node.kind = MenuKind::menu;
    node.id = options.optional_text("id").value_or("");
    return node;
}

[[nodiscard]] std::expected<MenuNode, std::string> make_submenu(Arguments& options, Runtime&) {
    return labelled_node(options, MenuKind::submenu, false);
}

[[nodiscard]] std::expected<MenuNode, std::string> make_item(Arguments& options, Runtime& runtime) {
    MenuNode node = labelled_node(options, MenuKind::item, true);
    auto accelerator = read_accelerator(options, runtime);
    if (!accelerator) return std::unexpected(accelerator.error());
    node.accelerator = std::move(*accelerator);
    return node;
}

// Built as an item first, so a check item also needs "text" and may take an accelerator, and then
// given its own kind.
[[nodiscard]] std::expected<MenuNode, std::string> make_check(Arguments& options, Runtime& runtime) {
    auto node = make_item(options, runtime);
    if (!node) return node;
    node->kind = MenuKind::check;
    node->checked = options.optional_boolean("checked").value_or(false);
    return node;
}

[[nodiscard]] std::expected<MenuNode, std::string> make_icon(Arguments& options, Runtime& runtime) {
    auto node = make_item(options, runtime);
    if (!node) return node;
    node->kind = MenuKind::icon;
    auto icon = read_icon(options, runtime);
    if (!icon) return std::unexpected(icon.error());
    node->icon = std::move(*icon);
    return node;
}

// An empty text is replaced by the predefined item's own text; its accelerator text must parse,
// since value() throws otherwise.
[[nodiscard]] std::expected<MenuNode, std::string> make_predefined(Arguments& options, Runtime&) {
    MenuNode node = labelled_node(options, MenuKind::predefined, false);
    const std::string name = options.text("item");
    if (options.failed()) return arguments_error(options);
    const PredefinedItem* predefined = find_predefined_item(name);
    if (predefined == nullptr) {
        std::string known;
        for (const PredefinedItem& item : predefined_items) {
            // The first name gets a bare opening quote and each later one a comma before it.
            known += (known.empty() ? "\"" : ", \"") + std::string(item.name) + "\"";
        }
        return std::unexpected("argument \"item\" must be one of " + known + ", not \"" + name + "\"");
    }
    node.action = predefined->action;
    if (node.text.empty()) node.text = std::string(predefined->text);
    if (!predefined->accelerator.empty()) node.accelerator = parse_accelerator(predefined->accelerator).value();
    return node;
}

struct Maker {
    MenuKind kind;
    std::expected<MenuNode, std::string> (*make)(Arguments& options, Runtime& runtime);
};
// Each kind that menu_kind_from_name can answer must appear here, because new_node uses the found
// entry without checking for the end.
constexpr Maker makers[] = {
    {MenuKind::menu, make_menu},   {MenuKind::submenu, make_submenu}, {MenuKind::item, make_item},
    {MenuKind::check, make_check}, {MenuKind::icon, make_icon},       {MenuKind::predefined, make_predefined},
};

// --- the commands

[[nodiscard]] CommandResult new_node(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::string kind_name = args.text("kind");
    if (args.failed()) return arguments_error(args);
    auto kind = menu_kind_from_name(kind_name);
    if (!kind) {
        return std::unexpected("argument \"kind\" must be \"menu\", \"submenu\", \"item\", \"check\", \"icon\" "
                               "or \"predefined\", not \"" + kind_name + "\"");
    }
    // Static so that it outlives options when no "options" object is given.
    static const json no_options = json::object();
    const json* given = args.optional_value("options");
    if (given != nullptr && !given->is_object()) {
        return std::unexpected("argument \"options\" must be an object, not " +
                               std::string(Arguments::kind_of(*given)));
    }
    Arguments options(given != nullptr ? *given : no_options);
    ResourceTable& table = runtime.resources();
    // The room check comes before the maker runs, so a full table refuses before any thumbnail or
    // accelerator work.
    if (auto room = check_menu_room(table, invocation.webview, 1); !room) return std::unexpected(room.error());
    auto node = std::ranges::find(makers, *kind, &Maker::kind)->make(options, runtime);
    if (!node) return std::unexpected(node.error());
    std::vector<ResourceId> items;
    // "items" is read only for kinds that hold items; for other kinds it is ignored.
    if (node->holds_items() && options.optional_value("items") != nullptr) items = resource_ids(options, "items");
    // Also reports argument failures left in options by the makers' own reads, such as a missing
    // "text".
    if (options.failed()) return arguments_error(options);

    // Check the items before the node exists, so a refused call leaves nothing behind.
    for (ResourceId item : items) {
        auto held = table.get<MenuNode>(item);
        if (!held) return std::unexpected("argument \"items\": " + held.error());
    }
    // The caps are checked against the counts the items would bring, before the node exists.
    if (auto past = past_caps("the new " + kind_name, counts_of_items(table, items))) {
        return std::unexpected("argument \"items\": " + *past);
    }
    const ResourceId rid = add_menu_node(table, std::move(*node), invocation.webview);
    if (!items.empty()) {
        if (auto inserted = insert_menu_items(table, rid, items, std::nullopt); !inserted) {
            (void)table.close(rid);
            return std::unexpected("argument \"items\": " + inserted.error());
        }
    }
    return json{{"rid", rid}, {"id", (*table.get<MenuNode>(rid))->id}};
}

// Position chooses where: nullopt means the end, 0 the start, or the "position" argument.
template <auto Position>
[[nodiscard]] CommandResult insert_at(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    const std::vector<ResourceId> items = resource_ids(args, "items");
    const std::optional<std::size_t> position = Position(args);
    if (args.failed()) return arguments_error(args);
    if (auto inserted = insert_items(runtime, rid, items, position); !inserted) {
        return std::unexpected(inserted.error());
    }
    return nullptr;
}
std::optional<std::size_t> at_end(Arguments&) { return std::nullopt; }
std::optional<std::size_t> at_start(Arguments&) { return 0; }
std::optional<std::size_t> at_given(Arguments& args) { return args.integer<std::size_t>("position"); }

[[nodiscard]] CommandResult remove(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    const auto item = args.integer<ResourceId>("item");
    if (args.failed()) return arguments_error(args);
    if (auto removed = remove_item(runtime, rid, item); !removed) return std::unexpected(removed.error());
    return nullptr;
}

[[nodiscard]] CommandResult remove_at(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    const auto position = args.integer<std::size_t>("position");
    if (args.failed()) return arguments_error(args);
    auto removed = remove_item_at(runtime, rid, position);
    if (!removed) return std::unexpected(removed.error());
    // The removed item is still in the table, so it can be described.
    return describe(runtime.resources(), *removed);
}

[[nodiscard]] CommandResult items(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto target = node_argument(args, runtime, containers);
    if (!target) return std::unexpected(target.error());
    json answer = json::array();
    for (ResourceId item : live_items(runtime.resources(), target->rid)) {
        answer.push_back(describe(runtime.resources(), item));
    }
    return answer;
}

[[nodiscard]] CommandResult get(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto target = node_argument(args, runtime, containers);
    // "id" is read before the target's error is returned, so one call can collect several argument
    // failures; the target's error still comes first.
    const std::string id = args.text("id");
    if (!target) return std::unexpected(target.error());
    if (args.failed()) return arguments_error(args);
    auto found = find_menu_item(runtime.resources(), target->rid, id);
    // An id that matches nothing answers null rather than an error.
    if (!found) return nullptr;
    return describe(runtime.resources(), *found);
}

[[nodiscard]] CommandResult popup(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto target = node_argument(args, runtime, poppable);
    const std::string window = window_label(args, invocation, runtime);
    std::optional<PhysicalPosition> at;
    if (const json* given = args.optional_value("at")) {
        Arguments position(*given);
        at = PhysicalPosition{position.integer<std::int32_t>("x"), position.integer<std::int32_t>("y")};
        // A bad position marks "at" on args, so it is reported together with the other argument
        // errors.
        if (position.failed()) args.fail("at", "must be a position {x, y} in whole pixels");
    }
    if (!target) return std::unexpected(target.error());
    if (args.failed()) return arguments_error(args);
    if (auto shown = pop_up_menu(runtime, target->rid, window, at); !shown) return std::unexpected(shown.error());
    return nullptr;
}

[[nodiscard]] CommandResult create_default(const Invocation& invocation, Runtime& runtime) {
    const ShellContext& context = runtime.context();
    // The configured product name wins over the package name.
    const std::string name = context.config.product_name.value_or(context.package.name);
    auto rid = make_default_menu(runtime.resources(), name, invocation.webview);
    if (!rid) return std::unexpected(rid.error());
    return json{{"rid", *rid}, {"id", (*runtime.resources().get<MenuNode>(*rid))->id}};
}

[[nodiscard]] CommandResult set_as_app_menu(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto target = node_argument(args, runtime, showable);
    if (!target) return std::unexpected(target.error());
    // There is no application-wide menu bar here: every window shows it.
    return show_window_menu(runtime, target->rid, runtime.window_labels());
}

[[nodiscard]] CommandResult set_as_window_menu(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto target = node_argument(args, runtime, showable);
    const std::string window = window_label(args, invocation, runtime);
    if (!target) return std::unexpected(target.error());
    if (args.failed()) return arguments_error(args);
    return show_window_menu(runtime, target->rid, {window});
}

// Only a macOS menu bar has a Window and a Help menu of the system's own; elsewhere the
// submenu just stays what it is.
[[nodiscard]] CommandResult set_as_macos_special_menu(const Invocation& invocation, Runtime& runtime) {
    // Only checks that "rid" is a submenu; the call changes nothing.
    Arguments args(invocation.args);
    auto target = node_argument(args, runtime, submenus);
    if (!target) return std::unexpected(target.error());
    return nullptr;
}

}  // namespace

// Every menu command runs on the main thread, where the table and windows are used directly.
CommandGroup menu_commands() {
    constexpr auto main = Command::Thread::main;
    return {"menu",
            {
                {"new", {main, new_node}},
                {"append", {main, insert_at<at_end>}},
                {"prepend", {main, insert_at<at_start>}},
                {"insert", {main, insert_at<at_given>}},
                {"remove", {main, remove}},
                {"remove_at", {main, remove_at}},
                {"items", {main, items}},
                {"get", {main, get}},
                {"popup", {main, popup}},
                {"create_default", {main, create_default}},
                {"set_as_app_menu", {main, set_as_app_menu}},
                {"set_as_window_menu", {main, set_as_window_menu}},
                {"text", {main, get_field<labelled, &MenuNode::text>}},
                {"set_text", {main, set_field<labelled, &MenuNode::text, read_text>}},
                {"is_enabled", {main, get_field<switchable, &MenuNode::enabled>}},
                {"set_enabled", {main, set_field<switchable, &MenuNode::enabled, read_flag<enabled_name>>}},
                {"set_accelerator", {main, set_field<with_shortcut, &MenuNode::accelerator, read_accelerator>}},
                {"set_as_windows_menu_for_nsapp", {main, set_as_macos_special_menu}},
                {"set_as_help_menu_for_nsapp", {main, set_as_macos_special_menu}},
                {"is_checked", {main, get_field<checks, &MenuNode::checked>}},
                {"set_checked", {main, set_field<checks, &MenuNode::checked, read_flag<checked_name>>}},
                {"set_icon", {main, set_field<icons, &MenuNode::icon, read_icon>}},
            }};
}

}  // namespace tenon
