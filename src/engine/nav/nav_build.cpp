// Turns walkable geometry into compressed tile-cache layers, tile by tile.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <fmt/format.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include "nav/nav_internal.h"

namespace eng {

// --- Geometry helpers ------------------------------------------------------------------------

namespace {
// Turns a point about the Y axis and leaves y alone, so outlines and boxes stay level. At 90
// degrees, (1, 0, 0) becomes (0, 0, -1). Callers rotate an offset first and add the centre
// afterwards; rotating a world position would swing it around the world origin instead.
vec3 RotateYaw(const vec3& v, float yawDegrees) {
    const float r = glm::radians(yawDegrees);
    const float c = std::cos(r), s = std::sin(r);
    // Same sense as a rotation about +Y in the engine: +Z turns toward +X.
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The y part of the triangle's normal, not normalised: positive when the front faces up, negative
// when it faces down, zero when the triangle is vertical or has no area. For (0,0,0), (0,0,1),
// (1,0,0) it gives +1.
float FaceUp(const vec3& a, const vec3& b, const vec3& c) { return glm::cross(b - a, c - a).y; }
}  // namespace

// The corners run around the rectangle in order, so the rotated outline never crosses itself. The
// outline points all sit at center.y; the vertical reach is held only in minY and maxY. A
// halfExtents.y of zero makes the two equal, which ValidateInput rejects.
NavBlockedArea NavBlockedArea::Box(const vec3& center, const vec3& halfExtents, float yawDegrees) {
    NavBlockedArea area;
    const vec3 corners[4] = {{-halfExtents.x, 0, -halfExtents.z},
                             {halfExtents.x, 0, -halfExtents.z},
                             {halfExtents.x, 0, halfExtents.z},
                             {-halfExtents.x, 0, halfExtents.z}};
    for (const vec3& c : corners) area.outline.push_back(center + RotateYaw(c, yawDegrees));
    area.minY = center.y - halfExtents.y;
    area.maxY = center.y + halfExtents.y;
    return area;
}

void NavMeshGeometry::AddTriangles(std::span<const vec3> newVertices, std::span<const uint32_t> indices) {
    // Must be read before the insert: the incoming indices count from zero within newVertices.
    // With 4 vertices already stored, a new index 0 becomes 4. Winding is kept as given, unlike in
    // AddQuad, so the caller decides which side is up.
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), newVertices.begin(), newVertices.end());
    triangles.reserve(triangles.size() + indices.size());
    for (uint32_t i : indices) triangles.push_back(base + i);
}

// Splits the quad along the a-c diagonal. The corners must go around the quad, but either
// direction will do, since each triangle is turned to face up by itself. A vertical quad has no
// upward side and keeps the order given.
void NavMeshGeometry::AddQuad(const vec3& a, const vec3& b, const vec3& c, const vec3& d) {
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    auto add = [&](uint32_t i, uint32_t j, uint32_t k) {
        // The slope test in BuildTile accepts only normals that point upward, so a downward
        // triangle would never count as floor. j and k are copies, so the swap affects this
        // triangle alone.
        if (FaceUp(vertices[base + i], vertices[base + j], vertices[base + k]) < 0) std::swap(j, k);
        triangles.insert(triangles.end(), {base + i, base + j, base + k});
    };
    add(0, 1, 2);
    add(0, 2, 3);
}

