#pragma once

#include <expected>
#include <string>

namespace tenon::gtk {

// Opens the display and makes sure the web engine's helper programs are installed. The error
// is the text the user is shown.
[[nodiscard]] std::expected<void, std::string> open_display_and_engine();

}  // namespace tenon::gtk
