// The mesh cache file: a fixed header, then each tile layer as a size and its bytes, then the
// tile table: the grid the layers were built on and the key of every tile, row by row.
//
// A cache is a convenience, never a source of truth: anything that does not check out (size,
// magic, version, key, checksum, every layer's own layout) makes the caller rebuild.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <recastnavigation/DetourNavMesh.h>

#include "nav/nav_internal.h"

namespace eng::navdetail {

namespace {

// Eight characters with no terminating zero, so it is copied and compared by `sizeof`, not with
// string functions.
constexpr char kMagic[8] = {'M', 'E', 'N', 'A', 'V', 'M', 'S', 'H'};
// Layers of a real zone are a few kilobytes; anything near this is damage, not data.
constexpr uint64_t kMaxPayload = 1ull << 30;

// The fields are ordered so that no padding is needed: 8 + 4 + 4 + 8 + 4 + 4 + 8 + 8 = 48. The
// checksum covers only the payload, so ReadCache has to check these fields on their own.
struct FileHeader {
    char magic[8];
    uint32_t formatVersion;
    uint32_t detourVersion;  // the library's own layer and mesh versions
    uint64_t inputKey;
    uint32_t layerCount;
    uint32_t reserved;  // 0
    uint64_t payloadSize;
    uint64_t payloadChecksum;
};
static_assert(sizeof(FileHeader) == 48, "the header is written as it lies in memory");

// Changes when either library version does, with the tile cache in the high half and the mesh in
// the low: versions 1 and 7 would give 0x10007.
constexpr uint32_t DetourVersion() {
    return (static_cast<uint32_t>(DT_TILECACHE_VERSION) << 16) | static_cast<uint32_t>(DT_NAVMESH_VERSION);
}
// Rounded up to a multiple of 4, as Detour aligns the cell data behind the header: 54 bytes would
// become 56.
constexpr int kLayerHeaderSize = static_cast<int>((sizeof(dtTileCacheLayerHeader) + 3) & ~size_t{3});

// Checks one layer blob against the layout the pass-through compressor writes.
std::string CheckLayer(const unsigned char* data, uint32_t size, const TileGrid& grid) {
    // Has to come first, since the copy below reads a whole header from `data`.
    if (size < static_cast<uint32_t>(kLayerHeaderSize)) return "a layer is shorter than its header";
    // Copied out because a layer can start at any offset in the payload, aligned or not.
    dtTileCacheLayerHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) return "a layer has a bad magic or version";
    // ReadCache turns the tile coordinates into an index into its layer lists, so a value outside
    // the grid would land outside them.
    if (h.tx < 0 || h.tx >= grid.tilesX || h.ty < 0 || h.ty >= grid.tilesZ || h.tlayer < 0 || h.tlayer > 255)
        return "a layer lies outside the tile grid";
    if (h.width == 0 || h.height == 0 || h.minx > h.maxx || h.maxx >= h.width || h.miny > h.maxy ||
        h.maxy >= h.height || h.hmin > h.hmax)
        return "a layer has bad bounds";
    // Three bytes a cell follow the header: height, area and connections. With a 56-byte header, a
    // 48 x 48 layer must be 56 + 6912 = 6968 bytes.
    const uint64_t expected = static_cast<uint64_t>(kLayerHeaderSize) + uint64_t{h.width} * h.height * 3u;
    if (size != expected) return "a layer's size does not match its grid";
    return {};
}

struct TableHeader {
    int32_t tilesX, tilesZ;
    float originX, originZ;
    float cellSize;
    int32_t tileSize;
};
static_assert(sizeof(TableHeader) == 24);

// Floats are compared exactly because the file holds the very bytes of the writer's grid; any
// difference in origin or cell size puts the tiles elsewhere.
bool SameGrid(const TableHeader& t, const TileGrid& g) {
    return t.tilesX == g.tilesX && t.tilesZ == g.tilesZ && t.originX == g.bmin[0] && t.originZ == g.bmin[2] &&
           t.cellSize == g.cellSize && t.tileSize == g.tileSize;
}

}  // namespace

