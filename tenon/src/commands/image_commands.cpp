#include "commands/image_commands.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "commands/arguments.hpp"
#include "commands/image.hpp"
#include "core/resource_table.hpp"
#include "core/runtime.hpp"
#include "tenon/file_path.hpp"

namespace tenon {
namespace {

// Images are made and read on worker threads (decoding and large byte arrays take a while);
// only the table work goes to the main thread.
ResourceId store(Runtime& runtime, Image image) {
    return runtime.on_main([&runtime, &image] { return runtime.resources().add(std::move(image)); });
}

std::expected<Image, std::string> decode(Runtime& runtime, std::span<const std::uint8_t> bytes) {
    if (!sniff_image_format(bytes)) return std::unexpected(std::string("not a PNG, ICO or JPEG image"));
    auto decoded = runtime.backend().decode_image(bytes);
    if (!decoded) return std::unexpected("a damaged image (" + decoded.error() + ")");
    const auto pixels = decoded->pixels();
    return image_from_rgba(std::vector<std::uint8_t>(pixels.begin(), pixels.end()), decoded->width,
                           decoded->height);
}

CommandResult new_image(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    std::vector<std::uint8_t> rgba = args.bytes("rgba");
    const auto width = args.integer<std::uint32_t>("width");
    const auto height = args.integer<std::uint32_t>("height");
    if (args.failed()) return arguments_error(args);
    auto image = image_from_rgba(std::move(rgba), width, height);
    if (!image) return std::unexpected(image.error());
    return store(runtime, std::move(*image));
}

CommandResult from_bytes(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::vector<std::uint8_t> bytes = args.bytes("bytes");
    if (args.failed()) return arguments_error(args);
    auto image = decode(runtime, bytes);
    if (!image) return std::unexpected("argument \"bytes\": " + image.error());
    return store(runtime, std::move(*image));
}

CommandResult from_path(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::string text = args.path("path");
    if (args.failed()) return arguments_error(args);
    const std::filesystem::path path = path_from_text(text);
    std::error_code error;
    // A device or a pipe would never end; only a plain file is an image file.
    const auto status = std::filesystem::status(path, error);
    if (error) return std::unexpected("cannot read \"" + text + "\": " + error.message());
    if (!std::filesystem::is_regular_file(status)) return std::unexpected("cannot read \"" + text + "\": not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::unexpected("cannot read \"" + text + "\": it cannot be opened");
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::unexpected("cannot read \"" + text + "\": reading failed");
    auto image = decode(runtime, bytes);
    if (!image) return std::unexpected("\"" + text + "\" is " + image.error());
    return store(runtime, std::move(*image));
}

CommandResult rgba(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    if (args.failed()) return arguments_error(args);
    auto pixels = runtime.on_main([&]() -> std::expected<std::vector<std::uint8_t>, std::string> {
        auto image = runtime.resources().get<Image>(rid);
        if (!image) return std::unexpected(image.error());
        return (*image)->rgba;
    });
    if (!pixels) return std::unexpected(pixels.error());
    return nlohmann::json(std::move(*pixels));
}

CommandResult size(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    if (args.failed()) return arguments_error(args);
    auto image = runtime.resources().get<Image>(rid);
    if (!image) return std::unexpected(image.error());
    return nlohmann::json{{"width", (*image)->width}, {"height", (*image)->height}};
}

}  // namespace

CommandGroup image_commands() {
    return {"image",
            {
                {"new", {Command::Thread::worker, new_image}},
                {"from_bytes", {Command::Thread::worker, from_bytes}},
                {"from_path", {Command::Thread::worker, from_path}},
                {"rgba", {Command::Thread::worker, rgba}},
                {"size", {Command::Thread::main, size}},
            }};
}

}  // namespace tenon
