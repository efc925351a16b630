#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/menu_model.hpp"
#include "core/runtime.hpp"

namespace tenon {

// Keeps the native menus in step with the model: a menu is shown whole once, and every later
// change reaches the backend as the one entry it touches. Main thread.

// The event that an activated menu item sends to the pages, with {id}.
inline constexpr std::string_view menu_event = "menu:activated";

// Shows the menu in `windows` and answers the menu that the first of them showed before.
[[nodiscard]] std::expected<nlohmann::json, std::string> show_window_menu(Runtime& runtime, ResourceId menu,
                                                            const std::vector<std::string>& windows);
[[nodiscard]] std::expected<void, std::string> pop_up_menu(Runtime& runtime, ResourceId menu, const std::string& window,
                                             std::optional<PhysicalPosition> at);

// The model's changes, passed on to every shown menu; a change that the model refuses leaves
// everything as it was.
[[nodiscard]] std::expected<void, std::string> insert_items(Runtime& runtime, ResourceId container,
                                              std::span<const ResourceId> items, std::optional<std::size_t> position);
[[nodiscard]] std::expected<void, std::string> remove_item(Runtime& runtime, ResourceId container, ResourceId item);
[[nodiscard]] std::expected<ResourceId, std::string> remove_item_at(Runtime& runtime, ResourceId container, std::size_t position);
// The node's own text, state, accelerator or icon changed.
void entry_changed(Runtime& runtime, ResourceId node);

}  // namespace tenon