void NavMeshGeometry::AddBox(const vec3& center, const vec3& halfExtents, float yawDegrees) {
    const auto base = static_cast<uint32_t>(vertices.size());
    // The three low bits of i choose the sign on x, y and z. Corner 5 (binary 101) is +x, -y, +z.
    // The face table relies on this numbering: neighbours around a face differ in exactly one bit,
    // as in 0, 1, 3, 2.
    for (int i = 0; i < 8; ++i) {
        const vec3 local{(i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                         (i & 4) ? halfExtents.z : -halfExtents.z};
        vertices.push_back(center + RotateYaw(local, yawDegrees));
    }
    // Each face as four corners around it; triangles are turned so their normal leaves the box.
    static constexpr uint32_t kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                              {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
        for (const auto& t : {std::array<uint32_t, 3>{f[0], f[1], f[2]}, std::array<uint32_t, 3>{f[0], f[2], f[3]}}) {
            uint32_t i = base + t[0], j = base + t[1], k = base + t[2];
            const vec3 normal = glm::cross(vertices[j] - vertices[i], vertices[k] - vertices[i]);
            // The box is convex, so the direction from its centre to a triangle's centroid always
            // lies on the outer side of that face. A negative dot product means that the normal
            // points inward and the winding must be reversed. Only the top then faces up, while
            // the other sides still become solid voxels.
            const vec3 outward = (vertices[i] + vertices[j] + vertices[k]) / 3.0f - center;
            if (glm::dot(normal, outward) < 0) std::swap(j, k);
            triangles.insert(triangles.end(), {i, j, k});
        }
    }
}

namespace navdetail {

// --- Detour hooks ----------------------------------------------------------------------------

dtStatus PassThroughCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                         const int maxCompressedSize, int* compressedSize) {
    // The copy needs exactly bufferSize bytes, so the size is checked before anything is written.
    // On failure neither the output buffer nor compressedSize is touched.
    if (bufferSize < 0 || bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                           unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
    if (compressedSize < 0 || compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

// Gives kWalkFlag to polygons that carry the tile cache's walkable area and zero to the others.
// Detour's default query filter needs at least one matching flag, so a polygon with zero flags is
// left out of its paths. The area values themselves stay as they were.
void WalkableMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i)
        polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? kWalkFlag : 0;
}

// --- Input checks ----------------------------------------------------------------------------

namespace {
bool Finite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Both bounds are inclusive, and NaN and infinity are refused.
bool InRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
}  // namespace

// Returns a message for the first problem found, or an empty string when the input can be built.
// The later steps index and divide without checks of their own, so they depend on this having
// passed.
std::string ValidateInput(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
    if (!InRange(s.cellSize, 0.01f, 10.0f)) return fmt::format("cellSize {} is outside 0.01 .. 10", s.cellSize);
    if (!InRange(s.cellHeight, 0.01f, 10.0f)) return fmt::format("cellHeight {} is outside 0.01 .. 10", s.cellHeight);
    // cellHeight has to be checked first, because the lower bound is derived from it. A cellHeight
    // of 0.2 needs an agentHeight of at least about 0.6, which keeps walkableHeight in BaseConfig
    // at three voxels or more.
    if (!InRange(s.agentHeight, 3.0f * s.cellHeight, 1e4f))
        return fmt::format("agentHeight {} is below three cell heights ({})", s.agentHeight, 3.0f * s.cellHeight);
    if (!InRange(s.agentRadius, 0.0f, 1e3f)) return fmt::format("agentRadius {} is negative", s.agentRadius);
    if (!InRange(s.agentMaxClimb, 0.0f, 1e3f)) return fmt::format("agentMaxClimb {} is negative", s.agentMaxClimb);
    if (!InRange(s.agentMaxSlope, 0.0f, 89.0f))
        return fmt::format("agentMaxSlope {} is outside 0 .. 89", s.agentMaxSlope);
    if (!InRange(s.edgeMaxError, 0.1f, 10.0f))
        return fmt::format("edgeMaxError {} is outside 0.1 .. 10", s.edgeMaxError);
    // The upper limit also keeps layer widths and heights within the unsigned char fields of the
    // tile cache header that BuildTile fills in.
    if (s.tileSize < 16 || s.tileSize > 240) return fmt::format("tileSize {} is outside 16 .. 240", s.tileSize);
    if (s.maxObstacles < 1 || s.maxObstacles > 4096)
        return fmt::format("maxObstacles {} is outside 1 .. 4096", s.maxObstacles);

    if (g.triangles.empty()) return "the geometry has no triangles";
    if (g.triangles.size() % 3 != 0)
        return fmt::format("the triangle list holds {} indices, not a multiple of 3", g.triangles.size());
    // Recast takes counts and indices as int. The vertex limit is divided by three because
    // BuildLayers flattens each vertex into three floats.
    if (g.vertices.size() > static_cast<size_t>(INT32_MAX / 3) || g.triangles.size() > static_cast<size_t>(INT32_MAX))
        return "the geometry is too large";
    for (size_t i = 0; i < g.vertices.size(); ++i)
        if (!Finite(g.vertices[i])) return fmt::format("vertex {} is not a finite point", i);
    for (size_t i = 0; i < g.triangles.size(); ++i)
        if (g.triangles[i] >= g.vertices.size())
            return fmt::format("triangle {} uses vertex {} of {}", i / 3, g.triangles[i], g.vertices.size());
    for (size_t i = 0; i < g.blockedAreas.size(); ++i) {
        const NavBlockedArea& a = g.blockedAreas[i];
        if (a.outline.size() < 3) return fmt::format("blocked area {} has fewer than 3 outline points", i);
        // The finite checks are needed beside the comparison: a NaN makes maxY <= minY false and
        // would otherwise slip through.
        if (!std::isfinite(a.minY) || !std::isfinite(a.maxY) || a.maxY <= a.minY)
            return fmt::format("blocked area {} has no height (minY {}, maxY {})", i, a.minY, a.maxY);
        for (const vec3& p : a.outline)
            if (!Finite(p)) return fmt::format("blocked area {} has a point that is not finite", i);
    }
    return {};
}

// Lays the tile grid over the geometry. It reads the first triangle without a check, so the
// geometry must already have passed ValidateInput. Bounds come from vertices that triangles use,
// so a stray vertex doesn't enlarge the grid.
TileGrid ComputeTileGrid(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
    TileGrid grid;
    vec3 lo = g.vertices[g.triangles[0]], hi = lo;
    for (uint32_t i : g.triangles) {
        lo = glm::min(lo, g.vertices[i]);
        hi = glm::max(hi, g.vertices[i]);
    }
    grid.cellSize = s.cellSize;
    grid.cellHeight = s.cellHeight;
    grid.tileSize = s.tileSize;
    // The cell and tile sizes are filled in above before the grid is asked for its tile size.
    const float tcs = grid.TileWorldSize();
    for (int k : {0, 2}) {
        // X and z snap to whole multiples of the tile size, so tile edges keep their world
        // positions when the geometry grows. With tiles of 10 and x from -3 to 25, bmin is -10,
        // ceil(35 / 10) gives 4 tiles and bmax is 30.
        grid.bmin[k] = std::floor(lo[k] / tcs) * tcs;
        // Geometry with no extent on this axis that lies exactly on a tile edge would give zero
        // tiles, so one is the minimum.
        const int tiles = std::max(1, static_cast<int>(std::ceil((hi[k] - grid.bmin[k]) / tcs)));
        grid.bmax[k] = grid.bmin[k] + static_cast<float>(tiles) * tcs;
        (k == 0 ? grid.tilesX : grid.tilesZ) = tiles;
    }
    grid.bmin[1] = lo.y;
    grid.bmax[1] = hi.y;
    return grid;
}

// --- Rasterising ------------------------------------------------------------------------------

namespace {

// Owns one Recast object and releases it with the matching rcFree function, so every early return
// in BuildTile cleans up. Copying is disabled because two owners would free the same object twice.
// The pointer may be null when allocation fails, so test it before use.
template <typename T, void (*Free)(T*)>
struct RecastPtr {
    T* p;
    explicit RecastPtr(T* ptr) : p(ptr) {}
    ~RecastPtr() {
        if (p) Free(p);
    }
    RecastPtr(const RecastPtr&) = delete;
    RecastPtr& operator=(const RecastPtr&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    explicit operator bool() const { return p != nullptr; }
};

// One tile's work order and its result. A single worker writes to it, and BuildLayers reads it
// after the workers have finished. An empty error means that the tile succeeded or was never
// started.
struct TileJob {
    const TileInput* input = nullptr;
    LayerList layers;
    std::string error;
};

// The part of the config every tile shares.
rcConfig BaseConfig(const NavMeshBuildSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes against the agent each time: height and radius up, climb down. With cellHeight
    // 0.2 and cellSize 0.3, a height of 1.9 becomes 10 voxels, a climb of 0.5 becomes 2 and a
    // radius of 0.4 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;  // enough voxels for erosion to see past the tile edge
    // The border lies on both sides of the tile. A radius of 2 voxels gives a border of 5, so a
    // tile of 48 is rasterised as 58 by 58.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    return cfg;
}

// Takes one tile from triangles to tile-cache layers: rasterise, filter, compact, cut out blocked
// areas, erode, split into layers, pack. It writes only to its job, while the geometry and
// flattened arrays are shared by all workers and must stay unchanged. Each false return sets
// job.error first, which BuildLayers relies on to report a failure.
bool BuildTile(const NavMeshGeometry& g, const NavMeshBuildSettings& s, const TileGrid& grid,
               const std::vector<float>& verts, const std::vector<int>& allTris, TileJob& job, rcContext& ctx,
               PassThroughCompressor& comp) {
    const TileInput& in = *job.input;
    // A tile that nothing reaches is a success with no layers. It also has no height range to
    // compute below.
    if (in.triangles.empty()) return true;
    rcConfig cfg = BaseConfig(s);
    const float tcs = grid.TileWorldSize();
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The height range is the tile's own, its foot on a whole voxel, so that a tile depends only
    // on what reaches it and voxels of neighbouring tiles line up.
    float lowY = std::numeric_limits<float>::max(), highY = -lowY;
    for (int t : in.triangles)
        for (int k = 0; k < 3; ++k) {
            const float y = g.vertices[g.triangles[static_cast<size_t>(t) * 3 + k]].y;
            lowY = std::min(lowY, y);
            highY = std::max(highY, y);
        }
    // The box covers the tile plus a border on each side, matching cfg.width and cfg.height in
    // voxels.
    cfg.bmin[0] = grid.bmin[0] + static_cast<float>(in.tx) * tcs - border;
    // Rounds down to a voxel multiple, below zero too: a lowest point of -0.5 with cells of 0.2
    // gives -0.6.
    cfg.bmin[1] = std::floor(lowY / cfg.ch) * cfg.ch;
    cfg.bmin[2] = grid.bmin[2] + static_cast<float>(in.tz) * tcs - border;
    cfg.bmax[0] = grid.bmin[0] + static_cast<float>(in.tx + 1) * tcs + border;
    // The extra voxel gives a perfectly flat tile a box with some height.
    cfg.bmax[1] = highY + cfg.ch;
    cfg.bmax[2] = grid.bmin[2] + static_cast<float>(in.tz + 1) * tcs + border;

    RecastPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        job.error = "out of memory for a heightfield";
        return false;
    }
    // Only the index list is cut down to this tile. The vertex array is passed whole, so the
    // indices need no renumbering.
    std::vector<int> tris;
    tris.reserve(in.triangles.size() * 3);
    for (int t : in.triangles)
        for (int k = 0; k < 3; ++k) tris.push_back(allTris[static_cast<size_t>(t) * 3 + k]);
    const int ntris = static_cast<int>(in.triangles.size());
    const int nverts = static_cast<int>(verts.size() / 3);
    // Starts every triangle as unwalkable; the next call changes only those within the slope
    // limit. Steep triangles are still rasterised, so they stand as walls.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        job.error = "rasterising failed";
        return false;
    }
    // The order matters: this filter can make a low obstacle walkable when it is within climbing
    // height of the floor beside it. The ledge and headroom filters must come afterwards to
    // withdraw spans with a drop beside them or too little space above.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        job.error = "out of memory for a compact heightfield";
        return false;
    }
    // Blocked areas go in before erosion so agents keep their radius from them as from walls.
    for (int index : in.blockedAreas) {
        const NavBlockedArea& a = g.blockedAreas[static_cast<size_t>(index)];
        std::vector<float> outline;
        for (const vec3& p : a.outline) outline.insert(outline.end(), {p.x, p.y, p.z});
        // Recast uses only x and z of the outline here; the vertical limits are minY and maxY.
        // Cells inside become unwalkable.
        rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(a.outline.size()), a.minY, a.maxY, RC_NULL_AREA,
                             *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        job.error = "eroding the walkable area failed";
        return false;
    }
    RecastPtr<rcHeightfieldLayerSet, rcFreeHeightfieldLayerSet> lset(rcAllocHeightfieldLayerSet());
    // The border has served its purpose and is dropped here, so layers cover the tile's own cells.
    // Floors above one another, such as a bridge over a road, come out as separate layers.
    if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset)) {
        job.error = "building the height layers failed";
        return false;
    }
    for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = in.tx;
        // The tile cache names its second grid axis y, which is z in the world. The same goes for
        // miny and maxy below, which are cell rows rather than heights; those are in hmin and
        // hmax.
        header.ty = in.tz;
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
        std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int size = 0;
        // Area values go through unchanged. Recast and the tile cache use the same number for
        // walkable, so the test in WalkableMeshProcess still holds for them.
        if (dtStatusFailed(
                dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data, &size))) {
            job.error = "compressing a tile layer failed";
            return false;
        }
        LayerBlob blob;
        // Detour allocated this buffer and the blob now owns it. It is separate from the layer
        // set, which is freed when the function returns.
        blob.data.reset(data);
        blob.size = size;
        job.layers.push_back(std::move(blob));
    }
    return true;
}

}  // namespace

