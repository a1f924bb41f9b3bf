/*
 * Opening a feed picks a zip or folder reader by what the path is; each reader then looks its
 * files up by name and pushes their bytes to a sink on the caller's thread. The zip reader fills a
 * small ring of buffers from a second thread, the folder reader reuses one buffer, and the memory
 * feed passes its string in one go. Pieces are cut by byte count, so a sink must expect a line or
 * a character to be split between two calls. Failures to open or read surface as FeedError,
 * possibly after some pieces were delivered.
 */
#include "gtfs/feed_source.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "gtfs/csv_table.h"
#include "gtfs/zip_library.h"

namespace tavimo::gtfs {
namespace {

constexpr std::size_t kPiece = 1 << 20;

// Room for pieces, never cleared: a page of it costs the system only when a piece first reaches
// it, so that a small file pays for no more than its own bytes (a buffer filled with zeros for
// each file took a feed of small files longer than reading them).
class Pieces {
  public:
    // A plain new char[] leaves the bytes uninitialised; std::make_unique<char[]> would zero them
    // all and touch each page.
    explicit Pieces(std::size_t count) : room_(new char[count * kPiece]) {}
    char* operator[](std::size_t i) const { return room_.get() + i * kPiece; }

  private:
    std::unique_ptr<char[]> room_;
};

// A feed's files may sit in a folder inside the zip; the first entry of that name decides.
class ZipFeed final : public FeedSource {
  public:
    // zip_ is initialised from path_, so path_ has to stay declared before it.
    explicit ZipFeed(const std::filesystem::path& path)
        : path_(path.string()), zip_(zipLibrary(path_.c_str())) {
        int error = 0;
        archive_ = zip_.open(path_.c_str(), ZIP_RDONLY, &error);
        if (archive_ == nullptr) {
            // zip_open gives only a number, which needs a zip_error_t to become text. The text
            // belongs to that object, so it is copied before errorFini releases it.
            zip_error_t z;
            zip_.errorInitWithCode(&z, error);
            std::string message = zip_.errorStrerror(&z);
            zip_.errorFini(&z);
            throw FeedError(path_, 0, 0, "cannot be read as a zip: " + message);
        }
    }
    // Discard closes the archive without writing anything back. A constructor that threw does not
    // come here.
    ~ZipFeed() override { zip_.discard(archive_); }

    bool has(const std::string& name) const override { return find(name) >= 0; }

    std::uint64_t size(const std::string& name) const override {
        zip_stat_t st;
        const zip_int64_t index = find(name);
        if (index < 0 || zip_.statIndex(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
            return 0;
        // libzip marks in `valid` which fields it filled in; an unmarked size is reported as
        // unknown.
        return (st.valid & ZIP_STAT_SIZE) != 0 ? st.size : 0;
    }

    // Inflating runs on a thread of its own while the caller works on the pieces before, so
    // that a large file takes about as long as the slower of the two.
    void read(const std::string& name, const Sink& sink) const override {
        const zip_int64_t index = find(name);
        zip_stat_t st;
        // Checked before the entry is opened, so that the error can give the compression method's
        // number.
        if (index >= 0 && zip_.statIndex(archive_, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
            (st.valid & ZIP_STAT_COMP_METHOD) != 0 &&
            zip_.compressionMethodSupported(st.comp_method, 0) == 0) {
            throw FeedError(name, 0, 0,
                            "compressed by method " + std::to_string(st.comp_method) +
                                ", which cannot be unpacked here");
        }
        zip_file_t* file =
            index < 0 ? nullptr : zip_.fopenIndex(archive_, static_cast<zip_uint64_t>(index), 0);
        if (file == nullptr) {
            throw FeedError(name, 0, 0,
                            std::string("cannot be read from the zip: ") +
                                zip_.errorStrerror(zip_.getError(archive_)));
        }
        // Piece n lives in slot n % kPieces: piece 5 reuses slot 1, once piece 1 has been
        // consumed.
        const Pieces pieces(kPieces);
        std::vector<std::size_t> sizes(kPieces);
        std::mutex mutex;
        std::condition_variable changed;
        // Both counts only grow, and the mutex guards them: the inflater raises `filled`, the
        // caller's thread raises `consumed`. Their difference is the number of pieces waiting,
        // from 0 to kPieces.
        std::size_t filled = 0;    // pieces inflated so far
        std::size_t consumed = 0;  // pieces handed to the sink so far
        bool done = false;
        bool stop = false;
        std::string failure;

        std::thread inflater([&] {
            for (std::size_t n = 0;; ++n) {
                {
                    std::unique_lock lock(mutex);
                    // With 2 pieces consumed, piece 5 may be inflated (5 - 2 = 3) but piece 6
                    // waits (6 - 2 = 4), as its slot still holds piece 2.
                    changed.wait(lock, [&] { return stop || n - consumed < kPieces; });
                    if (stop)
                        break;
                }
                // Inflating happens outside the lock, or the two threads would take turns. The
                // slot is free of readers because the caller touches only pieces below `filled`.
                const zip_int64_t got = zip_.fread(file, pieces[n % kPieces], kPiece);
                std::lock_guard lock(mutex);
                if (got < 0)
                    failure = zip_.errorStrerror(zip_.fileGetError(file));
                // Zero is the end of the file and a negative count a failure. Both end the thread,
                // and pieces already filled are still handed over.
                if (got <= 0) {
                    done = true;
                    changed.notify_all();
                    break;
                }
                sizes[n % kPieces] = static_cast<std::size_t>(got);
                filled = n + 1;
                changed.notify_all();
            }
        });
        // The order matters: `stop` wakes an inflater waiting on a full ring, which join would
        // otherwise wait for without end, and the entry is closed only when the thread no longer
        // reads from it.
        auto finish = [&] {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            inflater.join();
            zip_.fclose(file);
        };
        try {
            for (;;) {
                std::size_t n = 0;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return consumed < filled || done; });
                    // `done` alone does not end the loop; the pieces still waiting go first, and a
                    // failure is thrown after them.
                    if (consumed == filled) {
                        if (!failure.empty())
                            throw FeedError(name, 0, 0, "cannot be read from the zip: " + failure);
                        break;
                    }
                    n = consumed;
                }
                // Called without the lock so that inflating goes on meanwhile. The slot is not
                // overwritten until `consumed` passes n, so the view holds for this call only.
                sink(std::string_view(pieces[n % kPieces], sizes[n % kPieces]));
                {
                    std::lock_guard lock(mutex);
                    consumed = n + 1;
                }
                changed.notify_all();
            }
        } catch (...) {
            // A throwing sink ends up here too: destroying a thread that was not joined would
            // terminate the program.
            finish();
            throw;
        }
        finish();
    }

