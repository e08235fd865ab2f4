// Parts of the window build that need no display: mesh shapes, fills, text decoding, URLs, the
// play command line and frame-time figures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/log.h"
#include "platform/url.h"
#include "platform/window_runner.h"
#include "play_tool.h"
#include "render/canvas.h"
#include "render/font.h"
#include "render/primitives.h"
#include "renderdata/mesh.h"
#include "support/temp_folder.h"

using namespace eng;
using namespace eng::gfx;

namespace {
// Adds up half the cross product of two edges per triangle. The absolute value makes winding
// irrelevant, and overlapping triangles count twice, so an overlap shows up as too large an area.
// An empty list gives 0.
float Area(const std::vector<vec2>& tris) {
    float a = 0.0f;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}
// The mean of the triangle centres weighted by area, so the way a shape is cut up does not matter.
// With no area at all it returns {0, 0} instead of dividing by zero.
vec2 Centroid(const std::vector<vec2>& tris) {
    vec2 c{0.0f};
    float total = 0.0f;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        const float a = std::abs(u.x * v.y - u.y * v.x) * 0.5f;
        c += (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f * a;
        total += a;
    }
    return total > 0 ? c / total : c;
}
}  // namespace

TEST(Primitives, FacesPointOutwardWithUnitNormalsAndExpectedSize) {
    struct Case {
        PrimitiveKind kind;
        vec3 size;  // extent of the bounds
    };
    const Case cases[] = {
        {PrimitiveKind::Box, {1, 1, 1}},
        {PrimitiveKind::RoundedBox, {1, 1, 1}},
        {PrimitiveKind::Sphere, {1, 1, 1}},
        {PrimitiveKind::Capsule, {1, 2, 1}},
        {PrimitiveKind::Cylinder, {1, 2, 1}},
        {PrimitiveKind::Cone, {1, 1, 1}},
        {PrimitiveKind::Torus, {1.1f, 0.3f, 1.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PrimitiveKindName(c.kind));
        const MeshData m = BuildPrimitive(c.kind);
        ASSERT_GT(m.triangleCount(), 4u);
        // The vertices form a plain list with three per triangle and no index buffer, which is
        // what the loop below steps through.
        ASSERT_EQ(m.vertices.size() % 3, 0u);
        const vec3 extent = m.boundsMax - m.boundsMin;
        EXPECT_NEAR(extent.x, c.size.x, 0.02f);
        EXPECT_NEAR(extent.y, c.size.y, 0.02f);
        EXPECT_NEAR(extent.z, c.size.z, 0.02f);
        // For the convex shapes a face points outward when its normal leads away from this centre.
        const vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
        int inward = 0;
        for (size_t i = 0; i < m.vertices.size(); i += 3) {
            const vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position, d = m.vertices[i + 2].position;
            const vec3 n = m.vertices[i].normal;
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
            // The stored normal agrees with the winding (culling relies on it).
            EXPECT_GT(glm::dot(glm::cross(b - a, d - a), n), 0.0f);
            const vec3 mid = (a + b + d) / 3.0f;
            vec3 from = centre;
            if (c.kind == PrimitiveKind::Torus) {  // outward from the tube's core circle
                const vec2 flat{mid.x, mid.z};
                // The torus has a core circle of radius 0.4 and a tube of radius 0.15, which gives
                // the extents 1.1 and 0.3. On the inner side the outward normal points at the
                // axis: at x = 0.25 it is -x, and only measured from x = 0.4 does that count as
                // outward. A point on the axis has no direction, so a fixed one is used.
                const vec2 ring = glm::length(flat) > 1e-6f ? glm::normalize(flat) * 0.4f : vec2(0.4f, 0);
                from = {ring.x, 0, ring.y};
            }
            // Counted instead of reported one by one, so a mesh that is inside out gives one
            // failure and not hundreds.
            if (glm::dot(n, mid - from) <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    // The quad faces a camera that looks along +Z.
    const MeshData quad = BuildPrimitive(PrimitiveKind::Quad);
    ASSERT_EQ(quad.triangleCount(), 2u);
    EXPECT_LT(quad.vertices[0].normal.z, -0.99f);
}

TEST(Primitives, RenderDataShapesAreAsBigAsTheySayAndFaceOutward) {
    // Sets the same fields for each kind of shape, whether or not that kind uses them.
    auto shape = [](MeshKind kind, float radius, float height, vec3 size = vec3(1.0f)) {
        MeshShape m;
        m.kind = kind;
        m.radius = radius;
        m.height = height;
        m.size = size;
        return m;
    };
    const MeshShape cases[] = {
        shape(MeshKind::Box, 0.5f, 1.0f, {2, 0.5f, 3}),
        shape(MeshKind::RoundedBox, 0.2f, 1.0f, {1, 2, 1}),
        shape(MeshKind::Sphere, 0.8f, 1.0f),
        shape(MeshKind::Capsule, 0.4f, 2.0f),
        shape(MeshKind::Capsule, 0.5f, 0.4f),  // shorter than its caps: a sphere
        shape(MeshKind::Cylinder, 0.3f, 1.5f),
        shape(MeshKind::Cone, 0.6f, 1.2f),
        shape(MeshKind::Torus, 1.0f, 1.0f),
        shape(MeshKind::Plane, 0.5f, 1.0f, {4, 0, 2}),
        shape(MeshKind::GroundPatch, 5.0f, 1.0f),
    };
    for (const MeshShape& m : cases) {
        SCOPED_TRACE(MeshKindName(m.kind));
        const MeshData data = BuildMeshShape(m);
        ASSERT_GT(data.triangleCount(), 1u);
        // The extents the shape claims without building a mesh are compared with those of the
        // built mesh, so the two calculations cannot drift apart.
        const vec3 half = m.LocalHalfExtents();
        const vec3 built = (data.boundsMax - data.boundsMin) * 0.5f;
        const float tolerance = m.kind == MeshKind::GroundPatch ? 0.13f : 0.02f;  // gentle bumps
        // An upper bound across the ground holds for each kind: geometry must not stick out of the
        // claimed extents. The closer check below leaves out the ground patch.
        EXPECT_LE(built.x, half.x + tolerance);
        EXPECT_LE(built.z, half.z + tolerance);
        EXPECT_NEAR(built.y, half.y, tolerance);
        if (m.kind != MeshKind::GroundPatch) {
            // The tolerance grows with the shape, since flat facets fall short of a curve in
            // proportion to its size: up to a half extent of 1 it is 0.02, at 2 it is 0.04.
            EXPECT_NEAR(built.x, half.x, 0.02f * std::max(1.0f, half.x));
            EXPECT_NEAR(built.z, half.z, 0.02f * std::max(1.0f, half.z));
        }
        for (size_t i = 0; i < data.vertices.size(); i += 3) {
            const vec3 a = data.vertices[i].position, b = data.vertices[i + 1].position,
                       c = data.vertices[i + 2].position;
            // The winding must agree with the stored normal; a fatal check stops at the first bad
            // triangle instead of repeating itself for the rest.
            ASSERT_GT(glm::dot(glm::cross(b - a, c - a), data.vertices[i].normal), 0.0f);
        }
        // Flat things face up; nothing of them faces down.
        if (m.kind == MeshKind::Plane || m.kind == MeshKind::GroundPatch) {
            // A vertical part above 0.5 on a unit normal means less than 60 degrees away from
            // straight up.
            for (const auto& v : data.vertices) ASSERT_GT(v.normal.y, 0.5f);
        }
    }
    // A shape of kind None is valid input and builds an empty mesh.
    EXPECT_TRUE(BuildMeshShape(shape(MeshKind::None, 1, 1)).vertices.empty());
}

TEST(Primitives, GroundPatchIsGentleSeededAndMeetsItsNeighbours) {
    GroundPatchSettings s;
    s.size = 20.0f;
    s.cells = 12;
    s.amplitude = 0.5f;
    s.seed = 3;
    const MeshData a = BuildGroundPatch(s);
    // Two triangles per cell: 12 * 12 * 2 = 288.
    EXPECT_EQ(a.triangleCount(), size_t(12 * 12 * 2));
    bool hilly = false;
    for (const auto& v : a.vertices) {
        EXPECT_GT(v.normal.y, 0.5f);  // gentle: nothing steep, nothing upside down
        EXPECT_LE(std::abs(v.position.y), s.amplitude + 1e-4f);
        // The patch is 20 wide, so its border lies at 10 from the middle. The border has to stay
        // at height zero, or patches with different seeds laid side by side would show gaps.
        if (std::abs(v.position.x) > 9.99f || std::abs(v.position.z) > 9.99f) {
            EXPECT_NEAR(v.position.y, 0.0f, 1e-5f);
        }
        hilly |= std::abs(v.position.y) > 0.05f;
    }
    // Without this a completely flat patch would pass the height checks above.
    EXPECT_TRUE(hilly);
    // The same seed repeats the same arithmetic, so the heights are compared exactly.
    EXPECT_EQ(BuildGroundPatch(s).vertices[40].position.y, a.vertices[40].position.y);
    s.seed = 4;
    EXPECT_NE(BuildGroundPatch(s).vertices[40].position.y, a.vertices[40].position.y);
}

// Fills are measured in a unit square whose y grows upwards. Area shows how much is covered, and
// the centroid shows on which side.
TEST(ImageFill, CoversTheRightShareOnTheRightSide) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        bool clockwise;
        // For the radial fills area matches amount because the cases stop at multiples of 45
        // degrees, where the square divides into equal parts. An angle in between would cover a
        // different share.
        float area;
        vec2 centroid;  // (-1 where it does not matter)
    };
    // Radial90 with half the amount turns 45 degrees about the bottom left corner, starting at the
    // left edge. That covers the triangle (0,0), (0,1), (1,1), whose centroid is (1/3, 2/3).
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.3f, true, 0.3f, {0.15f, 0.5f}},
        {FillMethod::Horizontal, 1, 0.3f, true, 0.3f, {0.85f, 0.5f}},
        {FillMethod::Vertical, 0, 0.5f, true, 0.5f, {0.5f, 0.25f}},
        {FillMethod::Vertical, 1, 0.5f, true, 0.5f, {0.5f, 0.75f}},
        {FillMethod::Radial360, 0, 0.25f, true, 0.25f, {0.25f, 0.25f}},   // from the bottom, towards the left
        {FillMethod::Radial360, 0, 0.25f, false, 0.25f, {0.75f, 0.25f}},  // the other way
        {FillMethod::Radial360, 2, 0.125f, true, 0.125f, {-1, -1}},       // exact at 45 degrees
        {FillMethod::Radial360, 1, 1.0f, true, 1.0f, {0.5f, 0.5f}},
        {FillMethod::Radial180, 0, 0.5f, true, 0.5f, {0.25f, 0.5f}},
        {FillMethod::Radial90, 0, 0.5f, true, 0.5f, {1.0f / 3, 2.0f / 3}},  // from the left edge
        {FillMethod::Radial90, 2, 1.0f, false, 1.0f, {0.5f, 0.5f}},
        {FillMethod::Radial360, 0, 0.0f, true, 0.0f, {-1, -1}},
        {FillMethod::Horizontal, 0, 1.7f, true, 1.0f, {0.5f, 0.5f}},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.method) << " origin " << c.origin << " amount " << c.amount
                                        << (c.clockwise ? " cw" : " ccw"));
        const auto tris = FillPolygon(c.method, c.origin, c.amount, c.clockwise);
        EXPECT_NEAR(Area(tris), c.area, 1e-4f);
        // No corner may leave the square, not even when the requested amount is above 1.
        for (const vec2& p : tris) {
            EXPECT_GE(p.x, -1e-5f);
            EXPECT_LE(p.x, 1 + 1e-5f);
            EXPECT_GE(p.y, -1e-5f);
            EXPECT_LE(p.y, 1 + 1e-5f);
        }
        if (c.centroid.x >= 0) {
            const vec2 g = Centroid(tris);
            EXPECT_NEAR(g.x, c.centroid.x, 0.02f);
            EXPECT_NEAR(g.y, c.centroid.y, 0.02f);
        }
    }
}

