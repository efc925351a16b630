#include "commands/menu_commands.hpp"

#include <algorithm>

#include "commands/accelerator.hpp"
#include "commands/arguments.hpp"
#include "commands/event_commands.hpp"
#include "commands/labels.hpp"
#include "commands/menu_model.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

using nlohmann::json;

json describe(ResourceTable& table, ResourceId rid) {
    const MenuNode& node = **table.get<MenuNode>(rid);
    return {{"rid", rid}, {"id", node.id}, {"kind", menu_kind_name(node.kind)}};
}

MenuActivated activation_handler(Runtime& runtime) {
    return [&runtime](std::string_view window, std::uint32_t rid) {
        auto node = runtime.resources().get<MenuNode>(rid);
        if (!node) return;  // closed while its menu was open
        // GTK has toggled the check mark already; the model follows it.
        if ((*node)->kind == MenuKind::check) (*node)->checked = !(*node)->checked;
        emit_to_pages(runtime, EventTarget::of_label(std::string(window)), menu_event, {{"id", (*node)->id}});
    };
}

// Shown menus follow every change of their items.
void refresh_shown_menus(Runtime& runtime) {
    ResourceTable& table = runtime.resources();
    std::vector<std::pair<std::string, ResourceId>> shown;
    table.for_each<MenuNode>([&](ResourceId rid, MenuNode& node) {
        std::erase_if(node.shown_in, [&](const std::string& window) {
            return std::ranges::find(runtime.window_labels(), window) == runtime.window_labels().end();
        });
        for (const std::string& window : node.shown_in) shown.emplace_back(window, rid);
    });
    for (const auto& [window, rid] : shown) {
        runtime.backend().set_window_menu(window, menu_view(table, rid), activation_handler(runtime));
    }
}

std::vector<ResourceId> resource_ids(Arguments& args, std::string_view name) {
    const json& value = args.value(name);
    if (args.failed()) return {};
    const json items = value.is_array() ? value : json::array({value});
    std::vector<ResourceId> ids;
    for (const json& item : items) {
        const json wrapped = {{"id", item}};
        Arguments one(wrapped);
        ids.push_back(one.integer<ResourceId>("id"));
        if (one.failed()) {
            args.fail(name, "must be a resource id or an array of resource ids");
            return {};
        }
    }
    return ids;
}

// The node under argument "rid", if it is one of `kinds`.
std::expected<MenuNode*, std::string> node_argument(Arguments& args, Runtime& runtime,
                                                    std::initializer_list<MenuKind> kinds,
                                                    std::string_view what) {
    const auto rid = args.integer<ResourceId>("rid");
    if (args.failed()) return arguments_error(args);
    auto node = runtime.resources().get<MenuNode>(rid);
    if (!node) return std::unexpected(node.error());
    if (std::ranges::find(kinds, (*node)->kind) == kinds.end()) {
        return std::unexpected("resource " + std::to_string(rid) + " is a " +
                               std::string(menu_kind_name((*node)->kind)) + ", " + std::string(what));
    }
    return *node;
}

constexpr std::initializer_list<MenuKind> any_item = {MenuKind::submenu, MenuKind::text, MenuKind::check,
                                                      MenuKind::icon, MenuKind::predefined};
constexpr std::initializer_list<MenuKind> containers = {MenuKind::menu, MenuKind::submenu};

std::expected<std::optional<Image>, std::string> icon_argument(Arguments& args, Runtime& runtime) {
    const auto rid = args.optional_integer<ResourceId>("icon");
    if (args.failed()) return arguments_error(args);
    if (!rid) return std::optional<Image>();
    auto image = runtime.resources().get<Image>(*rid);
    if (!image) return std::unexpected("argument \"icon\": " + image.error());
    return std::optional<Image>(**image);
}

std::expected<std::optional<MenuAccelerator>, std::string> accelerator_argument(Arguments& args,
                                                                                 std::string_view name) {
    const auto text = args.optional_text(name);
    if (args.failed()) return arguments_error(args);
    if (!text) return std::optional<MenuAccelerator>();
    auto accelerator = parse_accelerator(*text);
    if (!accelerator) return std::unexpected("argument \"" + std::string(name) + "\": " + accelerator.error());
    return std::optional<MenuAccelerator>(*accelerator);
}