  private:
    // Scans the entries on each call and gives -1 when none matches. For "stops.txt",
    // "gtfs/stops.txt" matches because a slash stands just before the name, while "mystops.txt"
    // does not.
    zip_int64_t find(const std::string& name) const {
        const zip_int64_t count = zip_.getNumEntries(archive_, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* entry = zip_.getName(archive_, static_cast<zip_uint64_t>(i), 0);
            if (entry == nullptr)
                continue;
            const std::string_view e(entry);
            if (e == name || (e.size() > name.size() && e[e.size() - name.size() - 1] == '/' &&
                              e.substr(e.size() - name.size()) == name)) {
                return i;
            }
        }
        return -1;
    }

    static constexpr std::size_t kPieces = 4;
    std::string path_;
    const ZipLibrary& zip_;
    zip_t* archive_ = nullptr;
};

class FolderFeed final : public FeedSource {
  public:
    explicit FolderFeed(std::filesystem::path folder) : folder_(std::move(folder)) {}

    bool has(const std::string& name) const override {
        // The error_code overload keeps a file system error from throwing; it counts as not having
        // the file.
        std::error_code error;
        return std::filesystem::is_regular_file(folder_ / name, error);
    }

    std::uint64_t size(const std::string& name) const override {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(folder_ / name, error);
        return error ? 0 : bytes;
    }

    void read(const std::string& name, const Sink& sink) const override {
        std::ifstream in(folder_ / name, std::ios::binary);
        if (!in)
            throw FeedError(name, 0, 0, std::string("cannot be read: ") + std::strerror(errno));
        const Pieces pieces(1);
        char* const piece = pieces[0];
        // The last read usually sets the end and fail flags yet still brings bytes, so the count
        // decides: a file of 1.5 MiB gives pieces of 1048576 and 524288 bytes.
        while (in) {
            in.read(piece, static_cast<std::streamsize>(kPiece));
            const auto got = static_cast<std::size_t>(in.gcount());
            if (got > 0)
                sink(std::string_view(piece, got));
        }
        // Reaching the end also sets the fail flag, so only badbit tells a real read error.
        if (in.bad())
            throw FeedError(name, 0, 0, "cannot be read to its end");
    }

  private:
    std::filesystem::path folder_;
};

}  // namespace

std::unique_ptr<FeedSource> openFeed(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        return std::make_unique<FolderFeed>(path);
    // The file's extension plays no part; a file that is no zip is refused by ZipFeed's
    // constructor.
    if (std::filesystem::is_regular_file(status))
        return std::make_unique<ZipFeed>(path);
    if (!std::filesystem::exists(status))
        throw FeedError(path.string(), 0, 0, "no such file or folder");
    throw FeedError(path.string(), 0, 0, "neither a zip nor a folder");
}

void MemoryFeed::add(std::string name, std::string bytes) {
    // Names are not checked for duplicates: the lookups take the first file added under a name.
    files_.emplace_back(std::move(name), std::move(bytes));
}

bool MemoryFeed::has(const std::string& name) const {
    for (const auto& [n, bytes] : files_) {
        if (n == name)
            return true;
    }
    return false;
}

std::uint64_t MemoryFeed::size(const std::string& name) const {
    for (const auto& [n, bytes] : files_) {
        if (n == name)
            return bytes.size();
    }
    return 0;
}

void MemoryFeed::read(const std::string& name, const Sink& sink) const {
    for (const auto& [n, bytes] : files_) {
        if (n == name) {
            // An empty file still gives one call with an empty view, where the zip and folder
            // readers make none.
            sink(bytes);
            return;
        }
    }
    throw FeedError(name, 0, 0, "missing");
}

}  // namespace tavimo::gtfs