TEST(Text, Utf8DecodesAccentsAndSurvivesBadBytes) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    // Each bad byte becomes one U+FFFD and decoding goes on with the next byte, which is why the
    // '(' after a lone \xc3 survives. The literal with \xff is split in two because the compiler
    // would read a following b as another hex digit.
    const Case cases[] = {
        {"Équipe", U"Équipe"},
        {"Œufs à l'été", U"Œufs à l'été"},
        {"€ ✓", U"€ ✓"},
        {"a\xff"
         "b",
         U"a\ufffdb"},                            // a byte that starts nothing
        {"\xc3", U"\ufffd"},                      // cut short at the end
        {"\xc3(", U"\ufffd("},                    // a continuation that is not one
        {"\xc0\xaf", U"\ufffd\ufffd"},            // overlong '/'
        {"\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},  // a surrogate
        {"\xf0\x9f\x90\xbe", U"\U0001F43E"},
    };
    for (const Case& c : cases) {
        const auto got = DecodeUtf8(c.text);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.expected) << c.text;
    }
}

TEST(Url, OnlyWebAddressesAreOpened) {
    // The scheme is matched without regard to case.
    for (const char* good : {"https://example.com", "http://example.com/a?b=c#d", "HTTPS://Example.com/x"})
        EXPECT_TRUE(IsOpenableUrl(good)) << good;
    // Refused are other schemes or none, a missing host, spaces and line breaks, and text in front
    // of the scheme.
    for (const char* bad :
         {"", "example.com", "file:///etc/passwd", "javascript:alert(1)", "https://", "https:///path",
          "https://exa mple.com", "https://example.com/\n", "ftp://example.com", "-https://x", "https://@"})
        EXPECT_FALSE(IsOpenableUrl(bad)) << bad;
    // Length is limited as well, even when the form of the address is fine.
    EXPECT_FALSE(IsOpenableUrl("https://x.com/" + std::string(5000, 'a')));
}

