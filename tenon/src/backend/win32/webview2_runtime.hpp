#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tenon::win32 {

// Whether a "pv" value of the runtime's EdgeUpdate client key names an installed runtime: the
// updater leaves an empty value or "0.0.0.0" behind when the runtime is gone.
bool names_installed_runtime(std::wstring_view version);

// The installed WebView2 runtime's version, read the way Microsoft documents it: the client
// key of machine-wide installs (32- and 64-bit views), then that of per-user installs.
std::optional<std::string> installed_webview2_runtime();

}  // namespace tenon::win32