CacheRead ReadCache(const std::filesystem::path& file, uint64_t key, const TileGrid& grid, CachedTiles& out,
                    std::string& reason) {
    std::error_code ec;
    // An error during this check also yields false, so it is reported as Missing and `reason`
    // stays as it was.
    if (!std::filesystem::exists(file, ec)) return CacheRead::Missing;
    const uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (ec) {
        reason = fmt::format("unreadable ({})", ec.message());
        return CacheRead::Invalid;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "unreadable";
        return CacheRead::Invalid;
    }
    // Also keeps `fileSize - sizeof(FileHeader)` below from wrapping round.
    if (fileSize < sizeof(FileHeader)) {
        reason = fmt::format("truncated ({} bytes, shorter than its header)", fileSize);
        return CacheRead::Invalid;
    }
    FileHeader header;
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) {
        reason = "truncated (its header could not be read)";
        return CacheRead::Invalid;
    }
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
        reason = "not a navigation mesh cache";
        return CacheRead::Invalid;
    }
    if (header.formatVersion != kCacheFormatVersion || header.detourVersion != DetourVersion()) {
        reason = fmt::format("of format version {}.{:x}, expected {}.{:x}", header.formatVersion, header.detourVersion,
                             kCacheFormatVersion, DetourVersion());
        return CacheRead::Invalid;
    }
    // Checked before the buffer is allocated, so a damaged size cannot ask for a huge one. The
    // match is exact: a file of 1048 bytes must announce 1000.
    if (header.payloadSize > kMaxPayload || header.payloadSize != fileSize - sizeof(FileHeader)) {
        reason = fmt::format("truncated or padded ({} bytes of layers, header says {})", fileSize - sizeof(FileHeader),
                             header.payloadSize);
        return CacheRead::Invalid;
    }
    std::vector<unsigned char> payload(static_cast<size_t>(header.payloadSize));
    if (!in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(payload.size()))) {
        reason = "truncated (its layers could not be read)";
        return CacheRead::Invalid;
    }
    if (HashBytes(payload.data(), payload.size(), kCacheChecksumSeed) != header.payloadChecksum) {
        reason = "corrupt (checksum mismatch)";
        return CacheRead::Invalid;
    }

    // The layers first, by size only: the tile table after them says which grid they are on.
    std::vector<std::pair<size_t, uint32_t>> spans;  // offset and size of each layer
    size_t at = 0;
    // `at` stays within the payload because each step is first compared with the bytes left, which
    // keeps the unsigned subtractions from wrapping. A first layer of 40 bytes gives the span (4,
    // 40) and moves `at` to 44.
    for (uint32_t i = 0; i < header.layerCount; ++i) {
        uint32_t size = 0;
        if (payload.size() - at < sizeof size) {
            reason = fmt::format("corrupt (layer {} of {} is missing)", i, header.layerCount);
            return CacheRead::Invalid;
        }
        std::memcpy(&size, payload.data() + at, sizeof size);
        at += sizeof size;
        if (size > payload.size() - at) {
            reason = fmt::format("corrupt (layer {} runs past the end)", i);
            return CacheRead::Invalid;
        }
        spans.emplace_back(at, size);
        at += size;
    }
    TableHeader table;
    if (payload.size() - at < sizeof table) {
        reason = "corrupt (its tile table is missing)";
        return CacheRead::Invalid;
    }
    std::memcpy(&table, payload.data() + at, sizeof table);
    at += sizeof table;
    // The keys must fill the rest of the payload exactly: a 3 x 2 grid needs 6 keys, so 48 bytes,
    // and 50 bytes fail on the remainder. The signs are tested first so that the product, taken in
    // 64 bits, is meaningful. A wrong layer count usually ends here too, as the table is then read
    // from the wrong place.
    if (table.tilesX <= 0 || table.tilesZ <= 0 || table.tilesX > 65536 || table.tilesZ > 65536 ||
        (payload.size() - at) / sizeof(uint64_t) != static_cast<uint64_t>(table.tilesX) * table.tilesZ ||
        (payload.size() - at) % sizeof(uint64_t) != 0) {
        reason = "corrupt (its tile table does not match its grid)";
        return CacheRead::Invalid;
    }
    if (!SameGrid(table, grid)) {
        // Built on another grid: the layers are sound but fit nowhere here.
        if (header.inputKey == key) {
            reason = "corrupt (its grid does not match its key)";
            return CacheRead::Invalid;
        }
        out = {};
        return CacheRead::OtherInputs;
    }
    // A tile holds at most 256 layers, matching the 0 to 255 range CheckLayer accepts for
    // `tlayer`. A file without layers is refused as well.
    const uint64_t maxLayers = uint64_t{256} * static_cast<uint64_t>(grid.tilesX) * static_cast<uint64_t>(grid.tilesZ);
    if (header.layerCount == 0 || header.layerCount > maxLayers) {
        reason =
            fmt::format("corrupt ({} layers for a grid of {} x {} tiles)", header.layerCount, grid.tilesX, grid.tilesZ);
        return CacheRead::Invalid;
    }
    // Filled locally and moved to `out` at the end, so a bad layer halfway through leaves the
    // caller's tiles untouched.
    CachedTiles tiles;
    tiles.keys.resize(static_cast<size_t>(grid.TileCount()));
    // The table was found equal to `grid` and its key count matched the bytes left, so this copy
    // ends exactly at the payload's end.
    std::memcpy(tiles.keys.data(), payload.data() + at, tiles.keys.size() * sizeof(uint64_t));
    tiles.layers.resize(tiles.keys.size());
    for (const auto& [offset, size] : spans) {
        if (std::string why = CheckLayer(payload.data() + offset, size, grid); !why.empty()) {
            reason = fmt::format("corrupt ({})", why);
            return CacheRead::Invalid;
        }
        dtTileCacheLayerHeader h;
        std::memcpy(&h, payload.data() + offset, sizeof h);
        LayerBlob blob;
        // Has to be dtAlloc, because the blob's deleter, and the tile cache once it owns the data,
        // release it with dtFree.
        blob.data.reset(static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM)));
        if (!blob.data) {
            reason = "too large to load (out of memory)";
            return CacheRead::Invalid;
        }
        std::memcpy(blob.data.get(), payload.data() + offset, size);
        blob.size = static_cast<int>(size);
        // Row by row, with Detour's `ty` as the z row: on a grid 4 tiles wide, tx 1 and ty 2 give
        // index 9. Layers of one tile keep their file order.
        tiles.layers[static_cast<size_t>(h.ty) * grid.tilesX + h.tx].push_back(std::move(blob));
    }
    out = std::move(tiles);
    // On a different key the tiles are still handed over, so the caller can compare `keys` tile by
    // tile and reuse the layers that match.
    return header.inputKey == key ? CacheRead::Loaded : CacheRead::OtherInputs;
}

