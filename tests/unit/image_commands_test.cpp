/*
 * Tests the image commands and the helpers under them: the size check of raw RGBA, format sniffing
 * by signature, reading the size a header declares, the pixel cap and thumbnails. It then runs the
 * new, from_bytes, from_path, rgba and size commands through the command fixture. An unknown
 * signature or a declared size over the cap is refused before the backend's decoder is asked. A
 * decode reserves pixels in a budget of live image pixels, and failures turn into messages and
 * give the reservation back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stop_token>

#include "command_fixture.hpp"
#include "commands/image.hpp"
#include "core/resource_table.hpp"

namespace tenon {
namespace {

using nlohmann::json;

TEST(ImageRecord, ByteCountMustMatchTheSize) {
    struct Case {
        std::size_t bytes;
        std::uint32_t width, height;
        bool fits;
    };
    // An image needs width x height x 4 bytes and at least one pixel. The last case tests the
    // multiplication: in 32-bit arithmetic 4294967295 x 4294967295 x 4 wraps to exactly 4, so 4
    // bytes would seem to fit. 65536 x 65536 x 4 is 2^34 and must not wrap to 0 either.
    constexpr Case cases[] = {
        {16, 2, 2, true},      {4, 1, 1, true},          {15, 2, 2, false},
        {20, 2, 2, false},     {0, 0, 0, false},         {0, 0, 5, false},
        {4, 65536, 65536, false}, {4, 4294967295u, 4294967295u, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image_from_rgba(std::vector<std::uint8_t>(c.bytes), c.width, c.height).has_value(), c.fits)
            << c.bytes << " " << c.width << "x" << c.height;
    }
    // The message names both factors: 2 x 2 pixels need 4 x 4, that is 4 pixels of 4 bytes, 16 in
    // all.
    EXPECT_EQ(image_from_rgba(std::vector<std::uint8_t>(15), 2, 2).error(),
              "argument \"rgba\" holds 15 bytes, but 2 x 2 pixels need 4 x 4");
}

TEST(ImageRecord, OnlyPngIcoAndJpegSignaturesAreDecoded) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<ImageFormat> want;
    };
    // A format is known only when its whole signature is there: seven bytes of the PNG signature
    // are not enough, and the ICO case and the cursor case differ only in their third byte, 1
    // against 2.
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0}, ImageFormat::png},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a}, std::nullopt},  // cut short
        {{0xff, 0xd8, 0xff, 0xe0}, ImageFormat::jpeg},
        {{0, 0, 1, 0, 1, 0}, ImageFormat::ico},
        {{0, 0, 2, 0, 1, 0}, std::nullopt},  // a cursor file
        {{'G', 'I', 'F', '8', '9', 'a'}, std::nullopt},
        {{'B', 'M'}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(sniff_image_format(c.bytes), c.want);
}

// The first bytes of a PNG whose header declares this size; nothing after it.
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t side : {width, height}) {
        // Width, then height, each as four bytes with the most significant first (shifts 24, 16,
        // 8, 0), so 20000 is appended as 00 00 4e 20; the whole header is 16 + 8 + 5 = 29 bytes.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(side >> shift));
    }
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    return bytes;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t length) {
    // Taken by value, so the caller's vector is untouched; a length past the end would pad with
    // zeros instead of cutting.
    bytes.resize(length);
    return bytes;
}

TEST(ImageHeader, DeclaredSizeIsReadBeforeDecoding) {
    // JPEG: SOI, an APP0 segment of 16 bytes, then SOF0 with height 600 and width 800.
    const std::vector<std::uint8_t> jpeg = {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0,
                                            0xff, 0xc0, 0, 17, 8, 0x02, 0x58, 0x03, 0x20, 3};
    // ICO: two directory entries, 16 x 16 and 0 x 0 (which stands for 256 x 256).
    const std::vector<std::uint8_t> ico = {0, 0, 1, 0, 2, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 38, 0, 0, 0,
                                           0, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 38, 0, 0, 0};
    // ICO whose one picture is a PNG: the PNG's own header counts.
    std::vector<std::uint8_t> ico_png = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    // The directory entry says 16 x 16, but the PNG appended after it declares 20000 x 30, and the
    // case expects the PNG's size.
    const auto inner = png_header(20000, 30);
    ico_png.insert(ico_png.end(), inner.begin(), inner.end());
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<ImageSize> want;
    };
    // cut(png_header(5, 5), 20) keeps the width but drops the height, so no size is read, and
    // cut(jpeg, 24) ends before its size. A size over the cap, such as 20000 x 20000, is still
    // reported here, because the cap belongs to check_image_size.
    const Case cases[] = {
        {png_header(20000, 20000), ImageSize{20000, 20000}},
        {png_header(1, 1), ImageSize{1, 1}},
        {cut(png_header(5, 5), 20), std::nullopt},
        {jpeg, ImageSize{800, 600}},
        {cut(jpeg, 24), std::nullopt},
        {ico, ImageSize{256, 256}},
        {ico_png, ImageSize{20000, 30}},
        {{0, 0, 1, 0, 5, 0}, std::nullopt},  // five entries promised, none there
        {{'G', 'I', 'F'}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(declared_image_size(c.bytes), c.want) << c.bytes.size();
}

TEST(ImageRecord, PixelCountIsCapped) {
    // The cap is 33554432 = 8192 x 4096 pixels, so one more row, 8192 x 4097, is over by 8192; a
    // width past 32 bits, 2^33, is accepted as an argument and refused.
    EXPECT_TRUE(check_image_size(8192, 4096).has_value());
    EXPECT_EQ(check_image_size(8192, 4097).error(), "image too large: 8192 x 4097 pixels, at most 33554432");
    EXPECT_EQ(check_image_size(20000, 20000).error(), "image too large: 20000 x 20000 pixels, at most 33554432");
    EXPECT_FALSE(check_image_size(std::uint64_t{1} << 33, 1).has_value());
}

TEST(ImageRecord, ThumbnailsFitTheirBoxAndKeepTheColour) {
    Image wide{std::vector<std::uint8_t>(std::size_t{1000} * 10 * 4, 0), 1000, 10};
    for (std::size_t i = 0; i < wide.rgba.size(); i += 4) wide.rgba[i] = wide.rgba[i + 3] = 200;
    // 1000 x 10 scaled into a 32-pixel box keeps the ratio, 10 x 32 / 1000 = 0.32, yet still gets
    // one row; every source pixel has the same colour, so each result pixel must keep it
    // unchanged.
    const Image small = thumbnail(wide, 32);
    EXPECT_EQ((std::pair{small.width, small.height}), (std::pair{32u, 1u}));
    std::vector<std::uint8_t> want;
    for (int i = 0; i < 32; ++i) want.insert(want.end(), {200, 0, 0, 200});
    EXPECT_EQ(small.rgba, want);
    const Image tiny{{1, 2, 3, 4}, 1, 1};
    // An image already inside the box comes back equal, not scaled up.
    EXPECT_EQ(thumbnail(tiny, 32), tiny);
}

class ImageCommands : public testing::CommandTest {
protected:
    void TearDown() override {
        if (!file_.empty()) std::filesystem::remove(file_);
    }
    std::string write_file(const std::vector<std::uint8_t>& bytes) {
        // One path per process id, rewritten by each call, so a test that writes twice keeps one
        // file and TearDown removes it.
        file_ = std::filesystem::temp_directory_path() / ("image-commands-" + std::to_string(::getpid()));
        std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return file_.string();
    }
    // Only the first 16 bytes of a PNG; the fixture's backend decodes them to a 1 x 1 image whose
    // pixel is 1, 2, 3, 4.
    static std::vector<std::uint8_t> png_like() {
        return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    }
    std::filesystem::path file_;
};

TEST_F(ImageCommands, NewGivesItsBytesBackWithItsSize) {
    // 3 x 2 pixels of 4 bytes each: 24 values.
    const json rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const json rid = answer("image", "new", {{"rgba", rgba}, {"width", 3}, {"height", 2}});
    ASSERT_TRUE(rid.is_number());
    const json pixels = answer("image", "rgba", {{"rid", rid}});
    ASSERT_TRUE(pixels.is_binary());  // sent as bytes, not as a JSON value per byte
    // The binary answer is turned back into a JSON array to compare with what was sent.
    EXPECT_EQ(json(std::vector<std::uint8_t>(pixels.get_binary())), rgba);
    EXPECT_EQ(answer("image", "size", {{"rid", rid}}), (json{{"width", 3}, {"height", 2}}));
}

TEST_F(ImageCommands, HeadersTooLargeAreRefusedBeforeTheDecoder) {
    EXPECT_EQ(error("image", "from_bytes", {{"bytes", png_header(20000, 20000)}}),
              "argument \"bytes\": image too large: 20000 x 20000 pixels, at most 33554432");
    // decode_limits stays 0 until the backend is asked to decode, so 0 shows the refusal came from
    // the header alone; the next decode passes max_image_pixels as its limit.
    EXPECT_EQ(backend.decode_limits, 0u);  // never asked
    answer("image", "from_bytes", {{"bytes", png_header(2, 2)}});
    EXPECT_EQ(backend.decode_limits, max_image_pixels);
}

TEST_F(ImageCommands, DecoderFailuresSayWhatHappened) {
    struct Case {
        DecodeError failure;
        std::string_view want;
    };
    const Case cases[] = {
        {{DecodeError::Kind::out_of_memory, "Insufficient memory"}, "not enough memory to decode the image"},
        {{DecodeError::Kind::too_large, {}, 9000, 9000}, "image too large: 9000 x 9000 pixels, at most 33554432"},
        {{DecodeError::Kind::stopped, {}}, "stopped: the page went away"},
        {{DecodeError::Kind::damaged, "bad CRC"}, "a damaged image (bad CRC)"},
    };
    for (const Case& c : cases) {
        // One backend serves every case, so each iteration sets its failure before the call.
        backend.decode_failure = c.failure;
        EXPECT_EQ(error("image", "from_bytes", {{"bytes", png_header(4, 4)}}),
                  "argument \"bytes\": " + std::string(c.want));
        // A failed decode gives its reserved pixels back.
        EXPECT_EQ(runtime.resources().weight<Image>(), 0u);
    }
}

TEST_F(ImageCommands, LiveImagePixelsHaveABudget) {
    // All but one pixel of the budget are taken already.
    ASSERT_TRUE(runtime.resources().reserve<Image>(max_live_image_pixels - 1, max_live_image_pixels));
    const json one = {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}};
    const json first = answer("image", "new", one);
    const std::string refused = error("image", "new", one);
    // After the first image the budget is full, so the message counts the 1 pixel asked for
    // against 100663296 held.
    EXPECT_EQ(refused, "too many image pixels alive: 1 more would pass the limit of 100663296 (100663296 held now); "
                       "close the images that are no longer needed");
    // Closing the image gives its pixel back, so the same request then succeeds.
    answer("resources", "close", {{"rid", first}});
    EXPECT_TRUE(answer("image", "new", one).is_number());
}

TEST_F(ImageCommands, ADecodeHoldsTwiceItsPixelsInTheBudgetWhileItRuns) {
    // The decoder's picture and the copy it becomes: a 1 x 1 image needs two pixels free.
    ASSERT_TRUE(runtime.resources().reserve<Image>(max_live_image_pixels - 2, max_live_image_pixels));
    const json rid = answer("image", "from_bytes", {{"bytes", png_header(1, 1)}});
    // Once the decode ends, only the image's own pixel stays reserved: max - 2 + 2 - 1 = max - 1.
    EXPECT_EQ(runtime.resources().weight<Image>(), max_live_image_pixels - 1);
    // One pixel is free now, but decoding a 1 x 1 image asks for 2, so it is refused; closing the
    // first image frees a second pixel and the third decode fits.
    EXPECT_EQ(error("image", "from_bytes", {{"bytes", png_header(1, 1)}}),
              "argument \"bytes\": too many image pixels alive: 2 more would pass the limit of 100663296 "
              "(100663295 held now); close the images that are no longer needed");
    answer("resources", "close", {{"rid", rid}});
    EXPECT_TRUE(answer("image", "from_bytes", {{"bytes", png_header(1, 1)}}).is_number());
}

TEST_F(ImageCommands, ClosedImagesAreGone) {
    const json rid = answer("image", "new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
    answer("resources", "close", {{"rid", rid}});
    // Once closed, the id is unknown to every command, closing it again included.
    const std::string gone = "no resource with id " + rid.dump() + " (unknown or already closed)";
    EXPECT_EQ(error("image", "rgba", {{"rid", rid}}), gone);
    EXPECT_EQ(error("image", "size", {{"rid", rid}}), gone);
    EXPECT_EQ(error("resources", "close", {{"rid", rid}}), gone);
}

TEST_F(ImageCommands, DecodingGoesThroughTheBackendForKnownFormatsOnly) {
    const json rid = answer("image", "from_bytes", {{"bytes", png_like()}});
    EXPECT_EQ(answer("image", "size", {{"rid", rid}}), (json{{"width", 1}, {"height", 1}}));
    EXPECT_EQ(answer("image", "rgba", {{"rid", rid}}), json::binary({1, 2, 3, 4}));
    // Unknown signatures stop before the backend, while a JPEG signature with nothing after it is
    // reported as damaged rather than as an unknown format.
    EXPECT_EQ(error("image", "from_bytes", {{"bytes", {'G', 'I', 'F', '8', '9', 'a'}}}),
              "argument \"bytes\": not a PNG, ICO or JPEG image");
    EXPECT_EQ(error("image", "from_bytes", {{"bytes", {0xff, 0xd8, 0xff}}}),
              "argument \"bytes\": a damaged image (truncated)");
}

TEST_F(ImageCommands, FromPathReadsPlainFilesOnly) {
    const std::string path = write_file(png_like());
    const json rid = answer("image", "from_path", {{"path", path}});
    EXPECT_EQ(answer("image", "size", {{"rid", rid}}), (json{{"width", 1}, {"height", 1}}));

    write_file({'t', 'e', 'x', 't'});
    // from_path names the path in its messages where from_bytes names the argument. A character
    // device and a directory are both refused as not a file.
    EXPECT_EQ(error("image", "from_path", {{"path", path}}), "\"" + path + "\" is not a PNG, ICO or JPEG image");
    EXPECT_EQ(error("image", "from_path", {{"path", "/dev/zero"}}), "cannot read \"/dev/zero\": not a file");
    EXPECT_EQ(error("image", "from_path", {{"path", "/"}}), "cannot read \"/\": not a file");
    EXPECT_TRUE(error("image", "from_path", {{"path", "/no/such/file.png"}}).starts_with("cannot read \"/no/such/file.png\": "));
}

TEST_F(ImageCommands, FromPathRefusesFilesTooLargeAndPipesUnread) {
    const std::string path = write_file(png_like());
    // 67108865 is one byte over max_image_file_bytes, 67108864, and the size alone gives the
    // error.
    std::filesystem::resize_file(path, max_image_file_bytes + 1);  // sparse: no disk used
    EXPECT_EQ(error("image", "from_path", {{"path", path}}),
              "cannot read \"" + path + "\": the file holds 67108865 bytes, at most 67108864");
    std::filesystem::remove(path);
    // The pipe takes the same path once the file is removed.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opening a pipe with no writer would block: it must be refused without that.
    EXPECT_EQ(error("image", "from_path", {{"path", path}}), "cannot read \"" + path + "\": not a file");
}

TEST_F(ImageCommands, ACancelledReadStops) {
    const std::string path = write_file(png_like());
    std::stop_source gone;
    gone.request_stop();
    // The stop is requested before the run, and the command is called directly so the invocation
    // can carry that token.
    Invocation invocation{"from_path", {{"path", path}}, "main", "main", {}, gone.get_token()};
    auto result = runtime.commands().find("image")->commands.at("from_path").run(invocation, runtime);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "cannot read \"" + path + "\": stopped: the page went away");
}

TEST_F(ImageCommands, BadArgumentsAreNamed) {
    struct Case {
        std::string_view command;
        json args;
        std::string want;
    };
    // A width of -1 is outside the 0 to 4294967295 range of its argument, while a width of 0
    // passes parsing and is refused by the pixel check; a text in place of bytes is refused
    // whatever it holds.
    const Case cases[] = {
        {"new", {{"width", 1}, {"height", 1}}, "missing argument \"rgba\""},
        {"new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}}, "missing argument \"height\""},
        {"new", {{"rgba", {1, 2, 3, 300}}, {"width", 1}, {"height", 1}},
         "argument \"rgba\" must hold bytes (whole numbers from 0 to 255), but item 3 is 300"},
        {"new", {{"rgba", json::array()}, {"width", 0}, {"height", 1}}, "an image needs at least one pixel, not 0 x 1"},
        {"new", {{"rgba", {1, 2, 3, 4}}, {"width", -1}, {"height", 1}},
         "argument \"width\" must be a whole number from 0 to 4294967295, not -1"},
        {"from_bytes", {{"bytes", "iVBORw0KGgo="}}, "argument \"bytes\" must be an array of bytes, not a text"},
        {"from_path", json::object(), "missing argument \"path\""},
        {"rgba", {{"rid", "1"}}, "argument \"rid\" must be a whole number from 0 to 4294967295, not a text"},
        {"size", json::object(), "missing argument \"rid\""},
    };
    for (const Case& c : cases) EXPECT_EQ(error("image", c.command, c.args), c.want) << c.command << " " << c.args;
}

TEST_F(ImageCommands, OtherResourcesAreNoImages) {
    const json menu = answer("menu", "new", {{"kind", "menu"}});
    // A menu's rid names a live resource of another type, so the lookup fails on the type, not on
    // the id.
    EXPECT_EQ(error("image", "rgba", {{"rid", menu["rid"]}}), "resource " + menu["rid"].dump() + " is not an image");
}

}  // namespace
}  // namespace tenon
