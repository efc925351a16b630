/*
 * Checks that tenon::path_from_text turns UTF-8 text, including non-ASCII bytes and the empty
 * string, into a path whose u8string gives the same bytes back, and that such a path splits at "/"
 * into parent and extension.
 */
#include "tenon/file_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(FilePathFromText, KeepsUtf8TextIntact) {
    constexpr std::string_view texts[] = {"icons/128x128@2x.png", "Bilder/\xc3\xa9t\xc3\xa9.png", ""};
    for (const auto text : texts) {
        SCOPED_TRACE(text);
        const auto path = tenon::path_from_text(text);
        const std::u8string back = path.u8string();
        EXPECT_EQ(std::string(back.begin(), back.end()), text);
    }
}

TEST(FilePathFromText, SplitsAtSeparators) {
    const auto path = tenon::path_from_text("icons/\xc3\xa9.ico");
    EXPECT_EQ(path.parent_path(), tenon::path_from_text("icons"));
    EXPECT_EQ(path.extension(), ".ico");
}

}  // namespace
