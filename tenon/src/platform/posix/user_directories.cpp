/*
 * Resolves the user's standard directories on POSIX following the XDG base and user directory
 * conventions. Environment variables are honoured only when they hold absolute paths; otherwise
 * paths are built under the home directory, which comes from $HOME or, failing that, the password
 * database. Media folders such as Documents are read from user-dirs.dirs in the config directory,
 * where the last valid assignment wins, and otherwise fall back to a fixed folder name under home.
 * A path that cannot be determined comes back as nullopt rather than a guess.
 */
#include "platform/user_directories.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace tenon::platform {
namespace {

using std::filesystem::path;

// Relative values in the XDG variables are to be ignored, as if unset.
std::optional<path> absolute_from_environment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, just like a missing one.
    if (value == nullptr || *value == '\0') return std::nullopt;
    path result(value);
    if (!result.is_absolute()) return std::nullopt;
    return result;
}

std::optional<path> home_directory() {
    if (auto home = absolute_from_environment("HOME")) return home;
    // No $HOME (a service, say): ask the password database.
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    // Gives nullopt on a lookup error, a missing entry, or a home field that is not absolute; an
    // entry too large for the 4096-byte buffer also ends here, as getpwuid_r then reports ERANGE.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return path(found->pw_dir);
}

// With XDG_CONFIG_HOME unset and HOME=/home/u, for example, the config directory comes out as
// /home/u/.config.
std::optional<path> base_directory(const char* variable, const char* under_home) {
    if (auto set = absolute_from_environment(variable)) return set;
    auto home = home_directory();
    if (!home) return std::nullopt;
    return *home / under_home;
}

std::optional<path> config_directory() { return base_directory("XDG_CONFIG_HOME", ".config"); }
std::optional<path> data_directory() { return base_directory("XDG_DATA_HOME", ".local/share"); }

struct UserDirKey {
    UserDirectory which;
    std::string_view variable;  // its name in user-dirs.dirs
    std::string_view fallback;  // the folder under home that xdg-user-dirs would create
};

constexpr UserDirKey user_dir_keys[] = {
    {UserDirectory::desktop, "XDG_DESKTOP_DIR", "Desktop"},
    {UserDirectory::downloads, "XDG_DOWNLOAD_DIR", "Downloads"},
    {UserDirectory::templates, "XDG_TEMPLATES_DIR", "Templates"},
    {UserDirectory::public_share, "XDG_PUBLICSHARE_DIR", "Public"},
    {UserDirectory::documents, "XDG_DOCUMENTS_DIR", "Documents"},
    {UserDirectory::music, "XDG_MUSIC_DIR", "Music"},
    {UserDirectory::pictures, "XDG_PICTURES_DIR", "Pictures"},
    {UserDirectory::videos, "XDG_VIDEOS_DIR", "Videos"},
};

// One line of user-dirs.dirs: XDG_MUSIC_DIR="$HOME/Music" or an absolute path in quotes.
// Anything else is not a value the file format allows, and is skipped.
std::optional<path> parse_user_dir_value(std::string_view value, const path& home) {
    // The value must open with a quote and hold at least one more byte; a backslash takes the next
    // character literally, and the first unescaped quote ends the value, so one with no closing
    // quote is rejected.
    if (value.size() < 2 || value.front() != '"') return std::nullopt;
    value.remove_prefix(1);
    std::string text;
    bool closed = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            text += value[++i];
        } else if (value[i] == '"') {
            closed = true;
            break;
        } else {
            text += value[i];
        }
    }
    if (!closed) return std::nullopt;
    constexpr std::string_view home_variable = "$HOME";
    // "$HOME" and "$HOME/" give home itself and "$HOME/Music" gives home/Music, while "$HOMEX" is
    // rejected because what follows is not a slash.
    if (text.starts_with(home_variable)) {
        std::string_view rest = std::string_view(text).substr(home_variable.size());
        if (rest.empty()) return home;
        if (rest.front() != '/') return std::nullopt;
        rest.remove_prefix(1);
        return rest.empty() ? home : home / path(rest);
    }
    if (text.empty() || text.front() != '/') return std::nullopt;
    return path(text);
}

std::optional<path> user_dir_from_file(std::string_view variable, const path& home) {
    auto config = config_directory();
    if (!config) return std::nullopt;
    // A missing or unreadable file yields no lines, so the result is nullopt.
    std::ifstream file(*config / "user-dirs.dirs");
    std::optional<path> found;
    for (std::string line; std::getline(file, line);) {
        std::string_view text(line);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        // The key must be followed directly by '=', so XDG_MUSIC_DIR2=... or XDG_MUSIC_DIR =...
        // does not match.
        if (!text.starts_with(variable) || text.substr(variable.size()).substr(0, 1) != "=") continue;
        // The file is read by a shell, so a later assignment wins.
        if (auto value = parse_user_dir_value(text.substr(variable.size() + 1), home)) found = std::move(value);
    }
    return found;
}

std::optional<path> user_dir(UserDirectory which) {
    auto home = home_directory();
    if (!home) return std::nullopt;
    for (const auto& key : user_dir_keys) {
        if (key.which != which) continue;
        // The file's entry wins; the fixed folder is returned without checking that it exists on
        // disk.
        if (auto from_file = user_dir_from_file(key.variable, *home)) return from_file;
        return *home / key.fallback;
    }
    // Reached only for a value that has no row in user_dir_keys.
    return std::nullopt;
}

std::optional<path> executable_file() {
    std::error_code error;
    // /proc/self/exe links to the running program's file on Linux; a failed read gives nullopt.
    path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty()) return std::nullopt;
    return self;
}

}  // namespace

std::optional<path> user_directory(UserDirectory which) {
    switch (which) {
        case UserDirectory::home: return home_directory();
        case UserDirectory::data:
        // Data and local data both resolve to the XDG_DATA_HOME directory.
        case UserDirectory::local_data: return data_directory();
        case UserDirectory::config: return config_directory();
        case UserDirectory::cache: return base_directory("XDG_CACHE_HOME", ".cache");
        case UserDirectory::fonts: {
            auto data = data_directory();
            if (!data) return std::nullopt;
            return *data / "fonts";
        }
        // Only the session manager knows where a runtime folder is; there is no safe default.
        case UserDirectory::runtime: return absolute_from_environment("XDG_RUNTIME_DIR");
        case UserDirectory::temporary: {
            if (auto set = absolute_from_environment("TMPDIR")) return set;
            // /tmp is used when TMPDIR is unset, empty or relative.
            return path("/tmp");
        }
        // Executable here means the user's bin folder, by default ~/.local/bin, not the program's
        // own location.
        case UserDirectory::executable: return base_directory("XDG_BIN_HOME", ".local/bin");
        case UserDirectory::resource: {
            // The resource directory is the folder holding the running executable.
            auto self = executable_file();
            if (!self) return std::nullopt;
            return self->parent_path();
        }
        case UserDirectory::documents:
        case UserDirectory::downloads:
        case UserDirectory::pictures:
        case UserDirectory::music:
        case UserDirectory::videos:
        case UserDirectory::desktop:
        case UserDirectory::templates:
        case UserDirectory::public_share: return user_dir(which);
    }
    // Reached only for a value outside the enumerators handled above.
    return std::nullopt;
}

}  // namespace tenon::platform
