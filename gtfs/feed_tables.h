#pragma once
// The tables of a feed that the import uses, each read by its own reader from the feed's
// bytes: only the columns named here are looked at, found by their header names.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gtfs/feed_source.h"

namespace tavimo::gtfs {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>()(text);
    }
};
using IdMap = std::unordered_map<std::string, int, StringHash, std::equal_to<>>;

inline constexpr std::int32_t kNoTime = -1;

struct Stop {
    std::string id;
    std::string name;
    std::string parent;  // a parent_station's stop_id, or empty
};

struct Route {
    std::string id;
    std::string shortName;
    std::string longName;
    std::string desc;
    int type = -1;
};

struct Service {
    std::string id;
    bool hasCalendar = false;
    std::uint8_t weekdays = 0;  // bit 0 Monday ... bit 6 Sunday
    int start = 0;              // days since 1970-01-01
    int end = 0;
    std::vector<std::pair<int, int>> exceptions;  // day, exception_type (1 added, 2 removed)
};

struct Trip {
    std::string id;
    int route = 0;
    int service = 0;
    std::string shortName;
};

struct StopTime {
    std::int32_t trip;
    std::int32_t sequence;
    std::int32_t stop;
    std::int32_t arrival;  // seconds after the service day's midnight, or kNoTime
    std::int32_t departure;
};

// The rows of stop_times.txt, in blocks of a fixed number of rows: the table never moves to
// grow (a growing array holds its old and its new copy at once), room is taken only as rows
// come, and the blocks a reader has gone past can be given back while it goes on.
class StopTimes {
  public:
    static constexpr std::size_t kBlockRows = std::size_t{1} << 16;

    void push_back(const StopTime& row) {
        if (size_ % kBlockRows == 0)
            blocks_.push_back(std::make_unique_for_overwrite<StopTime[]>(kBlockRows));
        blocks_.back()[size_ % kBlockRows] = row;
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // A row not given back by releaseBefore.
    StopTime& operator[](std::size_t row) { return blocks_[row / kBlockRows][row % kBlockRows]; }
    const StopTime& operator[](std::size_t row) const {
        return blocks_[row / kBlockRows][row % kBlockRows];
    }
    // Gives back the blocks that hold only rows before `row`, which are not to be read again.
    void releaseBefore(std::size_t row) {
        for (std::size_t b = released_; b < row / kBlockRows && b < blocks_.size(); ++b)
            blocks_[b].reset();
        released_ = std::max(released_, std::min(row / kBlockRows, blocks_.size()));
    }

    class Iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = StopTime;
        using difference_type = std::ptrdiff_t;
        using pointer = StopTime*;
        using reference = StopTime&;

        Iterator() = default;
        Iterator(StopTimes* rows, std::size_t at) : rows_(rows), at_(at) {}
        reference operator*() const { return (*rows_)[at_]; }
        pointer operator->() const { return &(*rows_)[at_]; }
        reference operator[](difference_type n) const { return *(*this + n); }
        Iterator& operator++() { return ++at_, *this; }
        Iterator operator++(int) { return {rows_, at_++}; }
        Iterator& operator--() { return --at_, *this; }
        Iterator operator--(int) { return {rows_, at_--}; }
        Iterator& operator+=(difference_type n) {
            at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

      private:
        StopTimes* rows_ = nullptr;
        std::size_t at_ = 0;
    };
    Iterator begin() { return {this, 0}; }
    Iterator end() { return {this, size_}; }

  private:
    std::vector<std::unique_ptr<StopTime[]>> blocks_;
    std::size_t size_ = 0;
    std::size_t released_ = 0;  // blocks given back, from the first on
};

struct Feed {
    std::vector<Stop> stops;
    IdMap stopIndex;
    std::vector<Route> routes;
    IdMap routeIndex;
    std::vector<Service> services;
    IdMap serviceIndex;
    std::vector<Trip> trips;
    IdMap tripIndex;
    StopTimes stopTimes;  // sorted by trip, then stop_sequence
};

// Called with the file being read and how many of its bytes are done.
using Progress =
    std::function<void(const std::string& file, std::uint64_t done, std::uint64_t total)>;

// Reads stops, routes, trips, calendar, calendar_dates and stop_times. Throws FeedError for a
// missing file or column and for a malformed row.
Feed readFeed(const FeedSource& source, const Progress& progress = {});

// YYYYMMDD as days since 1970-01-01; false when it is no date.
bool parseDate(std::string_view text, int& day);
// Days since 1970-01-01 as YYYY-MM-DD.
std::string dateText(int day);
// Monday 0 ... Sunday 6.
int weekday(int day);
// H:MM:SS or HH:MM:SS as seconds; false when it is no time.
bool parseTime(std::string_view text, std::int32_t& seconds);

}  // namespace tavimo::gtfs
