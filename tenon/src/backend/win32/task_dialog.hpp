#pragma once

#include <string_view>

namespace tenon::win32 {

// A modal task dialog with an error icon and one OK button; returns once the user has
// dismissed it.
void show_error_dialog(std::string_view title, std::string_view text);

}  // namespace tenon::win32
