/*
 * Registers the "image" command group: makers that build an Image from raw RGBA bytes, from
 * encoded bytes or from a file, and readers that answer an image's pixels or size. Encoded input
 * goes from read_image_file to decode_and_store, which sniffs the format, checks the header's
 * declared size, reserves pixels in the table's image budget, decodes, and hands the result to the
 * reservation's store. store swaps the reserved weight for the image's own. A reservation that is
 * never stored gives its pixels back when it is destroyed, so every early return in a maker also
 * frees the budget.
 */
#include "commands/image_commands.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "commands/arguments.hpp"
#include "commands/image.hpp"
#include "core/resource_table.hpp"
#include "core/runtime.hpp"
#include "tenon/file_path.hpp"

namespace tenon {
namespace {

// Images are made and read on worker threads (decoding and large byte arrays take a while);
// only the table work goes to the main thread.

constexpr std::size_t file_chunk_bytes = std::size_t{1} << 20;
// Shared by read_image_file and decode_error_text, so a cancelled read and a cancelled decode
// answer the same text.
constexpr std::string_view stopped_text = "stopped: the page went away";

// Pixels set aside in the table's image budget for an image on its way, so that many calls at
// once cannot decode more than the budget holds. Given back unless the image gets stored.
class PixelReservation {
public:
    // Two failures are told apart: on_main's own error text is passed on as it is, while a false
    // answer from reserve becomes the over_budget message.
    [[nodiscard]] static std::expected<PixelReservation, std::string> take(Runtime& runtime, std::uint64_t pixels) {
        auto taken = runtime.on_main([&] {
            return runtime.resources().reserve<Image>(pixels, max_live_image_pixels);
        });
        if (!taken) return std::unexpected(std::move(taken.error()));
        if (!*taken) return std::unexpected(over_budget(runtime, pixels));
        return PixelReservation(runtime, pixels);
    }

    // The moved-from reservation is left with zero pixels, so only one destructor gives the pixels
    // back.
    PixelReservation(PixelReservation&& other) noexcept
        : runtime_(other.runtime_), pixels_(std::exchange(other.pixels_, 0)) {}
    // Assignment is deleted because runtime_ is a reference and cannot be rebound.
    PixelReservation& operator=(PixelReservation&&) = delete;
    // The on_main result is dropped: a destructor has no way to report it.
    ~PixelReservation() {
        // Once the shell has ended its table is gone too: nothing is left to give back to.
        if (pixels_ != 0) (void)runtime_.on_main([this] { runtime_.resources().release<Image>(pixels_); });
    }

    // The image takes the reservation's place in the budget.
    [[nodiscard]] std::expected<ResourceId, std::string> store(Image image, const std::string& owner) {
        // The stored image's count can differ from what was reserved, which was twice the declared
        // size or the cap; a declared 1000 x 1000 reserves 2,000,000, and this line gives
        // 1,000,000.
        const std::uint64_t pixels = image.pixel_count();
        auto stored = runtime_.on_main([&]() -> std::optional<ResourceId> {
            ResourceTable& table = runtime_.resources();
            // The reservation is given back first and pixels_ zeroed, so the destructor will not
            // release it again, even when the image then fails to fit.
            table.release<Image>(std::exchange(pixels_, 0));
            // The reserve-then-release pair only tests that the image's own count fits under
            // max_live_image_pixels with the reservation gone; the weight itself is handed to add.
            if (!table.reserve<Image>(pixels, max_live_image_pixels)) return std::nullopt;
            table.release<Image>(pixels);
            return table.add(std::move(image), owner, pixels);
        });
        if (!stored) return std::unexpected(std::move(stored.error()));
        // A nullopt from the lambda means the image did not fit, and is reported like a failed
        // take.
        if (!*stored) return std::unexpected(over_budget(runtime_, pixels));
        return **stored;
    }

private:
    PixelReservation(Runtime& runtime, std::uint64_t pixels) : runtime_(runtime), pixels_(pixels) {}