// Lists for each tile the triangles and blocked areas that can affect it, and gives the tile a key
// over those inputs. Tiles are stored row by row at z * tilesX + x, the same index BuildLayers
// uses for its output.
std::vector<TileInput> SplitIntoTiles(const NavMeshGeometry& g, const NavMeshBuildSettings& s, const TileGrid& grid) {
    std::vector<TileInput> tiles(static_cast<size_t>(grid.TileCount()));
    for (int z = 0; z < grid.tilesZ; ++z)
        for (int x = 0; x < grid.tilesX; ++x) {
            TileInput& t = tiles[static_cast<size_t>(z) * grid.tilesX + x];
            t.tx = x;
            t.tz = z;
        }
    const float tcs = grid.TileWorldSize();
    // Must be the border BuildTile uses. A smaller one would leave out geometry that erosion near
    // the tile edge has to see.
    const float border = static_cast<float>(BaseConfig(s).borderSize) * s.cellSize;
    // Every tile whose area (plus its border) the footprint from lo to hi overlaps.
    auto forTiles = [&](float minX, float maxX, float minZ, float maxZ, auto&& add) {
        // With tiles of 10, a border of 1 and bmin at 0, a footprint from 9.5 to 12 gives
        // floor(0.85) = 0 and floor(1.3) = 1, so it goes to both tiles. The clamp keeps indices
        // valid when the border or a blocked area reaches past the grid.
        const int x0 =
            std::clamp(static_cast<int>(std::floor((minX - border - grid.bmin[0]) / tcs)), 0, grid.tilesX - 1);
        const int x1 =
            std::clamp(static_cast<int>(std::floor((maxX + border - grid.bmin[0]) / tcs)), 0, grid.tilesX - 1);
        const int z0 =
            std::clamp(static_cast<int>(std::floor((minZ - border - grid.bmin[2]) / tcs)), 0, grid.tilesZ - 1);
        const int z1 =
            std::clamp(static_cast<int>(std::floor((maxZ + border - grid.bmin[2]) / tcs)), 0, grid.tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) add(tiles[static_cast<size_t>(z) * grid.tilesX + x]);
    };
    const size_t ntris = g.triangles.size() / 3;
    for (size_t t = 0; t < ntris; ++t) {
        const vec3& a = g.vertices[g.triangles[t * 3]];
        const vec3& b = g.vertices[g.triangles[t * 3 + 1]];
        const vec3& c = g.vertices[g.triangles[t * 3 + 2]];
        // Tests the bounding box, so a long diagonal triangle may be listed in tiles it doesn't
        // touch. That costs some work but adds no voxels there. Triangles are added in index
        // order, and the key depends on that order.
        forTiles(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}),
                 std::max({a.z, b.z, c.z}), [&](TileInput& tile) { tile.triangles.push_back(static_cast<int>(t)); });
    }
    for (size_t i = 0; i < g.blockedAreas.size(); ++i) {
        const NavBlockedArea& area = g.blockedAreas[i];
        vec3 lo = area.outline[0], hi = lo;
        for (const vec3& p : area.outline) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        forTiles(lo.x, hi.x, lo.z, hi.z, [&](TileInput& tile) { tile.blockedAreas.push_back(static_cast<int>(i)); });
    }

    // The key: the settings, where the tile lies, and the very points of what reaches it.
    for (TileInput& tile : tiles) {
        // Empty geometry makes this a hash of the format version and the settings alone, so a
        // change to either gives every tile a new key.
        uint64_t h = HashInputs(NavMeshGeometry{}, s);
        auto mix = [&h](const void* p, size_t n) { h = HashBytes(p, n, h); };
        // Uses the world position instead of tx and tz, which shift when the grid gains a column
        // or row on its low side.
        const float at[2] = {grid.bmin[0] + static_cast<float>(tile.tx) * tcs,
                             grid.bmin[2] + static_cast<float>(tile.tz) * tcs};
        mix(at, sizeof at);
        // Hashes positions rather than indices, so renumbering the vertices elsewhere in the
        // geometry leaves the key alone.
        for (int t : tile.triangles)
            for (int k = 0; k < 3; ++k) mix(&g.vertices[g.triangles[static_cast<size_t>(t) * 3 + k]], sizeof(vec3));
        for (int i : tile.blockedAreas) {
            const NavBlockedArea& area = g.blockedAreas[static_cast<size_t>(i)];
            mix(area.outline.data(), area.outline.size() * sizeof(vec3));
            mix(&area.minY, sizeof area.minY);
            mix(&area.maxY, sizeof area.maxY);
        }
        const uint64_t counts[2] = {tile.triangles.size(), tile.blockedAreas.size()};
        mix(counts, sizeof counts);
        tile.key = h;
    }
    return tiles;
}

