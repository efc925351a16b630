// Draws the application's mark at every size the program and its bundles need and writes the
// images into the folder named on the command line (the icons/ folder of the source tree).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "icns_file.hpp"
#include "ico_file.hpp"
#include "icon_artwork.hpp"
#include "png_encode.hpp"

namespace {

using namespace quorvanell::icons;

struct PngOutput {
    std::string_view file;
    std::uint32_t size;
};

constexpr PngOutput png_outputs[] = {
    {"16x16.png", 16},     {"24x24.png", 24},     {"32x32.png", 32},
    {"48x48.png", 48},     {"64x64.png", 64},     {"256x256.png", 256},
    {"128x128.png", 128},  {"128x128@2x.png", 256},
};

// The program file's icon group lists the 32-pixel image first.
constexpr std::uint32_t ico_order[] = {32, 16, 24, 48, 64, 256};

struct IcnsOutput {
    std::array<char, 4> type;
    std::uint32_t size;
};

// The icns types that hold PNG data, small sizes first; "@2x" types hold twice their nominal size.
constexpr IcnsOutput icns_outputs[] = {
    {{'i', 'c', 'p', '4'}, 16}, {{'i', 'c', '1', '1'}, 32}, {{'i', 'c', 'p', '5'}, 32},
    {{'i', 'c', '1', '2'}, 64}, {{'i', 'c', 'p', '6'}, 64}, {{'i', 'c', '0', '7'}, 128},
    {{'i', 'c', '0', '8'}, 256}, {{'i', 'c', '1', '3'}, 256},
};

const Bytes& png_of_size(std::map<std::uint32_t, Bytes>& drawn, std::uint32_t size) {
    auto found = drawn.find(size);
    if (found == drawn.end()) found = drawn.emplace(size, encode_png(draw_mark(size))).first;
    return found->second;
}

bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The narrow form on both systems: Windows keeps paths in wide characters.
    if (!out) std::fprintf(stderr, "draw_icons: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::map<std::uint32_t, Bytes> drawn;
    bool written = true;

    for (const PngOutput& output : png_outputs)
        written &= write_file(folder / output.file, png_of_size(drawn, output.size));

    std::vector<IcoImage> ico_images;
    for (std::uint32_t size : ico_order) ico_images.push_back({size, png_of_size(drawn, size)});
    written &= write_file(folder / "icon.ico", ico_file(ico_images));

    std::vector<IcnsMember> icns_members;
    for (const IcnsOutput& output : icns_outputs)
        icns_members.push_back({output.type, png_of_size(drawn, output.size)});
    written &= write_file(folder / "icon.icns", icns_file(icns_members));

    return written ? 0 : 1;
}
