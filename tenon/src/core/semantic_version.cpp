/*
 * Parses, prints and orders semantic versions. read_version moves a VersionReader cursor through
 * the major, minor and patch numbers with dots between them, then an optional '-' pre-release list
 * and an optional '+' build metadata list, and fails on anything left over. Each step's failure
 * message names the part that broke. compare_precedence orders versions by their numbers and then
 * by their pre-release identifiers, never looking at build metadata, and parse_semantic_version
 * wraps a failed read in a ParseError.
 */
#include "tenon/semantic_version.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

namespace tenon {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Letters, digits and the hyphen only; any other byte ends an identifier and is reported as
// invalid unless it is a separator.
bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// An empty identifier is not numeric, so it compares as an alphanumeric one.
bool is_numeric(std::string_view identifier) {
    return !identifier.empty() && std::all_of(identifier.begin(), identifier.end(), is_digit);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Bytes outside printable ASCII are named by their decimal value, so error texts carry no raw
// control or non-ASCII bytes; for example a tab gives "byte 9" and 0xC3 gives "byte 195".
std::string describe_char(char c) {
    if (c == ' ') return "a blank";
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        return "byte " + std::to_string(static_cast<unsigned char>(c));
    }
    return "'" + std::string(1, c) + "'";
}

// Reads the text one part at a time; every failure says which part went wrong.
class VersionReader {
public:
    explicit VersionReader(std::string_view text) : text_(text) {}

    [[nodiscard]] std::expected<std::uint64_t, std::string> number(std::string_view part) {
        // Takes the longest run of digits at the cursor; on an empty run the cursor does not move.
        const std::size_t start = at_;
        while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
        const std::string_view digits = text_.substr(start, at_ - start);
        if (digits.empty()) {
            // At the end of the text the part is missing; otherwise the byte found is described,
            // so "1.x" reports that the minor version number was expected and 'x' found.
            if (start >= text_.size()) return std::unexpected(part_name(part) + " is missing");
            return std::unexpected("expected the " + std::string(part) + " version number, found " +
                                   describe_char(text_[start]));
        }
        // A lone "0" passes, while "01" is refused.
        if (digits.size() > 1 && digits[0] == '0') {
            return std::unexpected(part_name(part) + " " + quoted(digits) + " has a leading zero");
        }
        std::uint64_t value = 0;
        constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
        for (const char d : digits) {
            const auto digit = static_cast<std::uint64_t>(d - '0');
            // The check comes before the multiplication: value*10+digit passes the maximum exactly
            // when value exceeds (max-digit)/10. For 18446744073709551616 the last step has value
            // 1844674407370955161 and digit 6; (max-6)/10 is 1844674407370955160, so it fails,
            // while a last digit of 5 still fits.
            if (value > (max - digit) / 10) {
                return std::unexpected(part_name(part) + " " + quoted(digits) + " is larger than " +
                                       std::to_string(max));
            }
            value = value * 10 + digit;
        }
        return value;
    }

    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    [[nodiscard]] std::expected<void, std::string> expect_dot_after(std::string_view part) {
        if (take('.')) return {};
        if (at_ >= text_.size()) return std::unexpected("expected \".\" after the " + std::string(part) + " version");
        return std::unexpected("expected \".\" after the " + std::string(part) + " version, found " +
                               describe_char(text_[at_]));
    }

    // Dot-separated identifiers up to `stop` (or the end); numeric pre-release identifiers
    // must not start with zero, build metadata identifiers may.
    [[nodiscard]] std::expected<std::vector<std::string>, std::string> identifiers(std::string_view what, bool numeric_rule,
                                                                     char stop) {
        std::vector<std::string> out;
        while (true) {
            const std::size_t start = at_;
            while (at_ < text_.size() && is_identifier_char(text_[at_])) ++at_;
            const std::string_view identifier = text_.substr(start, at_ - start);
            // An identifier ends at the end of the text, at a dot or at `stop`. The pre-release
            // passes '+', so build metadata can follow it; the build metadata passes '\0', so a
            // NUL byte ends the list there and is then reported as text after the version.
            const bool at_separator = at_ >= text_.size() || text_[at_] == '.' || text_[at_] == stop;
            if (!at_separator) {
                return std::unexpected("invalid character " + describe_char(text_[at_]) + " in " +
                                       std::string(what));
            }
            // Checked after the separator test, so both "1.0.0-a..b" and a trailing dot as in
            // "1.0.0-a." report an empty identifier.
            if (identifier.empty()) return std::unexpected("empty identifier in " + std::string(what));
            // Only the pre-release refuses "01"; build metadata such as "001" is kept as written.
            if (numeric_rule && is_numeric(identifier) && identifier.size() > 1 && identifier[0] == '0') {
                return std::unexpected("numeric identifier " + quoted(identifier) + " in " + std::string(what) +
                                       " has a leading zero");
            }
            out.emplace_back(identifier);
            // Without a following dot the list ends, and the caller checks what comes next.
            if (!take('.')) return out;
        }
    }