CommandResult new_node(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::string kind_name = args.text("kind");
    if (args.failed()) return arguments_error(args);
    auto kind = menu_kind_from_name(kind_name);
    if (!kind) {
        return std::unexpected("argument \"kind\" must be \"Menu\", \"Submenu\", \"MenuItem\", \"Check\", \"Icon\" "
                               "or \"Predefined\", not \"" + kind_name + "\"");
    }
    static const json no_options = json::object();
    const json* given = args.optional_value("options");
    if (given != nullptr && !given->is_object()) {
        return std::unexpected("argument \"options\" must be an object, not " +
                               std::string(Arguments::kind_of(*given)));
    }
    const json& options_json = given != nullptr ? *given : no_options;
    Arguments options(options_json);

    MenuNode node;
    node.kind = *kind;
    node.id = options.optional_text("id").value_or("");
    if (*kind != MenuKind::menu) {
        node.text = *kind == MenuKind::text || *kind == MenuKind::check || *kind == MenuKind::icon
                        ? options.text("text")
                        : options.optional_text("text").value_or("");
        node.enabled = options.optional_boolean("enabled").value_or(true);
    }
    if (*kind == MenuKind::check) node.checked = options.optional_boolean("checked").value_or(false);
    std::vector<ResourceId> items;
    if (node.holds_items() && options.optional_value("items") != nullptr) items = resource_ids(options, "items");
    if (*kind == MenuKind::text || *kind == MenuKind::check || *kind == MenuKind::icon) {
        auto accelerator = accelerator_argument(options, "accelerator");
        if (!accelerator) return std::unexpected(accelerator.error());
        node.accelerator = std::move(*accelerator);
    }
    if (*kind == MenuKind::icon) {
        auto icon = icon_argument(options, runtime);
        if (!icon) return std::unexpected(icon.error());
        node.icon = std::move(*icon);
    }
    if (*kind == MenuKind::predefined) {
        const std::string action = options.text("item");
        if (options.failed()) return arguments_error(options);
        const PredefinedItem* predefined = find_predefined_item(action);
        if (predefined == nullptr) {
            std::string known;
            for (const PredefinedItem& item : predefined_items) {
                known += (known.empty() ? "\"" : ", \"") + std::string(item.action) + "\"";
            }
            return std::unexpected("argument \"item\" must be one of " + known + ", not \"" + action + "\"");
        }
        node.action = action;
        if (node.text.empty()) node.text = std::string(predefined->text);
        if (!predefined->accelerator.empty()) node.accelerator = parse_accelerator(predefined->accelerator).value();
    }
    if (options.failed()) return arguments_error(options);

    ResourceTable& table = runtime.resources();
    // Check the items before the node exists, so a refused call leaves nothing behind.
    for (ResourceId item : items) {
        auto held = table.get<MenuNode>(item);
        if (!held) return std::unexpected("argument \"items\": " + held.error());
    }
    const ResourceId rid = add_menu_node(table, std::move(node));
    if (!items.empty()) {
        if (auto inserted = insert_menu_items(table, rid, items, std::nullopt); !inserted) {
            (void)table.close(rid);
            return std::unexpected("argument \"items\": " + inserted.error());
        }
    }
    return json{{"rid", rid}, {"id", (*table.get<MenuNode>(rid))->id}};
}

CommandResult insert_at(const Invocation& invocation, Runtime& runtime, std::optional<std::size_t> position,
                        bool read_position) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    const std::vector<ResourceId> items = resource_ids(args, "items");
    if (read_position) position = args.integer<std::size_t>("position");
    if (args.failed()) return arguments_error(args);
    if (auto inserted = insert_menu_items(runtime.resources(), rid, items, position); !inserted) {
        return std::unexpected(inserted.error());
    }
    refresh_shown_menus(runtime);
    return nullptr;
}