TEST(Url, TheAddressReachesTheLauncherAsOneArgument) {
    const TempFolder folder("url");
    const std::filesystem::path& dir = folder.path();
    const auto launcher = dir / "launcher";
    const auto record = dir / "argv";
    {
        std::ofstream s(launcher);
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << ".tmp'\nmv '" << record.string()
          << ".tmp' '" << record.string() << "'\n";
    }
    // A freshly written file is not executable, and the launcher has to be started as a program.
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    // A shell given this address would run `touch pwned` in its working directory, which the
    // launcher inherits from the game: so the test works from the scratch folder and looks there.
    const std::string injection = "https://example.com/a;touch${IFS}pwned;?q=$(id)&r=`id`";
    const std::string quotes = "https://example.com/b'\"\\";  // plain text, whatever a shell makes of it
    const auto previousDir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const auto pwned = dir / "pwned";
    // The check can see a shell: one that is handed the address does leave the file.
    ASSERT_NE(std::system(("{ true " + injection + " ; } 2>/dev/null").c_str()), -1);
    // Waits up to a second, 200 times 5 ms, for the file to appear.
    for (int i = 0; i < 200 && !std::filesystem::exists(pwned); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(pwned)) << "the shell control did not run";
    // The control's own file must go, or the check in the loop below would find it.
    std::filesystem::remove(pwned);

    for (const std::string& url : {injection, quotes}) {
        SCOPED_TRACE(url);
        // Without this the second round would read the record of the first one straight away.
        std::filesystem::remove(record);
        ASSERT_TRUE(OpenURL(url, launcher.string()));
        // OpenURL may return before the launcher has finished, so the record is awaited for up to
        // five seconds.
        for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::stringstream got;
        got << in.rdbuf();
        // The leading 1 is the argument count: the address was neither split nor expanded, and no
        // extra argument came with it.
        EXPECT_EQ(got.str(), "1\n" + url + "\n");
        EXPECT_FALSE(std::filesystem::exists(pwned));
    }
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow and before the scratch folder goes away.
    std::filesystem::current_path(previousDir);

    LogCapture log;
    EXPECT_FALSE(OpenURL("file:///etc/passwd", launcher.string()));
    EXPECT_FALSE(OpenURL("https://example.com", (dir / "missing").string()));
    // One line for the refused scheme and one for the launcher that does not exist; both failures
    // are logged as well as returned.
    EXPECT_EQ(log.Count("Platform : "), 2);
}