// Gathers the whole payload in memory first, since the header in front of it needs its size and
// checksum. `tileKeys` must hold one key per grid tile, row by row, or ReadCache will refuse the
// file.
bool WriteCache(const std::filesystem::path& file, uint64_t key, const TileGrid& grid,
                const std::vector<uint64_t>& tileKeys, const dtTileCache& tileCache, std::string& error) {
    std::vector<unsigned char> payload;
    uint32_t count = 0;
    // The count is the cache's capacity, not its number of tiles in use, so empty slots are
    // skipped and `count` records what was written.
    for (int i = 0; i < tileCache.getTileCount(); ++i) {
        const dtCompressedTile* tile = tileCache.getTile(i);
        if (!tile->header || !tile->data || tile->dataSize <= 0) continue;
        const auto size = static_cast<uint32_t>(tile->dataSize);
        const auto* sizeBytes = reinterpret_cast<const unsigned char*>(&size);
        payload.insert(payload.end(), sizeBytes, sizeBytes + sizeof size);
        // `tile->data` begins with the layer header, so these are the bytes CheckLayer later
        // examines.
        payload.insert(payload.end(), tile->data, tile->data + tile->dataSize);
        ++count;
    }
    const TableHeader table{grid.tilesX, grid.tilesZ, grid.bmin[0], grid.bmin[2], grid.cellSize, grid.tileSize};
    const auto* tableBytes = reinterpret_cast<const unsigned char*>(&table);
    payload.insert(payload.end(), tableBytes, tableBytes + sizeof table);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(tileKeys.data());
    payload.insert(payload.end(), keyBytes, keyBytes + tileKeys.size() * sizeof(uint64_t));
    // Zeroed as a whole, which also sets `reserved`.
    FileHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.formatVersion = kCacheFormatVersion;
    header.detourVersion = DetourVersion();
    header.inputKey = key;
    header.layerCount = count;
    header.payloadSize = payload.size();
    header.payloadChecksum = HashBytes(payload.data(), payload.size(), kCacheChecksumSeed);

    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            error = fmt::format("cannot create its folder ({})", ec.message());
            return false;
        }
    }
    // Written beside and renamed over, so a crash mid-write never leaves a half file in place.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The stream lives in its own scope so that the file is closed before it is renamed or
        // removed.
        std::ofstream outFile(temp, std::ios::binary | std::ios::trunc);
        outFile.write(reinterpret_cast<const char*>(&header), sizeof header);
        outFile.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
        outFile.close();
        // Tested after close(), which flushes what is still buffered; a failed open or write shows
        // up here too.
        if (!outFile) {
            std::filesystem::remove(temp, ec);
            error = "writing failed";
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is formatted before the cleanup, because remove() overwrites `ec`.
        error = fmt::format("cannot replace it ({})", ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace eng::navdetail
