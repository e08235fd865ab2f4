// Private to the nav module: the Detour tile-cache plumbing shared by the builder, the cache
// file and the world. Never included from a public header.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourStatus.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include "nav/nav_geometry.h"
#include "nav/nav_settings.h"

namespace eng::navdetail {

// Poly flag every walkable polygon carries; the query filter includes only it.
inline constexpr unsigned short kWalkFlag = 0x01;

// Tile layers are kept as they are: the data is small next to the time a real codec would cost.
struct PassThroughCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

struct WalkableMeshProcess final : dtTileCacheMeshProcess {
    void process(struct dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

struct DetourFree {
    void operator()(unsigned char* p) const { dtFree(p); }
};

// One compressed tile layer, allocated with dtAlloc as dtTileCache expects to own it.
struct LayerBlob {
    std::unique_ptr<unsigned char, DetourFree> data;
    int size = 0;
};
using LayerList = std::vector<LayerBlob>;

// Where the tiles lie. Tiles are aligned to multiples of their own size in world space, so
// growing or changing the geometry in one place leaves the other tiles where they were.
struct TileGrid {
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float cellSize = 0, cellHeight = 0;
    int tileSize = 0;  // voxels
    int tilesX = 0, tilesZ = 0;
    float TileWorldSize() const { return static_cast<float>(tileSize) * cellSize; }
    int TileCount() const { return tilesX * tilesZ; }
    friend bool operator==(const TileGrid&, const TileGrid&) = default;
};

// What goes into one tile: the triangles (and blocked areas) that reach it, and a key over
// them. A tile whose key is unchanged rebuilds to the same layers, so they may be reused.
struct TileInput {
    int tx = 0, tz = 0;
    std::vector<int> triangles;     // indices into the geometry's triangle list
    std::vector<int> blockedAreas;  // indices into the geometry's blocked areas
    uint64_t key = 0;
};

// Empty when the settings and geometry can be built; otherwise what is wrong with them.
std::string ValidateInput(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
TileGrid ComputeTileGrid(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
// One entry per tile, row by row (index tz * tilesX + tx).
std::vector<TileInput> SplitIntoTiles(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                      const TileGrid& grid);
// Rasterises the tiles whose `build` flag is set into their compressed layers (`out`, one list a
// tile). False with `error` set on failure.
bool BuildLayers(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings, const TileGrid& grid,
                 const std::vector<TileInput>& tiles, const std::vector<bool>& build, std::vector<LayerList>& out,
                 std::string& error);

// A 64-bit key over everything that shapes the mesh.
uint64_t HashInputs(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
uint64_t HashBytes(const void* data, size_t size, uint64_t seed);

// The on-disk cache of a built mesh's tile layers, with each tile's key beside its layers.
enum class CacheRead { Loaded, Missing, OtherInputs, Invalid };
struct CachedTiles {
    std::vector<LayerList> layers;  // one list a tile of the grid, row by row
    std::vector<uint64_t> keys;     // the key each tile was built from
};
// Loaded: the whole file matches `key`. OtherInputs: it was written from other inputs; `out`
// then holds its tiles when the tile grid is the same (empty otherwise), to reuse by key.
CacheRead ReadCache(const std::filesystem::path& file, uint64_t key, const TileGrid& grid, CachedTiles& out,
                    std::string& reason);
bool WriteCache(const std::filesystem::path& file, uint64_t key, const TileGrid& grid,
                const std::vector<uint64_t>& tileKeys, const dtTileCache& tileCache, std::string& error);

// The payload checksum is HashBytes over everything after the header, with this seed.
inline constexpr uint64_t kCacheChecksumSeed = 0xC0FFEE5EED5ull;

// Bumped whenever the file layout or what goes into a layer changes.
inline constexpr uint32_t kCacheFormatVersion = 2;

}  // namespace eng::navdetail
