/*
 * Parses a 32-bit .res file as a run of entries, each made of a fixed size pair, a variable header
 * holding the type and name, a 16-byte trailer and then the data, with every header and entry on a
 * 4-byte boundary. Reader keeps a little-endian cursor that the caller moves explicitly.
 * read_res_file checks sizes against the file before it reads, and read_id stays inside the
 * current header.
 */
#include "res_file.hpp"

namespace quorvanell::testing {
namespace {

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
constexpr std::size_t align_4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t at() const { return at_; }
    // Assumes at_ is never past the end; read_res_file clamps each move to the file size to keep
    // it so.
    bool has(std::size_t count) const { return bytes_.size() - at_ >= count; }
    void move_to(std::size_t at) { at_ = at; }

    std::uint16_t u16() {
        const std::uint16_t value = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    // Low half first: the bytes 01 00 02 00 give 0x00020001.
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | std::uint32_t{u16()} << 16;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// 0xFFFF introduces a number; anything else is the first unit of a zero-terminated text.
std::expected<ResourceId, std::string> read_id(Reader& in, std::size_t header_end) {
    if (in.at() + 2 > header_end) return std::unexpected("a resource header ends inside a type or name");
    const std::uint16_t first = in.u16();
    if (first == 0xFFFF) {
        if (in.at() + 2 > header_end) return std::unexpected("a resource header ends inside a number");
        return in.u16();
    }
    std::u16string text;
    // Each next unit is read only after checking that it lies inside the header; a first unit of
    // zero gives an empty text.
    for (char16_t unit = first; unit != 0; unit = in.u16()) {
        text.push_back(unit);
        if (in.at() + 2 > header_end) return std::unexpected("a resource name is not terminated");
    }
    return text;
}

}  // namespace

std::expected<std::vector<Resource>, std::string> read_res_file(std::span<const std::uint8_t> file) {
    constexpr std::size_t fixed_header_size = 8, trailer_size = 16;
    Reader in(file);
    std::vector<Resource> resources;
    bool first = true;
    while (in.at() < file.size()) {
        const std::size_t start = in.at();
        if (!in.has(fixed_header_size)) return std::unexpected("the file ends inside a resource header");
        const std::uint32_t data_size = in.u32(), header_size = in.u32();
        // 32 is the smallest header: 8 fixed bytes, 4 for a numeric type, 4 for a numeric name and
        // the 16-byte trailer.
        if (header_size < fixed_header_size + 8 + trailer_size || header_size % 4 != 0 ||
            header_size > file.size() - start || data_size > file.size() - start - header_size)
            return std::unexpected("a resource runs past the end of the file");
        const std::size_t header_end = start + header_size;

        Resource resource;
        auto type = read_id(in, header_end);
        if (!type) return std::unexpected(type.error());
        auto name = read_id(in, header_end);
        if (!name) return std::unexpected(name.error());
        in.move_to(align_4(in.at()));
        // After the type, the name and the padding, exactly the 16 trailer bytes must remain.
        if (in.at() + trailer_size != header_end) return std::unexpected("a resource header has the wrong size");
        in.u32();  // data version
        in.u16();  // memory flags, which Windows ignores
        resource.language = in.u16();
        in.u32();  // version
        in.u32();  // characteristics
        resource.type = std::move(*type);
        resource.name = std::move(*name);
        resource.data.assign(file.begin() + header_end, file.begin() + header_end + data_size);

        // The format begins with an empty entry (size 0, type 0, name 0) that tells 32-bit files from 16-bit.
        if (first && (data_size != 0 || resource.type != ResourceId{std::uint16_t{0}} ||
                      resource.name != ResourceId{std::uint16_t{0}}))
            return std::unexpected("the file does not start with the empty marker entry");
        if (!first) resources.push_back(std::move(resource));
        first = false;
        // The clamp keeps the cursor at the end when the last entry's padding would run past the
        // file, which ends the loop.
        in.move_to(std::min(align_4(header_end + data_size), file.size()));
    }
    // first is still set only when the loop never ran, which means an empty input.
    if (first) return std::unexpected("the file is empty");
    return resources;
}

}  // namespace quorvanell::testing
