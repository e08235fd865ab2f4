/*
 * Drives the binary's GridTest scene with scripted JSON commands and judges the grid by the JSON
 * it prints. Each RunGridTest call is a separate process, so one run's result reaches the next
 * through the save file at the given path. The test first asks for the screen points of cells,
 * then replays drags between those points in a later run. Last it compares the printed grid with
 * the stored document and with what a fresh process loads.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "process.h"

using Json = nlohmann::json;

namespace {
// Runs the grid test scene with `commands` and returns every JSON line it printed.
std::vector<Json> RunGridTest(const std::string& save, const std::vector<std::string>& commands) {
    std::string script;
    for (const auto& c : commands) script += c + "\n";
    ProcessResult r = RunGame({"sim", "--scene", "GridTest", "--store", save, "--quiet", "--script", "-"}, script);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Json> out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(Json::parse(line));
    return out;
}

const Json& Cell(const Json& query, int x, int y) {
    for (const Json& c : query["grids"]["GridTest"]["cells"])
        if (c["x"] == x && c["y"] == y) return c;
    // Static because the function returns a reference. contains() is false on this null value, so
    // a cell that is not listed reads like an empty one; the test checks the cell count before it
    // relies on that.
    static const Json none;
    return none;
}

std::string Drag(const Json& from, const Json& to) {
    return Json{{"cmd", "drag"}, {"from", {from["x"], from["y"]}}, {"to", {to["x"], to["y"]}}, {"seconds", 0.4}}.dump();
}
}  // namespace

TEST(GridTestScene, DragsMergeMoveAndSnapBackAndTheSaveFollows) {
    TempFolder dir;
    const std::string save = dir.File("save.db");
    auto first = RunGridTest(
        save,
        {R"({"cmd":"frames","n":2})", R"({"cmd":"query"})", R"({"cmd":"locate","grid":"GridTest","cell":[0,0]})",
         R"({"cmd":"locate","grid":"GridTest","cell":[1,0]})", R"({"cmd":"locate","grid":"GridTest","cell":[3,2]})"});
    // Five commands give four lines, because "frames" prints nothing.
    ASSERT_EQ(first.size(), 4u);
    const Json& q0 = first[0];
    ASSERT_EQ(q0["grids"]["GridTest"]["size"], Json::array({4, 3}));
    ASSERT_EQ(q0["grids"]["GridTest"]["cells"].size(), 12u);
    // The first-run fill puts two equal objects side by side and leaves the last cell empty.
    const Json a = Cell(q0, 0, 0), b = Cell(q0, 1, 0);
    ASSERT_EQ(a["family"], b["family"]);
    ASSERT_EQ(a["tier"], b["tier"]);
    ASSERT_FALSE(Cell(q0, 3, 2).contains("family"));
    const Json p00 = first[1], p10 = first[2], p32 = first[3];
    for (const Json& p : {p00, p10, p32}) EXPECT_TRUE(p["onScreen"].get<bool>());

    // Merge (0,0) into (1,0), move (2,0) into the empty (3,2), and drop (0,1) off the grid.
    const Json p20 = RunGridTest(dir.File("probe.db"), {R"({"cmd":"locate","grid":"GridTest","cell":[2,0]})"})[0];
    // Probing uses its own save, so the save under test keeps the state the first run left. The
    // points carry over between processes because both saves start from the same fill.
    const Json p01 = RunGridTest(dir.File("probe.db"), {R"({"cmd":"locate","grid":"GridTest","cell":[0,1]})"})[0];
    const Json outside{{"x", 270}, {"y", 60}};
    auto after = RunGridTest(
        save, {Drag(p00, p10), Drag(p20, p32), Drag(p01, outside), R"({"cmd":"frames","n":30})", R"({"cmd":"query"})"});
    ASSERT_EQ(after.size(), 1u);
    const Json& q1 = after[0];
    EXPECT_FALSE(Cell(q1, 0, 0).contains("family"));
    EXPECT_EQ(Cell(q1, 1, 0)["family"], a["family"]);
    // A merge of two tier-t objects leaves one of tier t + 1 in the target cell, so two of tier 0
    // would give tier 1.
    EXPECT_EQ(Cell(q1, 1, 0)["tier"], a["tier"].get<int>() + 1);
    EXPECT_FALSE(Cell(q1, 2, 0).contains("family"));
    EXPECT_EQ(Cell(q1, 3, 2)["family"], Cell(q0, 2, 0)["family"]);
    EXPECT_EQ(Cell(q1, 0, 1), Cell(q0, 0, 1));  // snapped back
    EXPECT_TRUE(q1["held"].is_null());

    // The stored document says the same, and a new run loads it rather than refilling.
    ProcessResult doc = RunGame({"store", "--store", save, "get", "GridTest1"});
    ASSERT_EQ(doc.status, 0);
    const Json stored = Json::parse(doc.out);
    // listArrays is indexed by y and listCells by x, so row0[1] is the cell (1,0) that took the
    // merge.
    const Json& row0 = stored["matrixSave"]["listArrays"][0]["listCells"];
    EXPECT_TRUE(row0[0]["isEmpty"].get<bool>());
    EXPECT_EQ(row0[1]["objectSave"]["tier"], a["tier"].get<int>() + 1);
    // A refill would put an object back into (0,0), so equal grids show that the save was loaded.
    auto again = RunGridTest(save, {R"({"cmd":"frames","n":2})", R"({"cmd":"query"})"});
    EXPECT_EQ(again[0]["grids"], q1["grids"]);
}