    // The held weight is read on the main thread; if that fails, on_main's error text replaces the
    // message.
    static std::string over_budget(Runtime& runtime, std::uint64_t pixels) {
        auto held = runtime.on_main([&] { return runtime.resources().weight<Image>(); });
        if (!held) return std::move(held.error());
        return "too many image pixels alive: " + std::to_string(pixels) + " more would pass the limit of " +
               std::to_string(max_live_image_pixels) + " (" + std::to_string(*held) +
               " held now); close the images that are no longer needed";
    }

    Runtime& runtime_;
    std::uint64_t pixels_;
};

std::string decode_error_text(const DecodeError& error) {
    switch (error.kind) {
        // Reuses check_image_size's wording, so a too-large decode reads the same as a too-large
        // header.
        case DecodeError::Kind::too_large: return check_image_size(error.width, error.height).error();
        case DecodeError::Kind::out_of_memory: return "not enough memory to decode the image";
        case DecodeError::Kind::stopped: return std::string(stopped_text);
        case DecodeError::Kind::damaged: break;
    }
    return "a damaged image (" + error.detail + ")";
}

// Runs on a worker thread; only the reservation and store steps go to the main thread.
[[nodiscard]] std::expected<ResourceId, std::string> decode_and_store(const Invocation& invocation, Runtime& runtime,
                                                        std::span<const std::uint8_t> bytes) {
    // Only the three sniffed formats ever reach the decoder.
    if (!sniff_image_format(bytes)) return std::unexpected(std::string("not a PNG, ICO or JPEG image"));
    // The header's word is checked before any pixel exists; the decoder checks it again.
    std::uint64_t expected_pixels = max_image_pixels;
    if (auto declared = declared_image_size(bytes)) {
        if (auto fits = check_image_size(declared->width, declared->height); !fits) {
            return std::unexpected(fits.error());
        }
        // After check_image_size passes, the product is within max_image_pixels.
        expected_pixels = declared->width * declared->height;
    }
    // While it decodes, the decoder's own picture and the copy it is moved into are both alive.
    auto reservation = PixelReservation::take(runtime, 2 * expected_pixels);
    if (!reservation) return std::unexpected(reservation.error());
    // The decoder gets its own pixel cap and the call's stop token, since the header may lie or be
    // missing.
    auto decoded = runtime.backend().decode_image(bytes, DecodeLimits{max_image_pixels, invocation.cancel});
    if (!decoded) return std::unexpected(decode_error_text(decoded.error()));
    // Only pixels the decoder hands over as an owned vector can be moved into an Image.
    auto* owned = std::get_if<std::vector<std::uint8_t>>(&decoded->rgba);
    if (owned == nullptr) return std::unexpected(std::string("the decoder kept the image's pixels"));
    // image_from_rgba checks again that the bytes number width x height x 4.
    auto image = image_from_rgba(std::move(*owned), decoded->width, decoded->height);
    if (!image) return std::unexpected(image.error());
    return reservation->store(std::move(*image), invocation.webview);
}

// A plain file of at most max_image_file_bytes; reading stops there even if the file grows.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> read_image_file(const std::filesystem::path& path,
                                                                      const std::stop_token& cancel) {
    // Every failure comes back as an error text with no path; from_path puts the path in front.
    std::error_code error;
    // A device or a pipe would never end; only a plain file is an image file.
    const auto status = std::filesystem::status(path, error);
    if (error) return std::unexpected(error.message());
    if (!std::filesystem::is_regular_file(status)) return std::unexpected(std::string("not a file"));
    const auto too_big = [](std::uintmax_t size) {
        return "the file holds " + std::to_string(size) + " bytes, at most " + std::to_string(max_image_file_bytes);
    };
    // The size is used to refuse a large file early and to reserve the buffer once; the loop still
    // counts bytes, since the file can grow while it is read.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::unexpected(error.message());
    if (size > max_image_file_bytes) return std::unexpected(too_big(size));
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::unexpected(std::string("it cannot be opened"));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    // Reads in 1 MiB chunks, checking for cancellation before each one: the buffer grows by a
    // chunk and then shrinks to what gcount reports. A 2.5 MiB file takes three reads, and the
    // short last one sets eof, which ends the loop.
    while (file) {
        if (cancel.stop_requested()) return std::unexpected(std::string(stopped_text));
        const std::size_t have = bytes.size();
        bytes.resize(have + file_chunk_bytes);
        file.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(file_chunk_bytes));
        bytes.resize(have + static_cast<std::size_t>(file.gcount()));
        // Reached only when the file grew past the cap after its size was taken.
        if (bytes.size() > max_image_file_bytes) return std::unexpected(too_big(bytes.size()) + " and more");
    }
    // A short final read leaves eof and fail set, which is the normal end; only bad() means the
    // read itself broke.
    if (file.bad()) return std::unexpected(std::string("reading failed"));
    return bytes;
}

