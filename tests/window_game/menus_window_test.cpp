// Every menu drawn in the window: not blank, and at the point `locate` gives for one of its
// buttons, a button's face with the white of its label on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {

// True when either an X11 or a Wayland display is named in the environment; without one each test
// here skips instead of failing.
bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// A decoded frame: three bytes per pixel, rows from the top, so pixel (x, y) starts at 3 * (y * w
// + x). A picture that could not be loaded keeps w and h at 0 and no bytes, so tests assert the
// width before calling At, which does not check its arguments.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return rgb.data() + 3 * (y * w + x); }
};

Picture Load(const std::string& png) {
    Picture p;
    int n = 0;
    // The final 3 makes stb_image deliver RGB whatever channels the PNG has, which the stride of 3
    // in At relies on; n receives the file's own channel count and is not used.
    unsigned char* px = stbi_load(png.c_str(), &p.w, &p.h, &n, 3);
    if (px) {
        // Copied into the vector so that stb's buffer can be freed here and a Picture can be
        // returned and copied freely.
        p.rgb.assign(px, px + 3 * p.w * p.h);
        stbi_image_free(px);
    }
    return p;
}

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white.
int Distance(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

struct Drawn {
    double notBackground = 0;  // share of the frame unlike its top-left corner
    int white = 0;             // label pixels around the button's point
    double face = 0;           // share of the most common colour there
    bool faceIsBackground = true;
};

// Around (x, y): a box of 80 x 30 pixels, the middle of a label on its button.
Drawn Look(const Picture& p, int x, int y) {
    Drawn d;
    // The top-left pixel stands for the background, so the picture must not be empty.
    const unsigned char* corner = p.At(0, 0);
    long off = 0;
    for (int i = 0; i < p.w * p.h; ++i)
        if (Distance(p.rgb.data() + 3 * i, corner) > 40) ++off;
    d.notBackground = static_cast<double>(off) / (p.w * p.h);
    std::map<int, int> colours;
    int total = 0;
    // The box holds 80 * 30 = 2400 pixels. Those beyond the frame's edge are skipped and left out
    // of total, so the face's share is of visible pixels.
    for (int yy = y - 15; yy < y + 15; ++yy)
        for (int xx = x - 40; xx < x + 40; ++xx) {
            if (xx < 0 || yy < 0 || xx >= p.w || yy >= p.h) continue;
            const unsigned char* c = p.At(xx, yy);
            ++total;
            if (c[0] > 215 && c[1] > 215 && c[2] > 215) ++d.white;
            // Four high bits of each channel make a 12-bit key, so slight shading does not split a
            // face into many colours: (255, 128, 16) gives 0xF81, and so does (250, 130, 20).
            ++colours[(c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4)];
        }
    int best = 0, bestCount = 0;
    // The map runs in ascending key order and the comparison is strict, so on a tie the lowest key
    // wins.
    for (auto [k, n] : colours)
        if (n > bestCount) best = k, bestCount = n;
    // A box wholly outside the frame has total 0; its share is then 0 rather than a division by
    // zero.
    d.face = total ? static_cast<double>(bestCount) / total : 0;
    // The corner is reduced to the same 12-bit key, or it could not be compared with the winning
    // one.
    const int cornerKey = (corner[0] >> 4) << 8 | (corner[1] >> 4) << 4 | (corner[2] >> 4);
    d.faceIsBackground = best == cornerKey;
    return d;
}

}  // namespace