TEST(PlayCommandLine, AcceptsTheContractAndNamesWhatIsWrong) {
    menagerie::PlayOptions o;
    std::string error;
    ASSERT_TRUE(menagerie::ParsePlayOptions(
        {"--scene", "Game", "--store", "/tmp/s.db", "--seed", "42", "--script", "-", "--frames", "600", "--screenshot",
         "out.png", "--benchmark", "--safe-area", "0,44.5,0,34", "--offline"},
        o, error))
        << error;
    EXPECT_EQ(o.scene, "Game");
    EXPECT_EQ(o.store, "/tmp/s.db");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_TRUE(o.benchmark);
    // The four numbers keep the order in which they were given, and fractions are allowed.
    EXPECT_EQ(o.safeArea[1], 44.5f);
    EXPECT_EQ(o.safeArea[3], 34.0f);
    EXPECT_TRUE(o.offline);
    EXPECT_FALSE(menagerie::PlayOptions{}.offline) << "online unless told";

    // A command line that must be refused, with a piece of text that the error has to contain.
    struct Bad {
        std::vector<std::string> args;
        const char* mentions;
    };
    // The safe area needs exactly four finite numbers of a sensible size and none below zero, so
    // too few, too many, an empty one, nan and 1e9 end in the same message.
    const Bad bad[] = {{{"--frames", "0"}, "--frames"},
                       {{"--frames", "ten"}, "--frames"},
                       {{"--seed", "-1"}, "--seed"},
                       {{"--scene"}, "--scene needs a value"},
                       {{"--safe-area", "0,44,0"}, "--safe-area needs four numbers"},
                       {{"--safe-area", "0,44,0,34,1"}, "--safe-area needs four numbers"},
                       {{"--safe-area", "0,-44,0,34"}, "--safe-area needs four numbers"},
                       {{"--safe-area", "0,,0,34"}, "--safe-area needs four numbers"},
                       {{"--safe-area", "0,nan,0,34"}, "--safe-area needs four numbers"},
                       {{"--safe-area", "0,1e9,0,34"}, "--safe-area needs four numbers"},
                       {{"--store", "a.db", "--store", "b.db"}, "--store is given twice"},
                       {{"--fullscreen"}, "unknown option \"--fullscreen\""}};
    for (const Bad& b : bad) {
        menagerie::PlayOptions ignored;
        EXPECT_FALSE(menagerie::ParsePlayOptions(b.args, ignored, error));
        EXPECT_NE(error.find(b.mentions), std::string::npos) << error;
    }
}

TEST(FrameFigures, MeanAndNearestRankPercentile) {
    double mean = 0, p99 = 0;
    std::vector<double> ms(100, 10.0);
    ms[3] = 50.0;  // one slow frame in a hundred is the 99th percentile's neighbour, not it
    FrameTimeFigures(ms, mean, p99);
    // 99 frames of 10 ms and one of 50 ms: (990 + 50) / 100 = 10.4.
    EXPECT_NEAR(mean, 10.4, 1e-9);
    // The nearest rank is 0.99 * 100 = 99, and the 99th of the sorted times is still 10; the 50 is
    // the 100th.
    EXPECT_EQ(p99, 10.0);
    ms[4] = 60.0;
    FrameTimeFigures(ms, mean, p99);
    // Sorted, there are now 98 tens, then 50, then 60, so the 99th value is 50.
    EXPECT_EQ(p99, 50.0);
    // No frames must give zeros, not a division by zero, and must overwrite the figures left from
    // the call before.
    FrameTimeFigures({}, mean, p99);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(p99, 0.0);
}
