// Decodes a PNG file and writes a C++ source file that defines its pixels as constant data:
// embed_icon <png> <output .cpp> <width> <height>. The size is checked, so a redrawn image of
// another size fails the build instead of changing the array.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "png_decode.hpp"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: embed_icon <png> <output .cpp> <width> <height>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && !in) {
        std::fprintf(stderr, "embed_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    auto image = quorvanell::icons::decode_png(file);
    if (!image) {
        std::fprintf(stderr, "embed_icon: %s: %s\n", argv[1], image.error().c_str());
        return 1;
    }
    if (std::to_string(image->width) != argv[3] || std::to_string(image->height) != argv[4]) {
        std::fprintf(stderr, "embed_icon: %s is %ux%u, not %sx%s\n", argv[1], image->width, image->height, argv[3],
                     argv[4]);
        return 1;
    }

    std::string source = "// Generated at build time by embed_icon from " +
                         std::filesystem::path(argv[1]).filename().string() +
                         "; do not edit.\n"
                         "#include \"quorvanell/default_window_icon.hpp\"\n\n"
                         "namespace quorvanell {\n\n"
                         "decltype(default_window_icon_rgba) default_window_icon_rgba = {\n";
    char byte_text[8];
    for (std::size_t i = 0; i < image->rgba.size(); ++i) {
        if (i % 16 == 0) source += "   ";
        std::snprintf(byte_text, sizeof byte_text, " 0x%02x,", image->rgba[i]);
        source += byte_text;
        if (i % 16 == 15) source += '\n';
    }
    source += "};\n\n}  // namespace quorvanell\n";

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::fprintf(stderr, "embed_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
