/*
 * Serves frontend files compiled into the program through the Assets interface. Lookups
 * binary-search the path-sorted file table and decompress the Brotli data on every call, enumerate
 * hands out the compressed bytes as they are stored, and CSP hashes join the global list with a
 * page's own.
 */
#include <algorithm>
#include <utility>

#include "core/brotli_decompress.hpp"
#include "tenon/assets.hpp"

namespace tenon {
namespace {

// Finds the entry for `key` in a table sorted by the member `field`.
template <class Entry>
const Entry* find_sorted(std::span<const Entry> table, std::string_view Entry::*field, std::string_view key) {
    // lower_bound needs `table` sorted ascending by `field`; in an unsorted table, keys that are
    // present can look missing.
    const auto at = std::lower_bound(table.begin(), table.end(), key,
                                     [field](const Entry& entry, std::string_view wanted) {
                                         return entry.*field < wanted;
                                     });
    if (at == table.end() || (*at).*field != key) return nullptr;
    return &*at;
}

// The frontend files compiled into the program.
class EmbeddedAssets final : public Assets {
public:
    explicit EmbeddedAssets(AssetTable table) : table_(std::move(table)) {}

    // The files sit in constant data; there is nothing to prepare.
    void start() override {}

    std::optional<std::vector<std::byte>> lookup(std::string_view path) const override {
        const AssetFile* file = find_sorted(table_.files, &AssetFile::path, path);
        if (!file) return std::nullopt;
        // A missing path and a corrupt stream both give nullopt, so callers cannot tell them
        // apart.
        return brotli_decompress(file->compressed);
    }

    std::vector<std::pair<std::string_view, std::span<const std::byte>>> enumerate() const override {
        std::vector<std::pair<std::string_view, std::span<const std::byte>>> out;
        out.reserve(table_.files.size());
        for (const AssetFile& file : table_.files) out.emplace_back(file.path, file.compressed);
        return out;
    }

    std::vector<CspHash> page_hashes(std::string_view page) const override {
        // Global hashes come first; a page absent from the table gets only those.
        std::vector<CspHash> out(table_.global_hashes.begin(), table_.global_hashes.end());
        if (const PageHashes* own = find_sorted(table_.page_hashes, &PageHashes::page, page)) {
            out.insert(out.end(), own->hashes.begin(), own->hashes.end());
        }
        return out;
    }

private:
    AssetTable table_;
};

}  // namespace

std::unique_ptr<Assets> box_asset_table(AssetTable table) {
    return std::make_unique<EmbeddedAssets>(std::move(table));
}

}  // namespace tenon
