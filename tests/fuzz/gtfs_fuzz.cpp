// One fuzz input is a whole GTFS feed: its tables one after another, each ended by a byte
// 0x1E, in the order stops, routes, trips, calendar, calendar_dates, stop_times and a
// --stations file; a missing section is a missing file. The import must either refuse the feed
// with a FeedError or write 56 files, each of which the validator passes without an error and
// none with more than 99 trains; the reports are built from every result. The first table is
// also read in small pieces, which must give the same rows.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/check.h"
#include "gtfs/csv_table.h"
#include "gtfs/feed_source.h"
#include "gtfs/importer.h"

namespace {

using namespace tavimo;

constexpr const char* kFiles[] = {"stops.txt",    "routes.txt",         "trips.txt",
                                  "calendar.txt", "calendar_dates.txt", "stop_times.txt"};

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// Kept from one input to the next: the feed's buffers and the catalogue's tables, which the
// first input builds.
gtfs::MemoryFeed& feed() {
    static gtfs::MemoryFeed kFeed;
    return kFeed;
}

void checkFile(const gtfs::TimetableSetBuilder::File& file) {
    if (file.trains > gtfs::kTrainsPerFile)
        fail(file.name + " holds more than 99 trains");
    if (file.trains == 0)
        return;
    const std::string_view name = file.name;
    const bool up = name.rfind("Up", 0) == 0;
    const std::size_t digits = name.find('_') + 1;
    const int line = (name[digits] - '0') * 10 + (name[digits + 1] - '0');
    check::TimetableChecker checker(line, up ? Direction::Up : Direction::Down);
    checker.feed(file.bytes);
    checker.finish();
    if (checker.hasError()) {
        const auto& p = checker.problems().front();
        fail(file.name + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " +
             p.message);
    }
}

// The table's rows as text, or its error: read whole, and in pieces of seven bytes, which the
// quick way for plain lines never sees whole, so that both ways of reading are held together.
std::string rowsOf(std::string_view bytes, std::size_t piece) {
    std::string rows;
    try {
        gtfs::CsvTable table("t.txt", {{"stop_id", true}, {"stop_name"}, {"parent_station"}},
                             [&](const gtfs::Row& row) {
                                 rows += std::to_string(row.line()) + ":";
                                 for (std::size_t c = 0; c < 3; ++c) {
                                     rows += std::to_string(row[c].size()) + "|";
                                     rows += row[c];
                                 }
                                 rows += "\n";
                             });
        for (std::size_t i = 0; i < bytes.size(); i += piece)
            table.feed(bytes.substr(i, piece));
        table.finish();
    } catch (const gtfs::FeedError& e) {
        rows += std::string("error ") + e.what();
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    {
        const std::string_view first = input.substr(0, input.find('\x1e'));
        if (rowsOf(first, first.size() + 1) != rowsOf(first, 7))
            fail("a table reads differently in pieces:\n" + rowsOf(first, first.size() + 1) +
                 "\n--- in pieces:\n" + rowsOf(first, 7));
    }
    gtfs::MemoryFeed& source = feed();
    source.clear();
    gtfs::ImportOptions options;
    try {
        for (std::size_t section = 0; section <= std::size(kFiles) && !input.empty(); ++section) {
            const std::size_t end = input.find('\x1e');
            const std::string_view bytes = input.substr(0, end);
            if (section < std::size(kFiles))
                source.add(kFiles[section], std::string(bytes));
            else
                options.stations = gtfs::readStationsFile("stations.csv", bytes);
            input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        }
        const gtfs::ImportResult result = gtfs::importFeed(source, options);
        if (result.files.size() != 56)
            fail("not 56 files");
        for (const auto& file : result.files)
            checkFile(file);
        if (gtfs::reportJson(result.report).empty() || gtfs::reportSummary(result.report).empty())
            fail("an empty report");
    } catch (const gtfs::FeedError& e) {
        if (std::string_view(e.what()).empty())
            fail("a feed error without a message");
    }
    return 0;
}