    bool done() const { return at_ >= text_.size(); }
    std::string_view rest() const { return text_.substr(at_); }

private:
    static std::string part_name(std::string_view part) { return std::string(part) + " version"; }

    std::string_view text_;
    std::size_t at_ = 0;
};

[[nodiscard]] std::expected<SemanticVersion, std::string> read_version(std::string_view text) {
    if (text.empty()) return std::unexpected("empty version text");
    VersionReader reader(text);
    SemanticVersion version;
    auto major = reader.number("major");
    if (!major) return std::unexpected(major.error());
    if (auto dot = reader.expect_dot_after("major"); !dot) return std::unexpected(dot.error());
    auto minor = reader.number("minor");
    if (!minor) return std::unexpected(minor.error());
    if (auto dot = reader.expect_dot_after("minor"); !dot) return std::unexpected(dot.error());
    auto patch = reader.number("patch");
    if (!patch) return std::unexpected(patch.error());
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    // '-' is tried before '+', and hyphens are identifier characters, so "1.0.0+b-c" reads "b-c"
    // as one build identifier.
    if (reader.take('-')) {
        auto pre_release = reader.identifiers("the pre-release", true, '+');
        if (!pre_release) return std::unexpected(pre_release.error());
        version.pre_release = std::move(*pre_release);
    }
    if (reader.take('+')) {
        auto build = reader.identifiers("the build metadata", false, '\0');
        if (!build) return std::unexpected(build.error());
        version.build_metadata = std::move(*build);
    }
    if (!reader.done()) return std::unexpected("unexpected text " + quoted(reader.rest()) + " after the version");
    return version;
}

std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
    const bool a_numeric = is_numeric(a);
    const bool b_numeric = is_numeric(b);
    if (a_numeric && b_numeric) {
        // No leading zeros, so the longer number is the larger one.
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    // A numeric identifier ranks below an alphanumeric one: "1" is less than "alpha".
    if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    // Otherwise the order is byte-wise ASCII, so "Beta" ranks below "alpha".
    return a.compare(b) <=> 0;
}

// Writes `lead` before the first identifier and dots between the rest; an empty list writes
// nothing.
void append_identifiers(std::string& out, char lead, const std::vector<std::string>& identifiers) {
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        out.push_back(i == 0 ? lead : '.');
        out += identifiers[i];
    }
}

}  // namespace

std::string SemanticVersion::to_string() const {
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    append_identifiers(out, '-', pre_release);
    append_identifiers(out, '+', build_metadata);
    return out;
}

std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto order = a.major <=> b.major; order != 0) return order;
    if (auto order = a.minor <=> b.minor; order != 0) return order;
    if (auto order = a.patch <=> b.patch; order != 0) return order;
    // A release outranks every pre-release of the same numbers.
    if (a.pre_release.empty() || b.pre_release.empty()) {
        // false<=>true is less, so 1.0.0-rc.1 ranks below 1.0.0; two releases with equal numbers
        // are equal, and so 1.0.0+a and 1.0.0+b rank the same.
        return a.pre_release.empty() <=> b.pre_release.empty();
    }
    const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) return order;
    }
    // When one list is a prefix of the other, the longer one ranks higher: 1.0.0-alpha is less
    // than 1.0.0-alpha.1.
    return a.pre_release.size() <=> b.pre_release.size();
}

std::expected<SemanticVersion, ParseError> parse_semantic_version(std::string_view text) {
    auto version = read_version(text);
    // The ParseError carries the kind name, the text as given and the reader's message.
    if (!version) return std::unexpected(ParseError{"semantic version", std::string(text), std::move(version.error())});
    return std::move(*version);
}

}  // namespace tenon
