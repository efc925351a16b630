/*
 * Finds the installed WebView2 runtime's version by reading the "pv" value under each client key
 * in turn, returning the first value that names an installed runtime, converted to UTF-8.
 */
#include "backend/win32/webview2_runtime.hpp"

#include <windows.h>

#include "platform/win32/wide_text.hpp"

namespace tenon::win32 {
namespace {

struct ClientKey {
    HKEY root;
    const wchar_t* path;
};

// Appended to each root-relative prefix by literal concatenation, and undefined right after the
// table.
#define TENON_WEBVIEW2_CLIENT L"\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
const ClientKey client_keys[] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node" TENON_WEBVIEW2_CLIENT},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE" TENON_WEBVIEW2_CLIENT},
    {HKEY_CURRENT_USER, L"Software" TENON_WEBVIEW2_CLIENT},
};
#undef TENON_WEBVIEW2_CLIENT

std::optional<std::wstring> version_value(const ClientKey& key) {
    DWORD bytes = 0;
    if (RegGetValueW(key.root, key.path, L"pv", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The first call only asked for the size in bytes. One wide character more is allocated, and
    // the trailing nulls are cut off below; 16 bytes give room for 9 characters.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(key.root, key.path, L"pv", RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

}  // namespace

bool names_installed_runtime(std::wstring_view version) { return !version.empty() && version != L"0.0.0.0"; }

std::optional<std::string> installed_webview2_runtime() {
    for (const ClientKey& key : client_keys) {
        if (auto version = version_value(key); version && names_installed_runtime(*version)) {
            return platform::utf8_from_wide(*version);
        }
    }
    return std::nullopt;
}

}  // namespace tenon::win32
