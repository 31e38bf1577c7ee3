/*
 * Writes pictures to the temporary folder and reads them back, loads files that hold no usable
 * picture, and samples single pixels of generated patterns. LogCapture replaces the log sink while
 * it lives, so a test can count the lines that one load writes. Reading comes in two forms:
 * ReadPng gives null when it fails, while LoadPng logs the failure and gives a placeholder to draw
 * instead. The last test compares a texture whose pixels are made on demand with the same one made
 * at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "engine/render/Png.h"
#include "engine/render/TextureGen.h"

using namespace engine;

namespace {
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("rs_render_" + name)).string();
}

// The sink holds a pointer to this object, so a capture must not be copied or moved while it is
// installed. Nested captures have to end in reverse order, because each puts back the sink it
// found.
struct LogCapture {
    std::vector<std::string> lines;
    LogSink old;
    LogCapture() {
        old = SetLogSink([this](LogLevel, const std::string& m) { lines.push_back(m); });
    }
    ~LogCapture() { SetLogSink(old); }
};
}  // namespace

TEST(Png, RoundTripKeepsEveryPixel) {
    // One colour has alpha 40 and the other 255, so alpha that was dropped or multiplied into the
    // colours on the way would show up in the comparison.
    auto t = texgen::Checker(Color::Bytes(10, 20, 30, 40), Color::Bytes(250, 128, 0, 255), 4, 16);
    std::string path = TempPath("roundtrip.png");
    std::string why;
    ASSERT_TRUE(WritePng(path, t->width, t->height, t->rgba.data(), &why)) << why;
    auto back = ReadPng(path, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->width, 16);
    EXPECT_EQ(back->height, 16);
    EXPECT_EQ(back->rgba, t->rgba);
    std::filesystem::remove(path);
}

TEST(Png, MissingOrBrokenFilesGiveThePlaceholderAndOneLogLine) {
    std::string broken = TempPath("broken.png");
    {
        std::ofstream f(broken, std::ios::binary);
        f << "\x89PNG\r\n\x1a\n this is not image data";
    }
    std::string notPng = TempPath("text.png");
    {
        std::ofstream f(notPng);
        f << "hello";
    }
    // A FIFO no one writes to would block a plain read; a sparse file larger than any picture.
    std::string fifo = TempPath("fifo.png");
    // mkfifo fails if the name already exists, so a pipe left by a run that stopped early has to
    // go first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string huge = TempPath("huge.png");
    {
        std::ofstream f(huge, std::ios::binary);
        f << "\x89PNG\r\n\x1a\n";
    }
    // One byte past the limit is the smallest size over it. Resizing extends the file without
    // writing that much data.
    std::filesystem::resize_file(huge, std::uintmax_t(kReadLimit) + 1);
    for (const std::string& path : {TempPath("does-not-exist.png"), broken, notPng, fifo, huge}) {
        SCOPED_TRACE(path);
        LogCapture log;
        TexturePtr t = LoadPng(path);
        ASSERT_TRUE(t);
        ASSERT_GT(t->width, 0);
        // Magenta checks.
        const uint8_t* p = t->Pixel(0, 0);
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 255);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(path), std::string::npos);
    }
    EXPECT_EQ(ReadPng(TempPath("does-not-exist.png")), nullptr);
    for (const std::string& path : {broken, notPng, fifo, huge}) std::filesystem::remove(path);
}

TEST(TextureGen, PatternsHaveTheirColours) {
    auto s = texgen::Stripes(Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, 2, false, 64);
    EXPECT_EQ(s->Pixel(8, 5)[0], 255);   // first band
    EXPECT_EQ(s->Pixel(24, 5)[2], 255);  // second band
    auto e = texgen::EmojiFace(1);
    // Yellow on the back of the ball (u = 0 is -x), features on the front.
    const uint8_t* back = e->Pixel(0, e->height / 2);
    EXPECT_GT(back[0], 200);
    EXPECT_GT(back[1], 140);
    EXPECT_LT(back[2], 100);
    auto d = texgen::SoftDisc(32);
    EXPECT_GT(d->Pixel(16, 16)[3], 240);
    EXPECT_EQ(d->Pixel(0, 0)[3], 0);
}

// A texture made when drawn has its size at once and, once asked for, the pixels, name and flags of
// the one made at once.
TEST(TextureGen, ATextureMadeWhenDrawnIsTheSame) {
    auto now = texgen::OceanWaves(Color{0, 0, 1, 1}, Color{0, 1, 1, 1}, 32);
    auto later = texgen::WhenDrawn(32, 32, [] {
        return texgen::OceanWaves(Color{0, 0, 1, 1}, Color{0, 1, 1, 1}, 32);
    });
    EXPECT_EQ(later->width, 32);
    EXPECT_EQ(later->height, 32);
    EXPECT_TRUE(later->rgba.empty());
    // The version has to be read before EnsurePixels, which is the call expected to change it.
    const uint64_t before = later->version;
    later->EnsurePixels();
    EXPECT_TRUE(later->rgba == now->rgba);
    EXPECT_EQ(later->name, now->name);
    EXPECT_EQ(later->repeat, now->repeat);
    EXPECT_EQ(later->smooth, now->smooth);
    EXPECT_NE(later->version, before) << "a renderer uploads it anew";
}