TEST(MenusWindow, EachMenuIsDrawnWithItsButtonAndLabelWhereLocateSays) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    struct Case {
        const char* scene;
        int frame;  // the menus scene shows each menu for 20 frames
        const char* button;
    };
    // At 20 frames a menu, 10, 30, 50 and so on fall in the middle of each menu's turn, clear of
    // the change on either side.
    const Case cases[] = {
        {"Menus", 10, "/Canvas/MenuHome/Safe/Card/Play"},
        {"Menus", 30, "/Canvas/MenuGame/Safe/Bar/Settings"},
        {"Menus", 50, "/Canvas/MenuWin/Safe/Card/Next"},
        {"Menus", 70, "/Canvas/MenuLose/Safe/Card/Retry"},
        {"Menus", 90, "/Canvas/NewMonPopup/Safe/Card/Ok"},
        {"Menus", 110, "/Canvas/MenuFront/Safe/Inventory/Open"},
        {"Menus", 130, "/Canvas/MenuHavreBag/Safe/Card/BackToWorld"},
        {"Game", 30, "/Game/Canvas/MenuGame/Safe/Bar/Home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new folder for each case, so none starts from the save of the one before.
        TempFolder dir;
        const std::string png = dir.File("menu.png");
        // The two frames after locate still belong to the same menu: 10 + 2 is well short of 20,
        // so the answer and the screenshot describe the same screen.
        const std::string script = Json{{"cmd", "frames"}, {"n", c.frame}}.dump() + "\n" +
                                   Json{{"cmd", "locate"}, {"object", c.button}}.dump() + "\n" +
                                   Json{{"cmd", "frames"}, {"n", 2}}.dump() + "\n";
        ProcessResult r =
            RunGame({"play", "--scene", c.scene, "--store", dir.File("s.db"), "--script", "-", "--screenshot", png},
                    script, {"SDL_AUDIODRIVER=dummy"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Parsing starts at the first brace, skipping anything printed earlier, and runs to the
        // end of the output, so the script may ask for just one JSON answer.
        const Json at = Json::parse(r.out.substr(r.out.find('{')));
        ASSERT_TRUE(at["onScreen"].get<bool>()) << at;
        const Picture pic = Load(png);
        ASSERT_GT(pic.w, 0);
        const Drawn d = Look(pic, static_cast<int>(at["x"].get<float>()), static_cast<int>(at["y"].get<float>()));
        EXPECT_GT(d.notBackground, 0.02) << "a blank frame";
        EXPECT_GT(d.white, 20) << "no label at the button";
        // The label covers part of the box, so the face need not fill it: 0.3 of a full box is 720
        // pixels.
        EXPECT_GT(d.face, 0.3) << "no button face at the button";
        // Plain background would also give one dominant colour, so the share alone does not prove
        // that a button is there.
        EXPECT_FALSE(d.faceIsBackground) << "the button's point shows the background";
    }
}

// A script's screenshots are each the frame of their moment: GO is on the first, and gone from
// the second once it was tapped.
TEST(MenusWindow, ScriptScreenshotsCatchTheFrameOfTheirMoment) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const std::string before = dir.File("before.png"), after = dir.File("after.png");
    const std::string script = Json{{"cmd", "frames"}, {"n", 30}}.dump() + "\n" +
                               Json{{"cmd", "locate"}, {"object", "GoButton"}}.dump() + "\n" +
                               Json{{"cmd", "screenshot"}, {"path", before}}.dump() + "\n";
    ProcessResult r =
        RunGame({"play", "--store", dir.File("s.db"), "--script", "-"}, script, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json at = Json::parse(r.out.substr(r.out.find('{')));
    ASSERT_TRUE(at["onScreen"].get<bool>()) << at;
    const int x = static_cast<int>(at["x"].get<float>()), y = static_cast<int>(at["y"].get<float>());
    // A script is handed over whole before its run starts, so the located point cannot be used in
    // the script that asked for it. A second run on the same save waits the same 30 frames, then
    // taps there.
    const std::string tapThenShoot =
        Json{{"cmd", "frames"}, {"n", 30}}.dump() + "\n" + Json{{"cmd", "tap"}, {"x", x}, {"y", y}}.dump() + "\n" +
        Json{{"cmd", "frames"}, {"n", 60}}.dump() + "\n" + Json{{"cmd", "screenshot"}, {"path", after}}.dump() + "\n" +
        Json{{"cmd", "frames"}, {"n", 5}}.dump() + "\n";
    r = RunGame({"play", "--store", dir.File("s.db"), "--script", "-"}, tapThenShoot, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture first = Load(before), second = Load(after);
    ASSERT_GT(first.w, 0);
    // Equal widths let the same x and y mean the same place in both pictures.
    ASSERT_EQ(second.w, first.w);
    const Drawn onGrid = Look(first, x, y), exploring = Look(second, x, y);
    EXPECT_GT(onGrid.white, 20) << "no GO label on the grid";
    // Compared with the first count rather than with 0, since the world behind may have light
    // pixels of its own: 400 before allows at most 99 after.
    EXPECT_LT(exploring.white, onGrid.white / 4) << "GO still drawn after it was tapped";
}

// The settings switches are tinted white when on: their labels must still read on them.
TEST(MenusWindow, SettingsSwitchLabelsReadOnTheirFaces) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempFolder dir;
    const std::string png = dir.File("settings.png");
    // The first run just finds the Settings button; the second taps it, gives the menu 30 frames,
    // then locates the switch and takes the picture.
    const std::string script = Json{{"cmd", "frames"}, {"n", 30}}.dump() + "\n" +
                               Json{{"cmd", "locate"}, {"object", "/Game/Canvas/MenuGame/Safe/Bar/Settings"}}.dump() +
                               "\n";
    ProcessResult r =
        RunGame({"play", "--store", dir.File("s.db"), "--script", "-"}, script, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json settings = Json::parse(r.out.substr(r.out.find('{')));
    ASSERT_TRUE(settings["onScreen"].get<bool>()) << settings;
    const std::string open = Json{{"cmd", "frames"}, {"n", 30}}.dump() + "\n" +
                             Json{{"cmd", "tap"}, {"x", settings["x"]}, {"y", settings["y"]}}.dump() + "\n" +
                             Json{{"cmd", "frames"}, {"n", 30}}.dump() + "\n" +
                             Json{{"cmd", "locate"}, {"object", "bSoundEffect"}}.dump() + "\n" +
                             Json{{"cmd", "screenshot"}, {"path", png}}.dump() + "\n";
    r = RunGame({"play", "--store", dir.File("s.db"), "--script", "-"}, open, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json at = Json::parse(r.out.substr(r.out.find('{')));
    ASSERT_TRUE(at["onScreen"].get<bool>()) << at;
    const Picture pic = Load(png);
    ASSERT_GT(pic.w, 0);
    const int x = static_cast<int>(at["x"].get<float>()), y = static_cast<int>(at["y"].get<float>());
    // Look would count a white face as label, so light and dark pixels are counted apart here, in
    // a wider box of 120 * 30 = 3600 pixels.
    int light = 0, dark = 0;
    for (int yy = y - 15; yy < y + 15; ++yy)
        for (int xx = x - 60; xx < x + 60; ++xx) {
            const unsigned char* c = pic.At(xx, yy);
            // Limits on the average brightness: above 160 is face, below 110 is label. What lies
            // between, such as (140, 140, 140) with a sum of 420, counts as neither, so blurred
            // letter edges help neither side.
            const int sum = c[0] + c[1] + c[2];
            if (sum > 3 * 160) ++light;
            if (sum < 3 * 110) ++dark;
        }
    EXPECT_GT(light, 1200) << "no light switch face";
    // The light count alone would pass with a white label on a white face; this one needs letters
    // that stand out.
    EXPECT_GT(dark, 60) << "no label that reads on the face";
}
