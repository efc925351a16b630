/*
 * Serves the page's "path" commands: each handler reads its arguments through Arguments, answers
 * arguments_error when any failed, and otherwise hands the texts to the lexical operations of
 * path_operations. Every answer that is a path text goes through path_answer, which refuses one
 * holding a NUL. resolve_directory also maps a name or number through base_directories to a folder
 * the platform reports, adds the application identifier (and "logs") where the row asks, and
 * places the optional relative path below it with path_below.
 */
#include "commands/path_commands.hpp"

#include <system_error>

#include "commands/arguments.hpp"
#include "commands/path_operations.hpp"
#include "core/runtime.hpp"
#include "platform/user_directories.hpp"
#include "tenon/file_path.hpp"

namespace tenon {
namespace {

using platform::UserDirectory;

// Where the application's own folders sit inside a user folder.
enum class AppFolder { none, identifier, identifier_logs };

// One row of the table: the camelCase name and the number the page may use, the platform folder it
// starts from, and which application subfolder goes on top of it.
struct BaseDirectory {
    std::string_view name;
    int number;
    UserDirectory folder;
    AppFolder app = AppFolder::none;
};

// Numbers run from 1 to 23 with no gaps, as the error text in resolve_base_directory promises, so
// a new row must keep names and numbers unique. The app rows reuse a platform folder: "appConfig"
// or 21 gives the config folder followed by the identifier, and "appLog" gives the data folder,
// then the identifier, then "logs".
constexpr BaseDirectory base_directories[] = {
    {"home", 1, UserDirectory::home},
    {"data", 2, UserDirectory::data},
    {"localData", 3, UserDirectory::local_data},
    {"config", 4, UserDirectory::config},
    {"cache", 5, UserDirectory::cache},
    {"documents", 6, UserDirectory::documents},
    {"downloads", 7, UserDirectory::downloads},
    {"pictures", 8, UserDirectory::pictures},
    {"music", 9, UserDirectory::music},
    {"videos", 10, UserDirectory::videos},
    {"desktop", 11, UserDirectory::desktop},
    {"templates", 12, UserDirectory::templates},
    {"public", 13, UserDirectory::public_share},
    {"fonts", 14, UserDirectory::fonts},
    {"runtime", 15, UserDirectory::runtime},
    {"temporary", 16, UserDirectory::temporary},
    {"executable", 17, UserDirectory::executable},
    {"resource", 18, UserDirectory::resource},
    {"appData", 19, UserDirectory::data, AppFolder::identifier},
    {"appLocalData", 20, UserDirectory::local_data, AppFolder::identifier},
    {"appConfig", 21, UserDirectory::config, AppFolder::identifier},
    {"appCache", 22, UserDirectory::cache, AppFolder::identifier},
    {"appLog", 23, UserDirectory::data, AppFolder::identifier_logs},
};

// A JSON string matches by exact, case-sensitive name and a JSON integer by number; any other
// value, such as 2.5 or null, matches no row and gives nullptr.
const BaseDirectory* find_base_directory(const nlohmann::json& directory) {
    for (const BaseDirectory& base : base_directories) {
        if (directory.is_string() && directory.get<std::string>() == base.name) return &base;
        if (directory.is_number_integer() && directory.get<std::int64_t>() == base.number) return &base;
    }
    return nullptr;
}

// Paths from the system (an environment value, user-dirs.dirs) are not checked for NUL on the
// way in; the page must never get one that the next system call would read cut short.
[[nodiscard]] CommandResult path_answer(std::string path) {
    // The text is refused rather than trimmed, so the page gets an error instead of a shorter
    // path.
    if (path.find('\0') != std::string::npos) return std::unexpected(std::string("the path holds a NUL character"));
    return path;
}

[[nodiscard]] CommandResult basename(const Invocation& invocation, Runtime&) {
    Arguments args(invocation.args);
    const std::string path = args.path("path");
    // An absent "ext" becomes "", which path_basename treats as no suffix to strip.
    const std::string ext = args.optional_path("ext").value_or("");
    if (args.failed()) return arguments_error(args);
    return path_answer(path_basename(path, ext));
}

// A command that answers `Operation` of its one argument "path".
template <auto Operation>
[[nodiscard]] CommandResult of_path(const Invocation& invocation, Runtime&) {
    Arguments args(invocation.args);
    const std::string path = args.path("path");
    if (args.failed()) return arguments_error(args);
    // Operation answers a CommandResult itself, so the path_of wrappers can run the NUL check and
    // path_is_absolute can answer a bool.
    return Operation(path);
}

// The path operations' answers, checked as every path answer is.
template <std::string (*Operation)(std::string_view)>
[[nodiscard]] CommandResult path_of(std::string_view path) {
    return path_answer(Operation(path));
}

// Judged by std::filesystem's rules for this platform, so on Windows "\\a" has no drive or share
// and is not absolute.
[[nodiscard]] CommandResult path_is_absolute(std::string_view path) { return path_from_text(path).is_absolute(); }

[[nodiscard]] CommandResult join(const Invocation& invocation, Runtime&) {
    Arguments args(invocation.args);
    const std::vector<std::string> paths = args.paths("paths");
    if (args.failed()) return arguments_error(args);
    return path_answer(path_join(paths));
}

[[nodiscard]] CommandResult resolve(const Invocation& invocation, Runtime&) {
    Arguments args(invocation.args);
    const std::vector<std::string> paths = args.paths("paths");
    if (args.failed()) return arguments_error(args);
    std::error_code error;
    // The process's current directory is read at each call, so a change of directory changes later
    // answers; failing to read it is an error rather than a resolve against nothing.
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return std::unexpected("the current directory is not available: " + error.message());
    return path_answer(path_resolve(paths, current));
}

[[nodiscard]] CommandResult resolve_directory(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const nlohmann::json& directory = args.value("directory");
    const std::string relative = args.optional_path("path").value_or("");
    if (args.failed()) return arguments_error(args);
    // The identifier comes from the runtime's configuration, so the app rows point into this
    // application's own folders.
    auto base = resolve_base_directory(directory, runtime.context().config.identifier);
    if (!base) return std::unexpected(base.error());
    // path_below refuses an absolute path or one that climbs out with ".."; an absent "path"
    // leaves the base itself. For example "appLog" with "today.txt" gives the data folder, the
    // identifier, "logs", then "today.txt".
    auto path = path_below(*base, relative);
    if (!path) return std::unexpected("argument \"path\" " + path.error());
    return path_answer(path_text(*path));
}

}  // namespace

// The error text dumps the argument with the replace handler, so a string with invalid UTF-8 shows
// replacement characters instead of throwing while the error is built.
std::expected<std::filesystem::path, std::string> resolve_base_directory(const nlohmann::json& directory,
                                                                         std::string_view identifier) {
    const BaseDirectory* base = find_base_directory(directory);
    if (base == nullptr) {
        return std::unexpected("argument \"directory\" must name a base directory (\"home\", \"appData\", ... or "
                               "its number from 1 to 23), not " +
                               directory.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    auto folder = platform::user_directory(base->folder);
    // The row exists but the platform reports no such folder here; the answer names the folder by
    // its page name.
    if (!folder) return std::unexpected("the " + std::string(base->name) + " directory is not available on this system");
    switch (base->app) {
        case AppFolder::none: return *folder;
        case AppFolder::identifier: return *folder / path_from_text(identifier);
        case AppFolder::identifier_logs: return *folder / path_from_text(identifier) / "logs";
    }
    // Reached only if app holds a value outside the three enumerators; the folder is then answered
    // unchanged.
    return *folder;
}

// Every command runs on the main thread. dirname, extname and normalize go through path_of for the
// NUL check; is_absolute answers a bool and needs none.
CommandGroup path_commands() {
    constexpr auto main = Command::Thread::main;
    return {"path",
            {
                {"basename", {main, basename}},
                {"dirname", {main, of_path<path_of<path_dirname>>}},
                {"extname", {main, of_path<path_of<path_extname>>}},
                {"is_absolute", {main, of_path<path_is_absolute>}},
                {"join", {main, join}},
                {"normalize", {main, of_path<path_of<path_normalize>>}},
                {"resolve", {main, resolve}},
                {"resolve_directory", {main, resolve_directory}},
            }};
}

}  // namespace tenon
