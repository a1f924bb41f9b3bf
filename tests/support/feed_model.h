#pragma once
// What a GTFS feed says, worked out from its tables alone, without the importer: its stations,
// and for the days read each train with its number, class, running days and the minute it
// stops at each station. From that, the list every look-up between two of its stations must
// give, and the hours 다음 and 이전 move to. The import tests hold the set an import writes
// against it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::testing {

// The tables of a feed by file name ("stops.txt"), as bytes.
using FeedFiles = std::map<std::string, std::string>;

FeedFiles readFeedFolder(const std::filesystem::path& folder);
void writeFeedFolder(const std::filesystem::path& folder, const FeedFiles& files);

// How the stations are named: as the feed names them (a set with its own network), or as the
// built-in catalogue's stations are matched (any parenthesised part dropped).
enum class StationNames { Own, Catalogue };

// The days an import reads: seven from a Monday (--week-of), or one date (--date).
struct DaysRead {
    int firstDay;  // days since 1970-01-01
    int count;     // 7 or 1
};

int daysSinceEpoch(int year, int month, int day);

struct ModelStation {
    std::string name;  // trimmed, a trailing 역 dropped
    std::string key;   // the parent station's id, or the name where the stop has no parent
};

struct ModelStop {
    int station;
    std::string cell;  // HHMM, or 3HMM after midnight
};

struct ModelTrain {
    std::string number;      // four digits
    std::string trainClass;  // KTX, 새마을, 무궁화 or 통일호
    std::uint8_t days = 0;   // bit 0 Monday .. bit 6 Sunday; 0x7F every day
    std::vector<ModelStop> stops;
    std::vector<std::string> trips;  // the trips that run as this train
};

struct FeedModel {
    std::vector<ModelStation> stations;  // in the order their deciding stop comes in stops.txt
    std::vector<ModelTrain> trains;
    bool dateRead = false;  // one date: every train is daily
    int tripsRunning = 0;   // rail trips with a class that run on a day read
};

// Throws std::runtime_error for what the model does not cover (a stop without a time).
FeedModel modelFeed(const FeedFiles& files, DaysRead days, StationNames names);

// The result list's label of a class and running days.
std::string runningDaysLabel(const std::string& trainClass, std::uint8_t days);

// "(K)월~금" for a pattern the seven built-in ones do not cover, by the set's own rule: three
// to five days in a row (Monday to Sunday taken as a ring, so 금~월 too) as the first and the
// last, six days or five not in a row by the days missing and 제외, others listed.
std::string ownDaysLabel(const std::string& trainClass, std::uint8_t days);

// The station names of a set's Network.txt, by code.
std::map<std::string, std::string> networkStations(std::string_view networkFile);

// The name each model station has in the set: its own where it is unique; where several share
// one, the set's names that begin with it, by code, in the stations' order. Empty strings where
// the set lacks one (the test then fails naming it).
std::vector<std::string> setNames(const FeedModel& model,
                                  const std::map<std::string, std::string>& network);

// Which class item of the form a look-up chooses: 0 all, 1 KTX, 2 새마을, 3 무궁화, 4 통일호.
inline constexpr const char* kClassItems[] = {"", "KTX", "새마을", "무궁화", "통일호"};

// Every train of the model from one station to another, by departure: what a look-up picks
// from.
struct PairTrain {
    std::string departure;  // the cell, as the look-up orders it
    std::string row;        // the list's line
    std::string number;
    std::string trainClass;
};

class PairIndex {
  public:
    explicit PairIndex(const FeedModel& model);
    const std::vector<PairTrain>& trains(int from, int to) const;

  private:
    std::size_t stations_;
    std::vector<std::vector<PairTrain>> pairs_;
};

// The trains a look-up must list, and the key 다음 and 이전 go by.
struct ExpectedPage {
    // Departure by departure, the trains that may stand there: all trains leaving at that
    // minute are listed in the order the files give them, and the list cuts the last minute
    // short where seven are reached.
    std::vector<std::vector<const PairTrain*>> minutes;
    int listed = 0;          // at most 7
    std::string firstKey;    // "9999" when nothing is listed
    std::string seventhKey;  // "9999" when fewer than seven are listed
};

ExpectedPage expectedPage(const std::vector<PairTrain>& trains, int classItem, int hour);

// Empty when the listed lines are the page's, else what differs.
std::string comparePage(const ExpectedPage& page, const std::vector<std::string>& listed);

// The hour 다음 and 이전 select after a page with that key, as the form pages.
std::optional<int> nextHourAfter(const std::string& key);
std::optional<int> previousHourBefore(const std::string& key);

}  // namespace tavimo::testing
