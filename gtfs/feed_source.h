#pragma once
// Where a feed's files come from: a zip (read with libzip) or a folder of .txt files. Files
// are handed over in pieces, so that a large stop_times.txt never sits in memory whole.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavimo::gtfs {

class FeedSource {
  public:
    using Sink = std::function<void(std::string_view)>;
    virtual ~FeedSource() = default;

    // True when the feed has the file (the name as in the feed, "stops.txt").
    virtual bool has(const std::string& name) const = 0;
    // The file's uncompressed size, for progress; 0 when unknown.
    virtual std::uint64_t size(const std::string& name) const = 0;
    // Hands the file's bytes to `sink` in pieces; throws FeedError when it cannot be read.
    virtual void read(const std::string& name, const Sink& sink) const = 0;
};

// A zip or a folder, by what `path` is. Throws FeedError when it is neither or cannot be
// opened.
std::unique_ptr<FeedSource> openFeed(const std::filesystem::path& path);

// Files held in memory, by name: tests, the fuzzer and the sample generator use it.
class MemoryFeed final : public FeedSource {
  public:
    void add(std::string name, std::string bytes);
    void clear() { files_.clear(); }
    bool has(const std::string& name) const override;
    std::uint64_t size(const std::string& name) const override;
    void read(const std::string& name, const Sink& sink) const override;

  private:
    std::vector<std::pair<std::string, std::string>> files_;
};

}  // namespace tavimo::gtfs
