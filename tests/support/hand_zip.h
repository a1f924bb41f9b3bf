#pragma once
// A zip written byte by byte, for feeds whose headers lie: each entry is deflated as one
// stored block, and its header may declare any size (in the zip64 field, up to 2^64).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavimo::testing {

struct HandZipEntry {
    std::string name;
    std::string bytes;           // at most 65535
    std::uint64_t declared = 0;  // the uncompressed size the headers give; 0: the true one
    std::uint16_t method = 8;    // 8 deflated; anything else is written as such
};

inline std::uint32_t crc32Of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void writeHandZip(const std::filesystem::path& path,
                         const std::vector<HandZipEntry>& entries) {
    std::string zip, central;
    auto put = [](std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    for (const HandZipEntry& e : entries) {
        std::string data;  // one final stored deflate block
        put(data, 1, 1);
        put(data, e.bytes.size(), 2);
        put(data, ~e.bytes.size() & 0xFFFF, 2);
        data += e.bytes;
        const std::uint64_t size = e.declared != 0 ? e.declared : e.bytes.size();
        std::string extra;  // zip64: uncompressed and compressed size
        put(extra, 1, 2);
        put(extra, 16, 2);
        put(extra, size, 8);
        put(extra, data.size(), 8);
        const std::uint32_t crc = crc32Of(e.bytes);
        const std::size_t offset = zip.size();
        put(zip, 0x04034b50, 4);
        put(zip, 45, 2);
        put(zip, 0, 2);
        put(zip, e.method, 2);
        put(zip, 0, 2);
        put(zip, 0x21, 2);
        put(zip, crc, 4);
        put(zip, 0xFFFFFFFF, 4);
        put(zip, 0xFFFFFFFF, 4);
        put(zip, e.name.size(), 2);
        put(zip, extra.size(), 2);
        zip += e.name + extra + data;
        put(central, 0x02014b50, 4);
        put(central, 45, 2);
        put(central, 45, 2);
        put(central, 0, 2);
        put(central, e.method, 2);
        put(central, 0, 2);
        put(central, 0x21, 2);
        put(central, crc, 4);
        put(central, 0xFFFFFFFF, 4);
        put(central, 0xFFFFFFFF, 4);
        put(central, e.name.size(), 2);
        put(central, extra.size(), 2);
        put(central, 0, 2);
        put(central, 0, 2);
        put(central, 0, 2);
        put(central, 0, 4);
        put(central, offset, 4);
        central += e.name + extra;
    }
    const std::size_t at = zip.size();
    zip += central;
    put(zip, 0x06054b50, 4);
    put(zip, 0, 2);
    put(zip, 0, 2);
    put(zip, entries.size(), 2);
    put(zip, entries.size(), 2);
    put(zip, central.size(), 4);
    put(zip, at, 4);
    put(zip, 0, 2);
    std::ofstream(path, std::ios::binary)
        .write(zip.data(), static_cast<std::streamsize>(zip.size()));
}

}  // namespace tavimo::testing
