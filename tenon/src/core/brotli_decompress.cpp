#include "core/brotli_decompress.hpp"

#include <brotli/decode.h>

#include <cstdint>
#include <memory>

namespace tenon {
namespace {

struct DecoderRelease {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::byte>> brotli_decompress(std::span<const std::byte> compressed) {
    const std::unique_ptr<BrotliDecoderState, DecoderRelease> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::vector<std::byte> out;
    std::size_t available_in = compressed.size();
    auto next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
    while (true) {
        std::size_t available_out = 0;
        const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                                          nullptr, nullptr);
        // With no output buffer of our own, the decoder keeps what it made until taken.
        std::size_t produced = 0;
        while (BrotliDecoderHasMoreOutput(decoder.get())) {
            const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &produced);
            const auto bytes = reinterpret_cast<const std::byte*>(chunk);
            out.insert(out.end(), bytes, bytes + produced);
        }
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream mean it is not what was stored.
                if (available_in != 0) return std::nullopt;
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the whole stream was given: it is cut short
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
        return std::nullopt;
    }
}

}  // namespace tenon
