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

// Where the tiles lie: derived from the geometry's bounds and the settings alone.
struct TileGrid {
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float cellSize = 0, cellHeight = 0;
    int tileSize = 0;  // voxels
    int tilesX = 0, tilesZ = 0;
    float TileWorldSize() const { return static_cast<float>(tileSize) * cellSize; }
};

// Empty when the settings and geometry can be built; otherwise what is wrong with them.
std::string ValidateInput(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
TileGrid ComputeTileGrid(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
// Rasterises every tile into its compressed layers. False with `error` set on failure.
bool BuildLayers(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings, const TileGrid& grid,
                 LayerList& out, std::string& error);

// A 64-bit key over everything that shapes the mesh.
uint64_t HashInputs(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
uint64_t HashBytes(const void* data, size_t size, uint64_t seed);

// The on-disk cache of a built mesh's tile layers.
enum class CacheRead { Loaded, Missing, OtherInputs, Invalid };
CacheRead ReadCache(const std::filesystem::path& file, uint64_t key, const TileGrid& grid, LayerList& out,
                    std::string& reason);
bool WriteCache(const std::filesystem::path& file, uint64_t key, const dtTileCache& tileCache, std::string& error);

// The payload checksum is HashBytes over everything after the header, with this seed.
inline constexpr uint64_t kCacheChecksumSeed = 0xC0FFEE5EED5ull;

// Bumped whenever the file layout or what goes into a layer changes.
inline constexpr uint32_t kCacheFormatVersion = 1;

}  // namespace eng::navdetail