CommandResult append(const Invocation& invocation, Runtime& runtime) {
    return insert_at(invocation, runtime, std::nullopt, false);
}
CommandResult prepend(const Invocation& invocation, Runtime& runtime) {
    return insert_at(invocation, runtime, 0, false);
}
CommandResult insert(const Invocation& invocation, Runtime& runtime) {
    return insert_at(invocation, runtime, std::nullopt, true);
}

CommandResult remove(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    const auto item = args.integer<ResourceId>("item");
    if (args.failed()) return arguments_error(args);
    if (auto removed = remove_menu_item(runtime.resources(), rid, item); !removed) {
        return std::unexpected(removed.error());
    }
    refresh_shown_menus(runtime);
    return nullptr;
}

CommandResult remove_at(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    const auto position = args.integer<std::size_t>("position");
    if (args.failed()) return arguments_error(args);
    auto removed = remove_menu_item_at(runtime.resources(), rid, position);
    if (!removed) return std::unexpected(removed.error());
    refresh_shown_menus(runtime);
    return describe(runtime.resources(), *removed);
}

CommandResult items(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, containers, "which has no items");
    if (!node) return std::unexpected(node.error());
    json answer = json::array();
    for (ResourceId item : live_items(runtime.resources(), args.integer<ResourceId>("rid"))) {
        answer.push_back(describe(runtime.resources(), item));
    }
    return answer;
}

CommandResult get(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, containers, "which has no items");
    const std::string id = args.text("id");
    if (!node) return std::unexpected(node.error());
    if (args.failed()) return arguments_error(args);
    auto found = find_menu_item(runtime.resources(), args.integer<ResourceId>("rid"), id);
    if (!found) return nullptr;
    return describe(runtime.resources(), *found);
}

CommandResult popup(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, containers, "which cannot pop up");
    const std::string window = window_label(args, invocation, runtime);
    std::optional<PhysicalPosition> at;
    if (const json* given = args.optional_value("at")) {
        Arguments position(*given);
        at = PhysicalPosition{position.integer<std::int32_t>("x"), position.integer<std::int32_t>("y")};
        if (position.failed()) args.fail("at", "must be a position {x, y} in whole pixels");
    }
    if (!node) return std::unexpected(node.error());
    if (args.failed()) return arguments_error(args);
    runtime.backend().popup_menu(window, menu_view(runtime.resources(), args.integer<ResourceId>("rid")), at,
                                 activation_handler(runtime));
    return nullptr;
}

CommandResult create_default(const Invocation&, Runtime& runtime) {
    const ShellContext& context = runtime.context();
    const std::string name = context.config.product_name.value_or(context.package.name);
    const ResourceId rid = make_default_menu(runtime.resources(), name);
    return json{{"rid", rid}, {"id", (*runtime.resources().get<MenuNode>(rid))->id}};
}

// Shows the menu in `windows` and answers the menu that the first of them showed before.
json show_menu(Runtime& runtime, ResourceId rid, const std::vector<std::string>& windows) {
    ResourceTable& table = runtime.resources();
    json previous = nullptr;
    table.for_each<MenuNode>([&](ResourceId held_rid, MenuNode& held) {
        for (const std::string& window : windows) {
            auto shown = std::ranges::find(held.shown_in, window);
            if (shown == held.shown_in.end()) continue;
            if (window == windows.front() && previous.is_null()) previous = {{"rid", held_rid}, {"id", held.id}};
            held.shown_in.erase(shown);
        }
    });
    MenuNode& node = **table.get<MenuNode>(rid);
    node.shown_in.insert(node.shown_in.end(), windows.begin(), windows.end());
    for (const std::string& window : windows) {
        runtime.backend().set_window_menu(window, menu_view(table, rid), activation_handler(runtime));
    }
    return previous;
}

CommandResult set_as_app_menu(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, containers, "which cannot be a window's menu");
    if (!node) return std::unexpected(node.error());
    // There is no application-wide menu bar here: every window shows it.
    return show_menu(runtime, args.integer<ResourceId>("rid"), runtime.window_labels());
}