// Builds the tiles marked in build, which must run parallel to tiles. Entries of out for unmarked
// tiles keep what they held. On failure it returns false with error set, and out may already hold
// some of the new layers.
bool BuildLayers(const NavMeshGeometry& g, const NavMeshBuildSettings& s, const TileGrid& grid,
                 const std::vector<TileInput>& tiles, const std::vector<bool>& build, std::vector<LayerList>& out,
                 std::string& error) {
    std::vector<float> verts;
    verts.reserve(g.vertices.size() * 3);
    for (const vec3& v : g.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    std::vector<int> tris(g.triangles.begin(), g.triangles.end());

    // The list is complete before any worker starts, because workers hold references into it and
    // growth would move the elements.
    std::vector<TileJob> jobs;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (build[i]) jobs.push_back(TileJob{&tiles[i], {}, {}});

    // Tiles are independent; share them out over a few threads.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // At most four threads and no more than there are jobs: 8 cores and 3 jobs give 3 workers.
    // With no jobs the result is 0, and work() runs once on this thread and ends at once.
    const unsigned workers = std::min<unsigned>({hw, 4u, static_cast<unsigned>(jobs.size())});
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // Each worker has its own context and compressor, so the workers share only read-only
        // input and the two atomics. Passing false turns off Recast's logging and timers.
        rcContext ctx(false);
        PassThroughCompressor comp;
        // The atomic increment gives each index to exactly one worker, so no two touch the same
        // job. After a failure no new tile is started, but tiles under way are finished.
        for (size_t i = next++; i < jobs.size() && !failed; i = next++)
            if (!BuildTile(g, s, grid, verts, tris, jobs[i], ctx, comp)) failed = true;
    };
    if (workers <= 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
        // Joining makes the workers' results visible here; jobs must not be read before it.
        for (auto& t : threads) t.join();
    }
    out.resize(tiles.size());
    for (TileJob& job : jobs) {
        // Jobs are checked in tile order, so when several failed the first in the grid is
        // reported, whichever failed first in time.
        if (!job.error.empty()) {
            error = fmt::format("tile ({}, {}): {}", job.input->tx, job.input->tz, job.error);
            return false;
        }
        out[static_cast<size_t>(job.input->tz) * grid.tilesX + job.input->tx] = std::move(job.layers);
    }
    return true;
}

