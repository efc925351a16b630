/*
 * Parses accelerator text such as "Ctrl+Shift+S" into a MenuAccelerator. The text is split on plus
 * signs, and each part is trimmed of spaces and matched, ignoring ASCII case, first against the
 * modifier names and then as a key. Keys become the window system's keysym names, taken from
 * single letters and digits, F1 to F24, or the key_names table. Modifiers may come in any order,
 * but the key must be the last part, and every failure returns a message quoting the whole
 * accelerator.
 */
#include "commands/accelerator.hpp"

#include <algorithm>
#include <vector>

namespace tenon {
namespace {

enum class Modifier { control, alt, shift, super };

struct ModifierName {
    std::string_view name;  // lower case
    Modifier modifier;
};

// Several spellings map to the same modifier: the command-or-control forms become control, while
// cmd, command and meta become super.
constexpr ModifierName modifier_names[] = {
    {"ctrl", Modifier::control},         {"control", Modifier::control},
    {"cmdorctrl", Modifier::control},    {"commandorcontrol", Modifier::control},
    {"cmdorcontrol", Modifier::control}, {"commandorctrl", Modifier::control},
    {"alt", Modifier::alt},              {"option", Modifier::alt},
    {"shift", Modifier::shift},          {"super", Modifier::super},
    {"cmd", Modifier::super},            {"command", Modifier::super},
    {"meta", Modifier::super},
};

struct KeyName {
    std::string_view name;    // lower case, as written in an accelerator
    std::string_view keysym;  // as the window system names it
};

constexpr KeyName key_names[] = {
    {"enter", "Return"},        {"return", "Return"},         {"escape", "Escape"},     {"esc", "Escape"},
    {"space", "space"},         {"tab", "Tab"},               {"backspace", "BackSpace"}, {"delete", "Delete"},
    {"del", "Delete"},          {"insert", "Insert"},         {"home", "Home"},         {"end", "End"},
    {"pageup", "Page_Up"},      {"pagedown", "Page_Down"},    {"up", "Up"},             {"down", "Down"},
    {"left", "Left"},           {"right", "Right"},           {"arrowup", "Up"},        {"arrowdown", "Down"},
    {"arrowleft", "Left"},      {"arrowright", "Right"},      {"plus", "plus"},         {"+", "plus"},
    {"minus", "minus"},         {"-", "minus"},               {"equal", "equal"},       {"=", "equal"},
    {"comma", "comma"},         {",", "comma"},               {"period", "period"},     {".", "period"},
    {"slash", "slash"},         {"/", "slash"},               {"backslash", "backslash"}, {"\\", "backslash"},
    {"semicolon", "semicolon"}, {";", "semicolon"},           {"quote", "apostrophe"},  {"'", "apostrophe"},
    {"backquote", "grave"},     {"`", "grave"},               {"bracketleft", "bracketleft"}, {"[", "bracketleft"},
    {"bracketright", "bracketright"}, {"]", "bracketright"},
};

// ASCII only; bytes from 128 up pass through unchanged, so non-ASCII names never match either
// table.
std::string lower(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return result;
}

std::optional<std::string> keysym_of(std::string_view token) {
    const std::string name = lower(token);
    // Single letters and digits are their own keysym, lower-cased, so "A" gives "a".
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) return name;
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        const std::string_view digits = std::string_view(name).substr(1);
        // A leading zero is refused, so "F05" is not F5. "f12" gives "F12", while "F25" falls
        // through to the table, which has no entry for it.
        if (std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }) && digits[0] != '0') {
            const int number = std::stoi(std::string(digits));
            if (number >= 1 && number <= 24) return "F" + std::string(digits);
        }
    }
    for (const KeyName& key : key_names) {
        if (key.name == name) return std::string(key.keysym);
    }
    return std::nullopt;
}

std::vector<std::string_view> split_tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    // "Ctrl++" ends in the plus key.
    const bool plus_key = text.size() >= 2 && text.ends_with("++");
    if (plus_key) text.remove_suffix(2);
    for (std::size_t start = 0;;) {
        const std::size_t plus = text.find('+', start);
        // When no plus is left, the count is npos minus start and substr takes the rest, so
        // "Ctrl+A" yields "Ctrl" then "A", and "Ctrl+" yields "Ctrl" then an empty part.
        tokens.push_back(text.substr(start, plus - start));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    if (plus_key) tokens.push_back("+");
    return tokens;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::expected<MenuAccelerator, std::string> parse_accelerator(std::string_view text) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    MenuAccelerator accelerator;
    for (std::string_view token : split_tokens(text)) {
        token = trimmed(token);
        if (token.empty()) return std::unexpected("accelerator " + quoted + " has an empty part");
        // A key ends the accelerator: any part after it, modifier or not, is an error, so "A+Ctrl"
        // fails here.
        if (!accelerator.key.empty()) return std::unexpected("accelerator " + quoted + " has more than one key");
        const std::string name = lower(token);
        // Modifiers are looked up before keys, and a repeated modifier just sets its flag again.
        auto modifier = std::ranges::find(modifier_names, name, &ModifierName::name);
        if (modifier != std::end(modifier_names)) {
            switch (modifier->modifier) {
                case Modifier::control: accelerator.control = true; break;
                case Modifier::alt: accelerator.alt = true; break;
                case Modifier::shift: accelerator.shift = true; break;
                case Modifier::super: accelerator.super = true; break;
            }
            continue;
        }
        auto key = keysym_of(token);
        if (!key) return std::unexpected("unknown key \"" + std::string(token) + "\" in accelerator " + quoted);
        accelerator.key = std::move(*key);
    }
    // Text made only of modifiers, such as "Ctrl+Shift", fails here.
    if (accelerator.key.empty()) return std::unexpected("accelerator " + quoted + " has no key");
    return accelerator;
}

}  // namespace tenon
