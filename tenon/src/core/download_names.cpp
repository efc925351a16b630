/*
 * Makes download file names: safe_download_name replaces unsafe code points with "_", trims dots
 * and spaces, and shortens to longest_download_name bytes. numbered_download_name puts " (N)"
 * before the extension, and claim_free_download_name walks those numbers until the caller's claim
 * succeeds.
 */
#include "core/download_names.hpp"

#include "core/code_point_tables.hpp"
#include "core/printable_text.hpp"

namespace tenon {
namespace {

// Separators and what looks like one, and what shows nothing.
bool unsafe_in_name(char32_t point) {
    return point == '/' || point == '\\' || in_code_points(slash_like_code_points, point) ||
           in_code_points(invisible_code_points, point);
}

// Where the extension starts (at its dot), if the name has one after a non-empty stem.
std::size_t extension_start(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // No dot, or a dot at 0 as in ".profile", gives name.size(), so the extension is empty.
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

// `text` cut to at most `bytes` without splitting a UTF-8 sequence.
std::string_view cut_at_code_point(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xc0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

std::string_view trimmed(std::string_view name) {
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return name;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    // For "../a.txt" the slash becomes "_" and trimming drops the leading dots, giving "_a.txt".
    std::string name = replace_code_points(suggested, "_", unsafe_in_name);
    std::string_view kept = trimmed(name);
    if (kept.size() > longest_download_name) {
        const std::string_view extension = kept.substr(extension_start(kept));
        // A long tail after the last dot is no extension worth keeping.
        const std::string_view keep_extension = extension.size() <= 16 ? extension : std::string_view{};
        const std::string_view stem = kept.substr(0, kept.size() - keep_extension.size());
        // For a 250-byte stem plus ".pdf", the stem is cut to 196 bytes and the result is exactly
        // 200.
        std::string shortened(cut_at_code_point(stem, longest_download_name - keep_extension.size()));
        shortened += keep_extension;
        // Trimmed again because the cut may end on a dot or space; a stem that trims away entirely
        // leaves the fallback name.
        std::string result(trimmed(shortened));
        return result.empty() ? std::string(fallback_download_name) : result;
    }
    return kept.empty() ? std::string(fallback_download_name) : std::string(kept);
}

std::string numbered_download_name(std::string_view safe_name, std::size_t number) {
    if (number == 0) return std::string(safe_name);
    const std::size_t dot = extension_start(safe_name);
    std::string name(safe_name.substr(0, dot));
    name += " (" + std::to_string(number) + ")";
    name += safe_name.substr(dot);
    return name;
}

std::optional<std::string> claim_free_download_name(std::string_view safe_name,
                                                    const std::function<bool(const std::string&)>& claim,
                                                    std::size_t attempts) {
    // Number 0 is the plain name; with the default 10000 attempts the last one tried is "name
    // (9999)", and zero attempts gives nothing.
    for (std::size_t number = 0; number < attempts; ++number) {
        std::string name = numbered_download_name(safe_name, number);
        if (claim(name)) return name;
    }
    return std::nullopt;
}

}  // namespace tenon
