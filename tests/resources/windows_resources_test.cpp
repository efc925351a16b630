// Reads the compiled Windows resources (.res) and checks them entry by entry.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "file_bytes.hpp"
#include "png_pixels.hpp"
#include "quorvanell/default_window_icon.hpp"
#include "res_file.hpp"
#include "version_block.hpp"

namespace quorvanell::testing {
namespace {

// The numeric Windows resource types used here: icon, icon group, version and manifest.
constexpr std::uint16_t rt_icon = 3, rt_group_icon = 14, rt_version = 16, rt_manifest = 24;
constexpr std::uint16_t english_united_states = 1033;

// The PNG files that the compiled icons are compared against, byte for byte.
const std::filesystem::path icons_folder = std::filesystem::path(QUORVANELL_SOURCE_DIR) / "icons";

const std::vector<Resource>& compiled_resources() {
    // Read once per test binary; a read failure is reported in the first test that asks and leaves
    // an empty list, so later lookups fail one by one.
    static const std::vector<Resource> resources = [] {
        auto read = read_res_file(file_bytes(QUORVANELL_RESOURCE_FILE));
        if (!read) ADD_FAILURE() << QUORVANELL_RESOURCE_FILE << ": " << read.error();
        return read.value_or(std::vector<Resource>{});
    }();
    return resources;
}

// Matches numeric type and name only; a miss is recorded as a failure and gives null, which each
// caller asserts against.
const Resource* find_resource(std::uint16_t type, std::uint16_t name) {
    for (const Resource& resource : compiled_resources())
        if (resource.type == ResourceId{type} && resource.name == ResourceId{name}) return &resource;
    ADD_FAILURE() << "no resource of type " << type << " and name " << name;
    return nullptr;
}

// Little-endian, as the resource formats store their fields.
std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return u16_at(bytes, at) | std::uint32_t{u16_at(bytes, at + 2)} << 16;
}

// Lists chunk types after the 8-byte signature. Each chunk takes a 4-byte big-endian length, a
// 4-byte type, its data and a 4-byte CRC, so a 13-byte IHDR at 8 moves the walk to 33. The loop
// stops when fewer than 12 bytes remain.
std::vector<std::string> png_chunk_types(const std::vector<std::uint8_t>& png) {
    std::vector<std::string> types;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = std::uint32_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        types.emplace_back(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        at += 12 + std::size_t{length};
    }
    return types;
}

struct IconCase {
    std::uint16_t id;
    std::uint32_t size;
    std::string_view file;
};

// The icon group's order: 32 px first, then by size.
constexpr IconCase icons[] = {
    {1, 32, "32x32.png"}, {2, 16, "16x16.png"}, {3, 24, "24x24.png"},
    {4, 48, "48x48.png"}, {5, 64, "64x64.png"}, {6, 256, "256x256.png"},
};

TEST(WindowsResources, AreExactlyTheIconsIconGroupVersionAndManifestInLanguage1033) {
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected = {
        {rt_icon, 1}, {rt_icon, 2}, {rt_icon, 3}, {rt_icon, 4}, {rt_icon, 5}, {rt_icon, 6},
        {rt_group_icon, 32512}, {rt_version, 1}, {rt_manifest, 1},
    };
    std::vector<std::pair<std::uint16_t, std::uint16_t>> found;
    for (const Resource& resource : compiled_resources()) {
        // ASSERT stops at the first type or name given by text, since std::get below would throw
        // on it.
        ASSERT_TRUE(std::holds_alternative<std::uint16_t>(resource.type)) << "a resource type given by name";
        ASSERT_TRUE(std::holds_alternative<std::uint16_t>(resource.name)) << "a resource given by name";
        found.emplace_back(std::get<std::uint16_t>(resource.type), std::get<std::uint16_t>(resource.name));
        EXPECT_EQ(resource.language, english_united_states) << "type " << found.back().first;
    }
    // Sorting makes the comparison ignore file order, while a duplicate or extra entry still
    // breaks equality.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

TEST(WindowsResources, IconGroupListsTheSixImagesWith32PixelsFirst) {
    const Resource* group = find_resource(rt_group_icon, 32512);
    ASSERT_NE(group, nullptr);
    const std::vector<std::uint8_t>& bytes = group->data;
    // 6 header bytes plus six 14-byte entries make 90.
    ASSERT_EQ(bytes.size(), 90u);
    EXPECT_EQ(u16_at(bytes, 0), 0) << "reserved";
    EXPECT_EQ(u16_at(bytes, 2), 1) << "type icon";
    EXPECT_EQ(u16_at(bytes, 4), 6) << "count";

    for (std::size_t entry = 0; entry < std::size(icons); ++entry) {
        const IconCase& icon = icons[entry];
        SCOPED_TRACE(icon.file);
        // Entries follow the 6-byte header: the third, 24x24.png, starts at 34.
        const std::size_t at = 6 + entry * 14;
        // The one-byte size fields store 256 as 0.
        const std::uint8_t side = icon.size == 256 ? 0 : static_cast<std::uint8_t>(icon.size);
        EXPECT_EQ(bytes[at], side) << "width";
        EXPECT_EQ(bytes[at + 1], side) << "height";
        EXPECT_EQ(bytes[at + 2], 0) << "colour count";
        EXPECT_EQ(bytes[at + 3], 0) << "reserved";
        EXPECT_EQ(u16_at(bytes, at + 4), 1) << "planes";
        EXPECT_EQ(u16_at(bytes, at + 6), 32) << "bits per pixel";
        // The listed size must equal the file's, since each icon resource is the whole PNG file.
        EXPECT_EQ(u32_at(bytes, at + 8), std::filesystem::file_size(icons_folder / icon.file)) << "byte size";
        EXPECT_EQ(u16_at(bytes, at + 12), icon.id) << "icon id";
    }
}

TEST(WindowsResources, EachIconIsTheCompleteRgbaPngFileOfItsSize) {
    for (const IconCase& icon : icons) {
        SCOPED_TRACE(icon.file);
        const Resource* resource = find_resource(rt_icon, icon.id);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->data, file_bytes(icons_folder / icon.file));
        // Exactly these three chunks, so the file carries no extra metadata chunks and a single
        // IDAT.
        EXPECT_EQ(png_chunk_types(resource->data), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

        auto png = read_png_pixels(resource->data);
        ASSERT_TRUE(png) << png.error();
        EXPECT_EQ(png->width, icon.size);
        EXPECT_EQ(png->height, icon.size);
        EXPECT_EQ(png->bit_depth, 8);
        EXPECT_EQ(png->colour_type, 6) << "RGBA";
        EXPECT_EQ(png->interlace, 0);

        // 8-bit RGBA rows hold four bytes per pixel, so the alpha bytes sit at 3, 7, 11 and so on;
        // each icon must have fully transparent, partly transparent and fully opaque pixels.
        std::size_t transparent = 0, partial = 0, opaque = 0;
        for (const auto& row : png->rows)
            for (std::size_t alpha = 3; alpha < row.size(); alpha += 4)
                ++(row[alpha] == 0 ? transparent : row[alpha] == 255 ? opaque : partial);
        EXPECT_GT(transparent, 0u);
        EXPECT_GT(partial, 0u);
        EXPECT_GT(opaque, 0u);
    }
}

// Icon 1 is the 32-pixel image, and its rows laid end to end must equal the RGBA bytes of
// default_window_icon_rgba.
TEST(WindowsResources, Icon1DecodesToTheDefaultWindowIcon) {
    const Resource* resource = find_resource(rt_icon, 1);
    ASSERT_NE(resource, nullptr);
    auto png = read_png_pixels(resource->data);
    ASSERT_TRUE(png) << png.error();
    std::vector<std::uint8_t> decoded;
    for (const auto& row : png->rows) decoded.insert(decoded.end(), row.begin(), row.end());
    EXPECT_EQ(decoded, std::vector<std::uint8_t>(default_window_icon_rgba.begin(), default_window_icon_rgba.end()));
}

std::u16string text_value(const VersionNode& node) {
    // Reads the value's bytes as UTF-16 units, two bytes each.
    std::u16string text(node.value.size() / 2, u'\0');
    // An empty value has no bytes to copy (and may have no storage at all).
    if (!text.empty()) std::memcpy(text.data(), node.value.data(), text.size() * 2);
    return text;
}

TEST(WindowsResources, VersionBlockHoldsTheIdentityStringsAndTranslation) {
    const Resource* resource = find_resource(rt_version, 1);
    ASSERT_NE(resource, nullptr);
    // The block size equals the root node's length, 512, and read_version_block also requires the
    // root to cover the whole block.
    EXPECT_EQ(resource->data.size(), 512u);
    auto nodes = read_version_block(resource->data);
    ASSERT_TRUE(nodes) << nodes.error();

    struct NodeCase {
        int depth;
        std::u16string_view key;
        std::uint16_t length, value_length, value_type;
        std::u16string_view text;  // with its terminating zero; empty for byte values
    };
    using namespace std::string_view_literals;
    // Listed in document order with depths; for text nodes the value length counts units with the
    // zero, so FileVersion's "1.0.7" gives 6.
    const NodeCase expected[] = {
        {0, u"VS_VERSION_INFO", 512, 52, 0, u""},
        {1, u"StringFileInfo", 352, 0, 1, u""},
        {2, u"000004b0", 316, 0, 1, u""},
        {3, u"CompanyName", 54, 11, 1, u"quorvanell\0"sv},
        {3, u"FileDescription", 76, 18, 1, u"quorvanell-studio\0"sv},
        {3, u"FileVersion", 44, 6, 1, u"1.0.7\0"sv},
        {3, u"ProductName", 68, 18, 1, u"quorvanell-studio\0"sv},
        {3, u"ProductVersion", 48, 6, 1, u"1.0.7\0"sv},
        {1, u"VarFileInfo", 68, 0, 1, u""},
        {2, u"Translation", 36, 4, 0, u""},
    };
    // An exact count, so no node beyond the ten listed may appear.
    ASSERT_EQ(nodes->size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const VersionNode& node = (*nodes)[i];
        const NodeCase& want = expected[i];
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(node.depth, want.depth);
        EXPECT_TRUE(node.key == want.key);
        // A node's length covers header, key, padding and value: FileVersion is 6 plus 24 key
        // bytes, 30, padded to 32, plus 12 value bytes, which gives 44.
        EXPECT_EQ(node.length, want.length);
        EXPECT_EQ(node.value_length, want.value_length);
        EXPECT_EQ(node.value_type, want.value_type);
        EXPECT_EQ(node.offset % 4, 0u);
        EXPECT_EQ(node.value_offset % 4, 0u);
        // Only text values are compared here; the byte values of the root and of Translation are
        // checked separately.
        if (want.value_type == 1) {
            EXPECT_TRUE(text_value(node) == want.text);
        }
    }
    // Language 0 (neutral) with code page 1200, the same pair as the string table's key.
    EXPECT_EQ(nodes->back().value, (std::vector<std::uint8_t>{0x00, 0x00, 0xB0, 0x04}));
}

TEST(WindowsResources, FixedFileInformationCarriesTheFourPartVersion) {
    const Resource* resource = find_resource(rt_version, 1);
    ASSERT_NE(resource, nullptr);
    auto nodes = read_version_block(resource->data);
    ASSERT_TRUE(nodes) << nodes.error();
    // The root's 52-byte value holds thirteen 32-bit fields, read in order below.
    const std::vector<std::uint8_t>& fixed = nodes->front().value;
    ASSERT_EQ(fixed.size(), 52u);

    struct Field {
        std::string_view name;
        std::uint32_t value;
    };
    constexpr Field fields[] = {
        {"signature", 0xFEEF04BD},        {"structure version", 0x10000},
        {"file version high", 0x10000},   {"file version low", 0x70000},
        {"product version high", 0x10000}, {"product version low", 0x70000},
        {"file flags mask", 0x3F},         {"file flags", 0},
        {"file OS", 0x40004},              {"file type", 1},
        {"file subtype", 0},               {"file date high", 0},
        {"file date low", 0},
    };
    // Field i sits at byte i × 4, little-endian.
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(u32_at(fixed, i * 4), fields[i].value) << fields[i].name;
}

TEST(WindowsResources, ManifestAsksForVersion6OfTheCommonControlsOnOneLine) {
    // The exact bytes expected: one line with a leading and a trailing space and no terminating
    // zero.
    constexpr std::string_view manifest =
        " <assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
        "  <dependency>"
        "  <dependentAssembly>"
        "  <assemblyIdentity"
        "  type=\"win32\""
        "  name=\"Microsoft.Windows.Common-Controls\""
        "  version=\"6.0.0.0\""
        "  processorArchitecture=\"*\""
        "  publicKeyToken=\"6595b64144ccf1df\""
        "  language=\"*\""
        "  />"
        "  </dependentAssembly>"
        "  </dependency>"
        "  </assembly> ";
    // Pins the literal's length, so any edit to it shows at compile time.
    static_assert(manifest.size() == 334);
    const Resource* resource = find_resource(rt_manifest, 1);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(resource->data.data()), resource->data.size()),
              manifest);
}

}  // namespace
}  // namespace quorvanell::testing