// --- Hashing ---------------------------------------------------------------------------------

uint64_t HashBytes(const void* data, size_t size, uint64_t seed) {
    // Eight bytes a step with a strong final mix: quick over megabytes, and a flipped bit anywhere
    // changes the result.
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    // Mixing in the size tells apart inputs whose padded tails look alike, such as three zero
    // bytes and five zero bytes.
    uint64_t h = seed ^ (size * kMul);
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        // memcpy reads the word without needing aligned data. The value follows the machine's byte
        // order, so the hash does too.
        std::memcpy(&w, p + i, 8);
        // Multiplying by an odd number and the xor-shift below can both be undone modulo 2^64, so
        // a difference in one word is never lost in a step.
        h = (h ^ (w * 0xBF58476D1CE4E5B9ull)) * kMul;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    // The last one to seven bytes are padded with zeros to a full word. For 20 bytes, two words go
    // through the loop and four bytes land here. The mixing step after it runs even when no bytes
    // are left.
    if (i < size) std::memcpy(&tail, p + i, size - i);
    h = (h ^ (tail * 0xBF58476D1CE4E5B9ull)) * kMul;
    h ^= h >> 31;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return h;
}

// Hashes the format version, the settings and the whole geometry. Each result seeds the next call,
// so the order of the fields is part of the value, and changing it changes every hash. Unlike the
// tile keys, this one includes the triangle indices, so reordering vertices alters it.
uint64_t HashInputs(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
    uint64_t h = HashBytes(&kCacheFormatVersion, sizeof(kCacheFormatVersion), 0x6E61766D657368ull);
    auto mix = [&h](const void* p, size_t n) { h = HashBytes(p, n, h); };
    // Field by field: padding bytes would make equal settings hash apart.
    for (float f :
         {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope, s.edgeMaxError})
        mix(&f, sizeof f);
    for (int i : {s.tileSize, s.maxObstacles}) mix(&i, sizeof i);
    // The vertices are hashed as raw memory, which is only sound if vec3 has no padding.
    static_assert(sizeof(vec3) == 3 * sizeof(float));
    mix(g.vertices.data(), g.vertices.size() * sizeof(vec3));
    mix(g.triangles.data(), g.triangles.size() * sizeof(uint32_t));
    for (const NavBlockedArea& a : g.blockedAreas) {
        mix(a.outline.data(), a.outline.size() * sizeof(vec3));
        mix(&a.minY, sizeof a.minY);
        mix(&a.maxY, sizeof a.maxY);
    }
    // The counts close the hash, so lists of different lengths are told apart even where their
    // contents run together.
    const uint64_t counts[3] = {g.vertices.size(), g.triangles.size(), g.blockedAreas.size()};
    mix(counts, sizeof counts);
    return h;
}

}  // namespace navdetail
}  // namespace eng
