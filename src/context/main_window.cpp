#include "context/main_window.hpp"

#include <string>
#include <string_view>

#include "tenon/file_path.hpp"

namespace quorvanell {
namespace {

constexpr std::string_view label = "main";
// Stands for the frontend location itself.
constexpr std::string_view page = "index.html";
// One fixed browser identity towards the studio, whatever web engine runs underneath.
constexpr std::string_view user_agent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";
constexpr std::string_view title = "Quorvanell";

}  // namespace

tenon::WindowSpec main_window() {
    tenon::WindowSpec window;  // the shell's defaults, but for the title and the user agent
    window.label = std::string(label);
    window.url = tenon::AppPath{tenon::path_from_text(page)};
    window.userAgent = std::string(user_agent);
    window.title = std::string(title);
    return window;
}

}  // namespace quorvanell