CommandResult set_as_window_menu(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, containers, "which cannot be a window's menu");
    const std::string window = window_label(args, invocation, runtime);
    if (!node) return std::unexpected(node.error());
    if (args.failed()) return arguments_error(args);
    return show_menu(runtime, args.integer<ResourceId>("rid"), {window});
}

CommandResult text(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, any_item, "which has no text");
    if (!node) return std::unexpected(node.error());
    return (*node)->text;
}

CommandResult set_text(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, any_item, "which has no text");
    std::string text = args.text("text");
    if (!node) return std::unexpected(node.error());
    if (args.failed()) return arguments_error(args);
    (*node)->text = std::move(text);
    refresh_shown_menus(runtime);
    return nullptr;
}

CommandResult is_enabled(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, any_item, "which cannot be enabled or disabled");
    if (!node) return std::unexpected(node.error());
    return (*node)->enabled;
}

CommandResult set_enabled(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, any_item, "which cannot be enabled or disabled");
    const bool enabled = args.boolean("enabled");
    if (!node) return std::unexpected(node.error());
    if (args.failed()) return arguments_error(args);
    (*node)->enabled = enabled;
    refresh_shown_menus(runtime);
    return nullptr;
}

CommandResult set_accelerator(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, {MenuKind::text, MenuKind::check, MenuKind::icon},
                              "which takes no accelerator");
    if (!node) return std::unexpected(node.error());
    auto accelerator = accelerator_argument(args, "accelerator");
    if (!accelerator) return std::unexpected(accelerator.error());
    (*node)->accelerator = std::move(*accelerator);
    refresh_shown_menus(runtime);
    return nullptr;
}

CommandResult is_checked(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, {MenuKind::check}, "not a Check item");
    if (!node) return std::unexpected(node.error());
    return (*node)->checked;
}

CommandResult set_checked(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, {MenuKind::check}, "not a Check item");
    const bool checked = args.boolean("checked");
    if (!node) return std::unexpected(node.error());
    if (args.failed()) return arguments_error(args);
    (*node)->checked = checked;
    refresh_shown_menus(runtime);
    return nullptr;
}

CommandResult set_icon(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, {MenuKind::icon}, "not an Icon item");
    if (!node) return std::unexpected(node.error());
    auto icon = icon_argument(args, runtime);
    if (!icon) return std::unexpected(icon.error());
    (*node)->icon = std::move(*icon);
    refresh_shown_menus(runtime);
    return nullptr;
}

// Only a macOS menu bar has a Window and a Help menu of the system's own; elsewhere the
// submenu just stays what it is.
CommandResult set_as_macos_special_menu(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto node = node_argument(args, runtime, {MenuKind::submenu}, "not a Submenu");
    if (!node) return std::unexpected(node.error());
    return nullptr;
}

}  // namespace

CommandGroup menu_commands() {
    constexpr auto main = Command::Thread::main;
    return {"menu",
            {
                {"new", {main, new_node}},
                {"append", {main, append}},
                {"prepend", {main, prepend}},
                {"insert", {main, insert}},
                {"remove", {main, remove}},
                {"remove_at", {main, remove_at}},
                {"items", {main, items}},
                {"get", {main, get}},
                {"popup", {main, popup}},
                {"create_default", {main, create_default}},
                {"set_as_app_menu", {main, set_as_app_menu}},
                {"set_as_window_menu", {main, set_as_window_menu}},
                {"text", {main, text}},
                {"set_text", {main, set_text}},
                {"is_enabled", {main, is_enabled}},
                {"set_enabled", {main, set_enabled}},
                {"set_accelerator", {main, set_accelerator}},
                {"set_as_windows_menu_for_nsapp", {main, set_as_macos_special_menu}},
                {"set_as_help_menu_for_nsapp", {main, set_as_macos_special_menu}},
                {"is_checked", {main, is_checked}},
                {"set_checked", {main, set_checked}},
                {"set_icon", {main, set_icon}},
            }};
}

}  // namespace tenon
