/*
 * Computes basename, dirname, extension, join, normalise, resolve and below-a-base answers on path
 * text alone. root_name_length first sets aside a Windows drive or share; the string helpers then
 * trim runs of separators by slicing string_views, while join, normalize, resolve and path_below
 * lean on std::filesystem's lexically_normal and drop a trailing separator the text did not ask
 * for.
 */
#include "commands/path_operations.hpp"

#include "tenon/file_path.hpp"

namespace tenon {
namespace {

#ifdef _WIN32
// Either character separates on Windows; every search below uses this set, so both count alike.
constexpr std::string_view separators = "/\\";
bool is_separator(char c) { return separators.find(c) != std::string_view::npos; }
#else
constexpr std::string_view separators = "/";
#endif

// What stands before the path proper and never splits: a drive ("C:") or a share
// ("\\\\server\\share") on Windows; nothing elsewhere.
std::size_t root_name_length(std::string_view path) {
#ifdef _WIN32
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 2 && letter(path[0]) && path[1] == ':') return 2;
    // Two separators then a name start a share: for "\\\\srv\\share\\a" the root name is
    // "\\\\srv\\share", length 11. A third separator right after the first two starts no share.
    if (path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) && !is_separator(path[2])) {
        const auto server_end = path.find_first_of(separators, 2);
        // Only a server, as in "\\\\srv": the whole text is the root name.
        if (server_end == std::string_view::npos) return path.size();
        const auto share_end = path.find_first_of(separators, server_end + 1);
        return share_end == std::string_view::npos ? path.size() : share_end;
    }
#endif
    (void)path;
    // Off Windows every path has an empty root name.
    return 0;
}

// Drops a run of separators at the end: "a//" gives "a", while "///" keeps one, "/", and "" stays
// "".
std::string_view without_trailing_separators(std::string_view path) {
    const auto last = path.find_last_not_of(separators);
    if (last == std::string_view::npos) return path.substr(0, path.empty() ? 0 : 1);  // "" or the root
    return path.substr(0, last + 1);
}

bool is_root(std::string_view path) {
    // True for a text made only of separators, such as "//"; "" is not a root.
    return !path.empty() && path.find_first_not_of(separators) == std::string_view::npos;
}

// lexically_normal leaves "a/b/.." as "a/", a path with an empty filename; its parent_path "a" is
// the same place without the separator. A root such as "/" has no filename either and is kept
// whole.
std::string without_trailing_separator(std::filesystem::path path) {
    std::string text = path_text(path);
    if (path.has_filename() || path == path.root_path()) return text;
    return path_text(path.parent_path());
}

}  // namespace

std::string path_basename(std::string_view path, std::string_view suffix) {
    // The root name is set aside first, so a drive or share is never taken as the last component.
    const std::size_t root_name = root_name_length(path);
    path = without_trailing_separators(path.substr(root_name));
    if (root_name > 0 && (path.empty() || is_root(path))) return {};  // "C:" and "C:\\" name no file
    // Only separators were left, so "///" answers "/".
    if (is_root(path)) return std::string(path.substr(0, 1));
    const auto separator = path.find_last_of(separators);
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    // The name must be longer than the suffix: "a.txt" with ".txt" gives "a", but ".txt" with
    // ".txt" stays ".txt".
    if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix)) {
        name.remove_suffix(suffix.size());
    }
    return std::string(name);
}

std::string path_dirname(std::string_view whole) {
    const std::string root_name(whole.substr(0, root_name_length(whole)));
    std::string_view path = without_trailing_separators(whole.substr(root_name.size()));
    // The root is its own parent, with any drive put back in front: "//" answers "/", and on
    // Windows "C:\\" answers "C:\\".
    if (is_root(path)) return root_name + std::string(path.substr(0, 1));
    const auto separator = path.find_last_of(separators);
    // A bare name: "a" answers ".", while "C:a" on Windows answers "C:".
    if (separator == std::string_view::npos) return root_name.empty() ? "." : root_name;
    // Everything before the last separator, trimmed: "/a//b" gives "/a", and "/a" gives "/"
    // because the trim keeps one separator of a root.
    std::string_view parent = without_trailing_separators(path.substr(0, separator + 1));
    return root_name + std::string(parent);
}

std::string path_extname(std::string_view path) {
    const std::string name = path_basename(path);
    const auto dot = name.rfind('.');
    // A dot at index 0 marks a hidden name such as ".profile"; ".." is checked by itself because
    // its last dot sits at index 1. "a." yields "" through the empty text after the dot.
    if (dot == std::string::npos || dot == 0 || name == "..") return {};
    return name.substr(dot + 1);
}

std::string path_join(std::span<const std::string> parts) {
    std::filesystem::path joined;
    for (const std::string& part : parts) {
        // Each part is appended with operator/=, so an absolute part drops what came before;
        // normalising afterwards lets "a" and "../b" give "b".
        if (!part.empty()) joined /= path_from_text(part);
    }
    // The joined text keeps the last part's trailing separator, which path_normalize then keeps as
    // well.
    return path_normalize(path_text(joined));
}

std::string path_normalize(std::string_view path) {
    const std::filesystem::path normal = path_from_text(path).lexically_normal();
    // lexically_normal turns "a/.." into an empty path; "." is answered instead.
    if (normal.empty()) return ".";
    // "a/b/.." folds to "a/"; a separator at the end stays only where the text had one.
    const bool ends_with_separator = !path.empty() && separators.find(path.back()) != std::string_view::npos;
    return ends_with_separator ? path_text(normal) : without_trailing_separator(normal);
}

std::string path_resolve(std::span<const std::string> parts, const std::filesystem::path& from) {
    std::filesystem::path resolved = from;
    for (const std::string& part : parts) {
        // An absolute part replaces `from`, so "/etc" resolves to "/etc" wherever the call starts.
        if (!part.empty()) resolved /= path_from_text(part);
    }
    // Unlike path_normalize, a trailing separator is dropped even when the last part had one.
    return without_trailing_separator(resolved.lexically_normal());
}

std::expected<std::filesystem::path, std::string> path_below(const std::filesystem::path& base,
                                                             std::string_view relative) {
    const std::filesystem::path path = path_from_text(relative);
    // On Windows a drive-relative "C:x" has a root name and "\\x" has a root directory, so both
    // are refused as well.
    if (path.has_root_name() || path.has_root_directory()) {
        return std::unexpected("\"" + std::string(relative) + "\" must be a relative path");
    }
    const std::filesystem::path normal = path.lexically_normal();
    // "" normalises to an empty path and "a/.." to "."; both answer the base itself.
    if (normal.empty() || normal == ".") return base;
    // After normalising, any ".." that reaches above the base sits first: "a/../../b" becomes
    // "../b" and is refused, while "a/../b" becomes "b".
    if (*normal.begin() == "..") {
        return std::unexpected("\"" + std::string(relative) + "\" climbs out of its base directory");
    }
    // A relative text ending in a separator leaves one on base / normal; it is removed, so "logs/"
    // and "logs" give the same path.
    return path_from_text(without_trailing_separator(base / normal));
}

}  // namespace tenon
