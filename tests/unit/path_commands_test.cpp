/*
 * Tests the path helpers, the platform's user-folder lookup and the "path" command group. Most
 * tests run a table of cases through one function and report the failing input with each mismatch.
 * The native helper turns answers written with "/" into this platform's separator before they are
 * compared. On POSIX systems, UserFolders clears every folder variable and points HOME at a fresh
 * folder for each test, then restores the old values afterwards. PathCommands goes through the
 * CommandTest fixture's answer and error helpers, so it checks what a caller of the command sees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "command_fixture.hpp"
#include "commands/path_commands.hpp"
#include "commands/path_operations.hpp"
#include "platform/user_directories.hpp"

namespace tenon {
namespace {

// One input path and the exact text the operation must return for it.
struct NameCase {
    std::string_view path;
    std::string_view want;
};

// A path as this platform builds it: the cases are written with "/", which Windows writes "\\".
std::string native(std::string_view path) {
    std::string text(path);
#ifdef _WIN32
    // Every separator is swapped, so "a/c" is compared as "a\c"; on other systems the text is
    // returned unchanged.
    std::replace(text.begin(), text.end(), '/', '\\');
#endif
    return text;
}

TEST(PathOperations, BasenameFollowsPosix) {
    struct Case { std::string_view path, suffix, want; };
    // Trailing slashes are dropped before the last part is taken, and a root made only of slashes
    // stays "/". The suffix is cut only when it is a proper ending of the name: "b.html" with
    // suffix "b.html" stays whole, "a/b.txt" with "xt" gives "b.t", and ".md" does not match, so
    // "b.txt" is kept.
    constexpr Case cases[] = {
        {"/usr/lib", "", "lib"},     {"/usr/lib/", "", "lib"},       {"/", "", "/"},
        {"///", "", "/"},            {"a", "", "a"},                 {"", "", ""},
        {"/a/b.html", ".html", "b"}, {"b.html", "b.html", "b.html"}, {"a/b.txt", "xt", "b.t"},
        {"a/b.txt", ".md", "b.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(path_basename(c.path, c.suffix), c.want) << c.path << " " << c.suffix;
}

TEST(PathOperations, DirnameFollowsPosix) {
    // A path without a separator, or an empty one, gives ".". Repeated separators before the last
    // part fold, so "a/b//c" gives "a/b", and a trailing slash is ignored, so "a/b/" gives "a".
    constexpr NameCase cases[] = {
        {"/usr/lib", "/usr"}, {"/usr/", "/"}, {"usr", "."}, {"/", "/"},  {"a/b//c", "a/b"},
        {"", "."},            {"a/b/", "a"},  {"/a", "/"},
#ifndef _WIN32
        {"//a", "/"},  // on Windows, the share root "//a"
#endif
    };
    for (const NameCase& c : cases) EXPECT_EQ(path_dirname(c.path), c.want) << c.path;
}

TEST(PathOperations, ExtnameIsTheLastDottedPartOfTheName) {
    // The extension is the text after the last dot of the last part, without the dot. A leading
    // dot (".profile") or a trailing dot gives "". A dot in a folder name does not count, and a
    // trailing slash is skipped, so "a/b.c/" gives "c".
    constexpr NameCase cases[] = {
        {"a.txt", "txt"}, {"a.tar.gz", "gz"}, {".profile", ""}, {"a.", ""},
        {"dir.d/file", ""}, {"a/b.c/", "c"}, {"..", ""}, {"", ""},
    };
    for (const NameCase& c : cases) EXPECT_EQ(path_extname(c.path), c.want) << c.path;
}

TEST(PathOperations, NormalizeFoldsDotsLexically) {
    // Folding uses the text alone: "." parts drop and ".." removes the part before it. A ".." at
    // the root is dropped, so "/../x" gives "/x". Leading ".." parts of a relative path stay, an
    // empty result becomes ".", and a trailing slash is kept. Trace of "../../a/..": the final
    // ".." removes "a", which leaves "../..".
    constexpr NameCase cases[] = {
        {"a/./b/../c", "a/c"}, {"", "."},      {"a/..", "."},       {"/../x", "/x"},
        {"a/b/", "a/b/"},      {"../a", "../a"}, {"a//b", "a/b"},   {"a/b/..", "a"},
        {"../../a/..", "../.."},
    };
    for (const NameCase& c : cases) EXPECT_EQ(path_normalize(c.path), native(c.want)) << c.path;
}

TEST(PathOperations, JoinStartsOverAtAnAbsolutePart) {
    struct Case { std::vector<std::string> parts; std::string want; };
    // A part that starts at the root discards everything before it, so {"a","/b","c"} gives
    // "/b/c". Empty parts are skipped, the joined text is folded ("a" then "../b" gives "b"), and
    // no parts at all give ".".
    const Case cases[] = {
        {{"a", "b", "c"}, "a/b/c"}, {{"a", "/b", "c"}, "/b/c"}, {{"a", "", "b"}, "a/b"},
        {{"a", "../b"}, "b"},       {{}, "."},                  {{"/"}, "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(path_join(c.parts), native(c.want)) << c.want;
}

TEST(PathOperations, ResolveStartsFromTheGivenFolder) {
    struct Case { std::vector<std::string> parts; std::string want; };
    // Relative parts are laid onto "/home/u". Unlike normalize, a trailing slash is dropped ("a/"
    // gives "/home/u/a"), and climbing stops at the root: "../../../.." from "/home/u" gives "/".
    const Case cases[] = {
        {{"a"}, "/home/u/a"}, {{"/x", "y"}, "/x/y"}, {{".."}, "/home"},
        {{}, "/home/u"},      {{"a/"}, "/home/u/a"}, {{"../../../.."}, "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(path_resolve(c.parts, native("/home/u")), native(c.want)) << c.want;
}

TEST(PathOperations, BelowBaseNeverLeavesIt) {
    // An empty want means path_below must refuse the relative path.
    struct Case { std::string_view relative; std::optional<std::string_view> want; };
    // The folded result must stay at or under the base, and an empty path gives the base itself. A
    // path whose folding climbs above the base is refused even when it would come back in
    // ("../b/x"), and an absolute path is refused outright.
    constexpr Case cases[] = {
        {"", "/b"},          {"x/y", "/b/x/y"},      {"x/../y", "/b/y"}, {"./", "/b"},
        {"a/..", "/b"},      {"x/", "/b/x"},         {"..", std::nullopt}, {"x/../../y", std::nullopt},
        {"/etc", std::nullopt}, {"../b/x", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = path_below(native("/b"), c.relative);
        if (c.want) {
            // ASSERT ends the test before *got is read on an empty result. The streamed
            // got.error() is evaluated only when the assertion fails, that is, when got holds an
            // error.
            ASSERT_TRUE(got.has_value()) << c.relative << ": " << got.error();
            EXPECT_EQ(path_text(*got), native(*c.want));
        } else {
            EXPECT_FALSE(got.has_value()) << c.relative;
        }
    }
    // Both refusals quote the relative path they were given.
    EXPECT_EQ(path_below("/b", "..").error(), "\"..\" climbs out of its base directory");
    EXPECT_EQ(path_below("/b", "/etc").error(), "\"/etc\" must be a relative path");
}

#ifdef _WIN32
// Windows paths: either separator, drives and shares that never split.
TEST(PathOperations, WindowsFormsKeepTheirDriveOrShare) {
    // Either separator splits a Windows path. A drive or share root on its own ("C:", "C:\",
    // "\\srv\share") has an empty basename.
    constexpr NameCase basenames[] = {
        {"C:\\Users\\a.txt", "a.txt"}, {"C:\\Users\\", "Users"}, {"C:\\", ""}, {"C:", ""},
        {"C:a.txt", "a.txt"},         {"a\\b/c", "c"},             {"\\\\srv\\share", ""},
        {"\\\\srv\\share\\x", "x"},
    };
    for (const NameCase& c : basenames) EXPECT_EQ(path_basename(c.path), c.want) << c.path;
    // Dirname never cuts into the drive or the share: "C:\a" gives "C:\", drive-relative "C:a"
    // gives "C:", and a share keeps its trailing separator.
    constexpr NameCase dirnames[] = {
        {"C:\\Users\\a.txt", "C:\\Users"}, {"C:\\a", "C:\\"},          {"C:\\", "C:\\"}, {"C:", "C:"},
        {"C:a", "C:"},                     {"a\\b/c", "a\\b"},           {"\\\\srv\\share\\x", "\\\\srv\\share\\"},
        {"\\a", "\\"},
    };
    for (const NameCase& c : dirnames) EXPECT_EQ(path_dirname(c.path), c.want) << c.path;
    // On Windows, folding writes backslashes, and ".." right after a drive root is dropped like
    // ".." at a POSIX root.
    constexpr NameCase normals[] = {
        {"C:/a/./b/../c", "C:\\a\\c"}, {"a\\b/..\\c", "a\\c"}, {"C:\\..\\x", "C:\\x"},
    };
    for (const NameCase& c : normals) EXPECT_EQ(path_normalize(c.path), c.want) << c.path;
    // Anything that names a drive is refused, including drive-relative "C:x", and so is a share, a
    // rooted path or any climb above the base.
    for (std::string_view outside : {"C:x", "C:\\x", "\\\\srv\\share\\x", "\\x", "..\\x", "x\\..\\..\\y"}) {
        EXPECT_FALSE(path_below("C:\\base", outside).has_value()) << outside;
    }
    // Mixed separators inside an accepted path come out as backslashes under the base.
    EXPECT_EQ(path_text(*path_below("C:\\base", "x/y\\z")), "C:\\base\\x\\y\\z");
}
#else
// Sets the environment variables of the user folders for one test and puts them back after.
class UserFolders : public ::testing::Test {
protected:
    // Every variable the fixture saves, clears and restores; any of them left set would change the
    // defaults the tests expect.
    static constexpr const char* variables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                                "XDG_RUNTIME_DIR", "XDG_BIN_HOME", "TMPDIR"};

    void SetUp() override {
        for (const char* name : variables) {
            // Only variables that were set are saved, so TearDown leaves the unset ones unset.
            if (const char* value = std::getenv(name)) saved_[name] = value;
            ::unsetenv(name);
        }
        // The process id keeps test processes that run at the same time from sharing one home.
        home_ = std::filesystem::temp_directory_path() / ("user-folders-" + std::to_string(::getpid()));
        // .config is created here so that write_user_dirs can open its file without creating the
        // folder first.
        std::filesystem::create_directories(home_ / ".config");
        ::setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        std::filesystem::remove_all(home_);
        // Everything is unset before the saved values go back, so a value set by a test body does
        // not outlive the test.
        for (const char* name : variables) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // folder() reads it.
    void write_user_dirs(std::string_view text) { std::ofstream(home_ / ".config/user-dirs.dirs") << text; }
    std::optional<std::filesystem::path> folder(platform::UserDirectory which) {
        return platform::user_directory(which);
    }

    std::filesystem::path home_;
    std::map<std::string, std::string> saved_;
};

TEST_F(UserFolders, BaseDirectoriesDefaultBelowHomeAndIgnoreRelativeSettings) {
    using platform::UserDirectory;
    EXPECT_EQ(folder(UserDirectory::data), home_ / ".local/share");
    EXPECT_EQ(folder(UserDirectory::config), home_ / ".config");
    EXPECT_EQ(folder(UserDirectory::cache), home_ / ".cache");
    EXPECT_EQ(folder(UserDirectory::fonts), home_ / ".local/share/fonts");
    // With TMPDIR unset the temporary folder is "/tmp". Without XDG_RUNTIME_DIR the runtime folder
    // has no answer at all.
    EXPECT_EQ(folder(UserDirectory::temporary), std::filesystem::path("/tmp"));
    EXPECT_EQ(folder(UserDirectory::runtime), std::nullopt);

    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
    ::setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(folder(UserDirectory::data), std::filesystem::path("/srv/data"));
    // local_data follows XDG_DATA_HOME just as data does.
    EXPECT_EQ(folder(UserDirectory::local_data), std::filesystem::path("/srv/data"));
    // The relative XDG_CACHE_HOME is ignored and the default under home is used.
    EXPECT_EQ(folder(UserDirectory::cache), home_ / ".cache");
    EXPECT_EQ(folder(UserDirectory::runtime), std::filesystem::path("/run/user/7"));
    EXPECT_EQ(folder(UserDirectory::temporary), std::filesystem::path("/var/tmp"));
}

TEST_F(UserFolders, UserDirectoriesComeFromUserDirsWithHomeExpanded) {
    using platform::UserDirectory;
    // "$HOME" is expanded, an absolute value is taken as it is, and a relative value falls back to
    // the default under home. For the repeated download key, the later line wins.
    // "XDG_TEMPLATES_DIR_X" does not match the templates key, and any folder the file does not set
    // gets home plus its usual name.
    write_user_dirs(
        "# written by xdg-user-dirs-update\n"
        "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n"
        "XDG_PICTURES_DIR=\"/media/photos\"\n"
        "XDG_DOCUMENTS_DIR=\"relative/docs\"\n"
        "XDG_DESKTOP_DIR=\"$HOME\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/In\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Later\"\n"
        "XDG_TEMPLATES_DIR_X=\"$HOME/Wrong\"\n");
    EXPECT_EQ(folder(UserDirectory::music), home_ / "Tunes");
    EXPECT_EQ(folder(UserDirectory::pictures), std::filesystem::path("/media/photos"));
    EXPECT_EQ(folder(UserDirectory::documents), home_ / "Documents");  // not a value the format allows
    EXPECT_EQ(folder(UserDirectory::desktop), home_);
    EXPECT_EQ(folder(UserDirectory::downloads), home_ / "Later");
    EXPECT_EQ(folder(UserDirectory::templates), home_ / "Templates");
    EXPECT_EQ(folder(UserDirectory::videos), home_ / "Videos");
    EXPECT_EQ(folder(UserDirectory::public_share), home_ / "Public");
}

TEST_F(UserFolders, ResolveBaseDirectoryByNameOrNumber) {
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    struct Case { nlohmann::json directory; std::string want; };
    // The numbers 1 and 19 answer as "home" and "appData". Each app folder is its base folder with
    // the identifier appended, and "appLog" adds "logs" under appData.
    const Case cases[] = {
        {"home", home_.string()},
        {1, home_.string()},
        {"appData", "/srv/data/com.example.app"},
        {19, "/srv/data/com.example.app"},
        {"appLog", "/srv/data/com.example.app/logs"},
        {"appConfig", (home_ / ".config/com.example.app").string()},
        {"appCache", (home_ / ".cache/com.example.app").string()},
        {"music", (home_ / "Music").string()},
    };
    for (const Case& c : cases) {
        auto got = resolve_base_directory(c.directory, "com.example.app");
        ASSERT_TRUE(got.has_value()) << c.directory << ": " << got.error();
        EXPECT_EQ(got->string(), c.want) << c.directory;
    }
    // Names are case-sensitive ("Home"), 0 and 24 are outside the numbers accepted, and booleans
    // and "app_data" are refused with the same opening words.
    for (const nlohmann::json& unknown : {nlohmann::json("Home"), nlohmann::json(0), nlohmann::json(24),
                                          nlohmann::json(true), nlohmann::json("app_data")}) {
        auto got = resolve_base_directory(unknown, "com.example.app");
        ASSERT_FALSE(got.has_value()) << unknown;
        EXPECT_TRUE(got.error().starts_with("argument \"directory\" must name a base directory")) << got.error();
    }
    // "runtime" is a known name, but the fixture left XDG_RUNTIME_DIR unset, so it fails with its
    // own message.
    EXPECT_EQ(resolve_base_directory("runtime", "x").error(), "the runtime directory is not available on this system");
}

TEST_F(UserFolders, NoPathWithANulComesBackFromTheSystemsFolders) {
    // user-dirs.dirs is a file anyone may have written; a NUL in it must not reach the page.
    write_user_dirs(std::string("XDG_MUSIC_DIR=\"$HOME/Tu\0nes\"\n", 29));
    // The platform reader passes the NUL through, so the refusal below must come from the command
    // itself.
    ASSERT_NE(folder(platform::UserDirectory::music)->string().find('\0'), std::string::npos);
    testing::FakeBackend backend;
    Runtime runtime(quorvanell::build_shell_context({}), backend);
    runtime.commands().add(path_commands());
    // The command is looked up in the "path" group and run directly against a runtime with the
    // fake backend.
    Invocation invocation{"resolve_directory", {{"directory", "music"}, {"path", "song.ogg"}}, "main", "main", {}};
    const Command& command = runtime.commands().find("path")->commands.at("resolve_directory");
    auto result = command.run(invocation, runtime);
    // *result is streamed only when the assertion fails, and then result holds a value.
    ASSERT_FALSE(result.has_value()) << *result;
    EXPECT_EQ(result.error(), "the path holds a NUL character");
}
#endif

class PathCommands : public testing::CommandTest {};

TEST_F(PathCommands, ResolveDirectoryStaysInsideTheApplicationsFolders) {
    const std::string data = answer("path", "resolve_directory", {{"directory", "appData"}}).get<std::string>();
    // appData ends with this application's identifier; the expected suffix is built with native so
    // the separator matches.
    EXPECT_TRUE(data.ends_with(native("/com.quorvanell.studio"))) << data;
    // The relative path is folded under appData, so "cache/../db.sqlite" lands directly in it.
    EXPECT_EQ(answer("path", "resolve_directory", {{"directory", "appData"}, {"path", "cache/../db.sqlite"}}),
              data + native("/db.sqlite"));
    EXPECT_EQ(answer("path", "resolve_directory", {{"directory", 23}}), data + native("/logs"));
}

TEST_F(PathCommands, BadArgumentsAreNamed) {
    // The length 14 keeps the NUL in the middle of the name.
    const std::string nul_path("small.png\0.txt", 14);
    struct Case {
        std::string_view command;
        nlohmann::json args;
        std::string want;
    };
    // Each error names its argument, and a wrong type names the type that was found. Items of
    // "paths" are counted from 0, so item 1 is the second. The NUL check covers every path
    // argument, including "ext" and each item of "paths".
    const Case cases[] = {
        {"basename", nlohmann::json::object(), "missing argument \"path\""},
        {"basename", {{"path", "a"}, {"ext", 1}}, "argument \"ext\" must be a text, not 1"},
        {"dirname", {{"path", nlohmann::json::array()}}, "argument \"path\" must be a text, not an array"},
        {"join", {{"paths", "a/b"}}, "argument \"paths\" must be an array of texts, not a text"},
        {"resolve", {{"paths", {"a", 2}}}, "argument \"paths\" must hold texts, but item 1 is a number"},
        {"is_absolute", {{"path", true}}, "argument \"path\" must be a text, not a boolean"},
        {"resolve_directory", {{"directory", "appData"}, {"path", "../../etc/passwd"}},
         "argument \"path\" \"../../etc/passwd\" climbs out of its base directory"},
        {"resolve_directory", {{"directory", "home"}, {"path", "/etc"}}, "argument \"path\" \"/etc\" must be a relative path"},
        {"resolve_directory", {{"path", "x"}}, "missing argument \"directory\""},
        {"basename", {{"path", nul_path}}, "argument \"path\" must be a path without NUL characters"},
        {"basename", {{"path", "a.png"}, {"ext", nul_path}}, "argument \"ext\" must be a path without NUL characters"},
        {"normalize", {{"path", nul_path}}, "argument \"path\" must be a path without NUL characters"},
        {"join", {{"paths", {"a", nul_path}}}, "argument \"paths\" must hold paths without NUL characters, but item 1 has one"},
        {"resolve_directory", {{"directory", "home"}, {"path", nul_path}},
         "argument \"path\" must be a path without NUL characters"},
    };
    for (const Case& c : cases) EXPECT_EQ(error("path", c.command, c.args), c.want) << c.command << " " << c.args;
}

}  // namespace
}  // namespace tenon
