#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/code_point_tables.hpp"
#include "core/download_names.hpp"

namespace tenon {
namespace {

TEST(SafeDownloadName, KeepsAPlainNameAndDefusesTheRest) {
    struct Case {
        std::string_view suggested, want;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"Résumé 2024.txt", "Résumé 2024.txt"},
        {"../../.bashrc", "_.._.bashrc"},
        {"/etc/passwd", "_etc_passwd"},
        {"..\\..\\boot.ini", "_.._boot.ini"},
        {".profile", "profile"},
        {"...hidden.", "hidden"},
        {"  spaced  ", "spaced"},
        {"a\nb\tc.txt", "a_b_c.txt"},
        {std::string_view("small.png\0.exe", 14), "small.png_.exe"},
        {"invoice\u202Etxt.exe", "invoice_txt.exe"},  // no right-to-left override to disguise it
        {"bad\xff" "byte", "bad_byte"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {" . ", "download"},
    };
    for (const Case& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.want) << c.suggested;
}

// From Unicode's own data (code_point_tables.cpp); each case beside one that stays.
TEST(SafeDownloadName, InvisibleCharactersAndSlashLookAlikesBecomeUnderscores) {
    struct Case {
        std::string_view suggested, want;
    };
    const Case cases[] = {
        {"plain\x7f.txt", "plain_.txt"},  // DEL in otherwise plain ASCII
        {"tilde~.txt", "tilde~.txt"},
        {"a\u00a0b\u3000c\u2009d", "a_b_c_d"},  // white space other than the plain space
        {"a\u2800b\u2801c", "a_b\u2801c"},     // blank braille, then a dot
        {"\u3164\u115f\u1160\uffa0x", "____x"},  // Hangul fillers
        {"\u3165x", "\u3165x"},
        {"a\u200db\u2060c\u180ed\ufe0fe\U000e0101f", "a_b_c_d_e_f"},  // joiners, separators, selectors
        {"a\u034fb\u17b4c\U0001d173d", "a_b_c_d"},                        // more default ignorables
        {"a\ufdd0b\U0010fffec", "a_b_c"},                                 // noncharacters
        {"etc\u2215passwd", "etc_passwd"},
        {"1\u20442\u29f8\uff0f\u2571\uff3c\u2216\U0001f67c", "1_2______"},
        {"a\u2214b\u2217c\uff0ed", "a\u2214b\u2217c\uff0ed"},  // dot plus, asterisk operator, fullwidth stop
    };
    for (const Case& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.want) << c.suggested;
    // The escaping of error texts takes printable ASCII for visible without asking the table.
    for (char32_t c = 0x20; c < 0x7f; ++c) EXPECT_FALSE(in_code_points(invisible_code_points, c)) << static_cast<int>(c);
}

TEST(SafeDownloadName, ShortensAnOverlongNameKeepingItsExtension) {
    const std::string long_stem(300, 'a');
    const std::string shortened = safe_download_name(long_stem + ".tar.gz");
    EXPECT_EQ(shortened.size(), longest_download_name);
    EXPECT_TRUE(shortened.ends_with("a.gz")) << shortened;

    // Two-byte characters are never cut in half.
    std::string accents;
    for (int i = 0; i < 150; ++i) accents += "é";
    const std::string cut = safe_download_name(accents);
    EXPECT_LE(cut.size(), longest_download_name);
    EXPECT_EQ(cut.size() % 2, 0u);
    EXPECT_EQ(safe_download_name(cut), cut);

    // A long tail after the last dot is cut like the rest.
    const std::string tail = safe_download_name("x." + std::string(300, 'b'));
    EXPECT_EQ(tail.size(), longest_download_name);
}

TEST(NumberedDownloadName, NumbersBeforeTheExtension) {
    struct Case {
        std::string_view name;
        std::size_t number;
        std::string_view want;
    };
    const Case cases[] = {
        {"report.pdf", 0, "report.pdf"},   {"report.pdf", 1, "report (1).pdf"},
        {"report.pdf", 12, "report (12).pdf"}, {"README", 2, "README (2)"},
        {"archive.tar.gz", 1, "archive.tar (1).gz"},
    };
    for (const Case& c : cases) EXPECT_EQ(numbered_download_name(c.name, c.number), c.want) << c.name;
}

TEST(ClaimFreeDownloadName, TakesTheFirstNameThatCanBeClaimed) {
    std::set<std::string> taken = {"report.pdf", "report (1).pdf", "report (3).pdf"};
    std::vector<std::string> tried;
    auto claim = [&](const std::string& name) {
        tried.push_back(name);
        return taken.insert(name).second;
    };
    EXPECT_EQ(claim_free_download_name("report.pdf", claim), "report (2).pdf");
    EXPECT_EQ(tried, (std::vector<std::string>{"report.pdf", "report (1).pdf", "report (2).pdf"}));
    // The one just claimed counts as taken for the next download of the same name.
    EXPECT_EQ(claim_free_download_name("report.pdf", claim), "report (4).pdf");
    EXPECT_EQ(claim_free_download_name("new.txt", claim), "new.txt");
}

TEST(ClaimFreeDownloadName, GivesUpAfterItsAttempts) {
    std::size_t tries = 0;
    auto never = [&](const std::string&) {
        ++tries;
        return false;
    };
    EXPECT_EQ(claim_free_download_name("x", never, 5), std::nullopt);
    EXPECT_EQ(tries, 5u);
}

}  // namespace
}  // namespace tenon
