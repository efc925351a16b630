#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "command_fixture.hpp"
#include "commands/image.hpp"

namespace tenon {
namespace {

using nlohmann::json;

TEST(ImageRecord, ByteCountMustMatchTheSize) {
    struct Case {
        std::size_t bytes;
        std::uint32_t width, height;
        bool fits;
    };
    constexpr Case cases[] = {
        {16, 2, 2, true},      {4, 1, 1, true},          {15, 2, 2, false},
        {20, 2, 2, false},     {0, 0, 0, false},         {0, 0, 5, false},
        {4, 65536, 65536, false}, {4, 4294967295u, 4294967295u, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image_from_rgba(std::vector<std::uint8_t>(c.bytes), c.width, c.height).has_value(), c.fits)
            << c.bytes << " " << c.width << "x" << c.height;
    }
    EXPECT_EQ(image_from_rgba(std::vector<std::uint8_t>(15), 2, 2).error(),
              "argument \"rgba\" holds 15 bytes, but 2 x 2 pixels need 4 x 4");
}

TEST(ImageRecord, OnlyPngIcoAndJpegSignaturesAreDecoded) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<ImageFormat> want;
    };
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

class ImageCommands : public testing::CommandTest {
protected:
    void TearDown() override {
        if (!file_.empty()) std::filesystem::remove(file_);
    }
    std::string write_file(const std::vector<std::uint8_t>& bytes) {
        file_ = std::filesystem::temp_directory_path() / ("image-commands-" + std::to_string(::getpid()));
        std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return file_.string();
    }
    static std::vector<std::uint8_t> png_like() {
        return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    }
    std::filesystem::path file_;
};

TEST_F(ImageCommands, NewGivesItsBytesBackWithItsSize) {
    const json rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const json rid = answer("image", "new", {{"rgba", rgba}, {"width", 3}, {"height", 2}});
    ASSERT_TRUE(rid.is_number());
    EXPECT_EQ(answer("image", "rgba", {{"rid", rid}}), rgba);
    EXPECT_EQ(answer("image", "size", {{"rid", rid}}), (json{{"width", 3}, {"height", 2}}));
}

TEST_F(ImageCommands, ClosedImagesAreGone) {
    const json rid = answer("image", "new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
    answer("resources", "close", {{"rid", rid}});
    const std::string gone = "no resource with id " + rid.dump() + " (unknown or already closed)";
    EXPECT_EQ(error("image", "rgba", {{"rid", rid}}), gone);
    EXPECT_EQ(error("image", "size", {{"rid", rid}}), gone);
    EXPECT_EQ(error("resources", "close", {{"rid", rid}}), gone);
}

TEST_F(ImageCommands, DecodingGoesThroughTheBackendForKnownFormatsOnly) {
    const json rid = answer("image", "from_bytes", {{"bytes", png_like()}});
    EXPECT_EQ(answer("image", "size", {{"rid", rid}}), (json{{"width", 1}, {"height", 1}}));
    EXPECT_EQ(answer("image", "rgba", {{"rid", rid}}), (json{1, 2, 3, 4}));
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
    EXPECT_EQ(error("image", "from_path", {{"path", path}}), "\"" + path + "\" is not a PNG, ICO or JPEG image");
    EXPECT_EQ(error("image", "from_path", {{"path", "/dev/zero"}}), "cannot read \"/dev/zero\": not a file");
    EXPECT_EQ(error("image", "from_path", {{"path", "/"}}), "cannot read \"/\": not a file");
    EXPECT_TRUE(error("image", "from_path", {{"path", "/no/such/file.png"}}).starts_with("cannot read \"/no/such/file.png\": "));
}

TEST_F(ImageCommands, BadArgumentsAreNamed) {
    struct Case {
        std::string_view command;
        json args;
        std::string want;
    };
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
    const json menu = answer("menu", "new", {{"kind", "Menu"}});
    EXPECT_EQ(error("image", "rgba", {{"rid", menu["rid"]}}), "resource " + menu["rid"].dump() + " is not an image");
}

}  // namespace
}  // namespace tenon
