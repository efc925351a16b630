#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tenon {

// One frontend file, Brotli-compressed, in constant data.
struct AssetFile {
    std::string_view path;
    std::span<const std::byte> compressed;
};

// A content-security-policy hash for scripts or for styles ("sha256-...").
struct CspHash {
    enum class Kind { script, style };
    Kind kind;
    std::string_view value;
    bool operator==(const CspHash&) const = default;
};

struct PageHashes {
    std::string_view page;
    std::span<const CspHash> hashes;
};

// The application's frontend files. All three tables refer to constant data and are sorted by
// path, so that a lookup is a binary search.
struct AssetTable {
    std::span<const AssetFile> files;
    std::span<const CspHash> global_hashes;
    std::span<const PageHashes> page_hashes;
};

// How the shell reads the frontend files.
class Assets {
public:
    virtual ~Assets() = default;

    // Called once on the main thread, after the configured windows exist and before the
    // start-up hook.
    virtual void start() = 0;
    // The file's bytes, decompressed; nothing for an unknown path.
    virtual std::optional<std::vector<std::byte>> lookup(std::string_view path) const = 0;
    // Every path with its stored bytes.
    virtual std::vector<std::pair<std::string_view, std::span<const std::byte>>> enumerate() const = 0;
    // The global hashes followed by the page's own.
    virtual std::vector<CspHash> page_hashes(std::string_view page) const = 0;
};

// The asset table in a box of its own, behind the interface.
std::unique_ptr<Assets> box_asset_table(AssetTable table);

}  // namespace tenon
