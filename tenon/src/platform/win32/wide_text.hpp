#pragma once

#include <string>
#include <string_view>

namespace tenon::platform {

// UTF-8 to the system's UTF-16 and back; invalid sequences become U+FFFD.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

}  // namespace tenon::platform
