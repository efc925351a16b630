/*
 * Tests asset tables wrapped by box_asset_table. lookup returns the Brotli-decompressed bytes
 * stored for an exact path, or nullopt for any other path or a damaged stream. enumerate lists the
 * stored compressed bytes in path order, as views rather than copies. page_hashes returns the
 * global CSP hashes followed by the page's own. The compress helper makes the Brotli streams the
 * tables store, and the tests also check that start() changes nothing.
 */
#include "tenon/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tenon::AssetFile;
using tenon::AssetTable;
using tenon::CspHash;
using tenon::PageHashes;

// The text's characters as bytes, for comparing with lookup results.
std::vector<std::byte> bytes_of(std::string_view text) {
    const auto first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

std::vector<std::byte> compress(std::string_view text) {
    // The buffer is sized to the encoder's worst-case bound, then shrunk to the size actually
    // written.
    std::vector<std::byte> out(BrotliEncoderMaxCompressedSize(text.size()));
    std::size_t size = out.size();
    const bool done = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                                            text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                            reinterpret_cast<std::uint8_t*>(out.data()));
    // EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions that return void.
    EXPECT_TRUE(done);
    out.resize(size);
    return out;
}

TEST(AssetsEmptyTable, HoldsNothing) {
    auto assets = tenon::box_asset_table(AssetTable{});
    // start() is called first, so the empty results hold after starting as well.
    assets->start();
    for (const std::string_view path : {"index.html", "/index.html", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(assets->lookup(path), std::nullopt);
        EXPECT_TRUE(assets->page_hashes(path).empty());
    }
    EXPECT_TRUE(assets->enumerate().empty());
}

// A small table as the build would make it: files, page hashes and all sorted by path.
class AssetsSmallTable : public testing::Test {
protected:
    const std::string index_text = "<!doctype html><title>studio</title><script src=app.js></script>";
    // The 2000 filler characters make the script long; broken_stored is the first half of its
    // compressed stream.
    const std::string script_text = std::string(2000, ';') + "console.log('ready')";
    const std::vector<std::byte> index_stored = compress(index_text);
    const std::vector<std::byte> script_stored = compress(script_text);
    const std::vector<std::byte> broken_stored = [this] {
        auto cut = script_stored;
        cut.resize(cut.size() / 2);
        return cut;
    }();
    const std::vector<AssetFile> files = {
        {"/app.js", script_stored},
        {"/broken.js", broken_stored},
        {"/index.html", index_stored},
    };
    const std::vector<CspHash> global = {{CspHash::Kind::script, "sha256-global"}};
    const std::vector<CspHash> index_own = {{CspHash::Kind::style, "sha256-style"},
                                            {CspHash::Kind::script, "sha256-inline"}};
    const std::vector<PageHashes> pages = {{"/index.html", index_own}};

    // Members are initialised in declaration order, so the table is built after the files and
    // hashes it uses.
    std::unique_ptr<tenon::Assets> assets = tenon::box_asset_table(AssetTable{files, global, pages});
};

TEST_F(AssetsSmallTable, FindsFilesDecompressed) {
    EXPECT_EQ(assets->lookup("/index.html"), bytes_of(index_text));
    EXPECT_EQ(assets->lookup("/app.js"), bytes_of(script_text));
}

TEST_F(AssetsSmallTable, MissesEveryOtherPath) {
    for (const std::string_view path : {"index.html", "/index.htm", "/index.html ", "/INDEX.HTML", "/", "",
                                        "/a", "/zzz"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(assets->lookup(path), std::nullopt);
    }
}

TEST_F(AssetsSmallTable, ServesNothingForACorruptStream) {
    EXPECT_EQ(assets->lookup("/broken.js"), std::nullopt);

    // A valid stream followed by one extra byte; it must be refused like the empty and garbage
    // entries.
    auto trailing = index_stored;
    trailing.push_back(std::byte{0});
    const std::vector<std::byte> garbage(64, std::byte{0xA5});
    const std::vector<AssetFile> damaged = {{"/empty", {}}, {"/garbage", garbage}, {"/trailing", trailing}};
    const auto damaged_assets = tenon::box_asset_table(AssetTable{damaged, {}, {}});
    for (const std::string_view path : {"/empty", "/garbage", "/trailing"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(damaged_assets->lookup(path), std::nullopt);
    }
}

TEST_F(AssetsSmallTable, EnumeratesStoredBytesInPathOrder) {
    const auto listed = assets->enumerate();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].first, "/app.js");
    EXPECT_EQ(listed[1].first, "/broken.js");
    EXPECT_EQ(listed[2].first, "/index.html");
    // Equal data pointers show enumerate hands out views of the stored compressed bytes, not
    // copies.
    EXPECT_EQ(listed[2].second.data(), index_stored.data());
    EXPECT_EQ(listed[2].second.size(), index_stored.size());
}

TEST_F(AssetsSmallTable, PageHashesAreGlobalThenOwn) {
    const std::vector<CspHash> index_want = {global[0], index_own[0], index_own[1]};
    EXPECT_EQ(assets->page_hashes("/index.html"), index_want);
    EXPECT_EQ(assets->page_hashes("/app.js"), global);
    // Without the leading slash no page matches, so only the global hashes come back.
    EXPECT_EQ(assets->page_hashes("index.html"), global);
}

TEST_F(AssetsSmallTable, StartChangesNothing) {
    const auto listed_before = assets->enumerate();
    assets->start();
    const auto listed_after = assets->enumerate();
    ASSERT_EQ(listed_after.size(), listed_before.size());
    for (std::size_t i = 0; i < listed_after.size(); ++i) {
        EXPECT_EQ(listed_after[i].first, listed_before[i].first);
        // The same data pointers after start() show it did not rebuild or move the stored bytes.
        EXPECT_EQ(listed_after[i].second.data(), listed_before[i].second.data());
    }
    EXPECT_EQ(assets->lookup("/index.html"), bytes_of(index_text));
    EXPECT_EQ(assets->page_hashes("/index.html").size(), 3u);
}

}  // namespace