// Raw pixels need no decoder copy, so the reservation is exactly the image's pixel count, taken
// after image_from_rgba has checked the byte count.
[[nodiscard]] CommandResult new_image(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    std::vector<std::uint8_t> rgba = args.bytes("rgba");
    const auto width = args.integer<std::uint32_t>("width");
    const auto height = args.integer<std::uint32_t>("height");
    if (args.failed()) return arguments_error(args);
    auto image = image_from_rgba(std::move(rgba), width, height);
    if (!image) return std::unexpected(image.error());
    auto reservation = PixelReservation::take(runtime, image->pixel_count());
    if (!reservation) return std::unexpected(reservation.error());
    auto stored = reservation->store(std::move(*image), invocation.webview);
    if (!stored) return std::unexpected(stored.error());
    return *stored;
}

[[nodiscard]] CommandResult from_bytes(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::vector<std::uint8_t> bytes = args.bytes("bytes");
    if (args.failed()) return arguments_error(args);
    auto stored = decode_and_store(invocation, runtime, bytes);
    // Errors are prefixed with the argument's name.
    if (!stored) return std::unexpected("argument \"bytes\": " + stored.error());
    return *stored;
}

[[nodiscard]] CommandResult from_path(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::string text = args.path("path");
    if (args.failed()) return arguments_error(args);
    auto bytes = read_image_file(path_from_text(text), invocation.cancel);
    if (!bytes) return std::unexpected("cannot read \"" + text + "\": " + bytes.error());
    auto stored = decode_and_store(invocation, runtime, *bytes);
    // Decode errors are phrased to follow "is", as in "\"a.gif\" is not a PNG, ICO or JPEG image".
    if (!stored) return std::unexpected("\"" + text + "\" is " + stored.error());
    return *stored;
}

[[nodiscard]] CommandResult rgba(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    if (args.failed()) return arguments_error(args);
    // The pixels are copied inside the main-thread call, so the worker never touches the table's
    // image afterward.
    auto pixels = runtime.on_main([&]() -> std::expected<std::vector<std::uint8_t>, std::string> {
        auto image = runtime.resources().get<Image>(rid);
        if (!image) return std::unexpected(image.error());
        return (*image)->rgba;
    });
    if (!pixels) return std::unexpected(pixels.error());
    return nlohmann::json::binary(std::move(*pixels));
}

[[nodiscard]] CommandResult size(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    if (args.failed()) return arguments_error(args);
    // Registered to run on the main thread, so it reads the table directly without on_main.
    auto image = runtime.resources().get<Image>(rid);
    if (!image) return std::unexpected(image.error());
    return nlohmann::json{{"width", (*image)->width}, {"height", (*image)->height}};
}

}  // namespace

// The makers and rgba run on worker threads because they decode or copy large buffers; size only
// reads two fields, so it runs on the main thread.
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
