#pragma once
// Services to days: which days of the feed's calendar the import reads, the weekdays each
// service runs on among them, and the RunCode that says a train's weekdays and class: one of
// the built-in codes where they can say the days, else a code of the set's own.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/network.h"
#include "gtfs/feed_tables.h"

namespace tavimo::gtfs {

// A date or week to read that no service of the feed runs in.
struct OutsideCalendar : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The days read: `days` days from `firstDay` (days since 1970-01-01), and why those.
struct DaysRead {
    int firstDay = 0;
    int days = 0;     // 7, or 1 for a date
    std::string why;  // "the week given by --week-of", ...
};

// The days asked for (`date` a single day, `weekOf` the first of seven), else the first
// Monday-to-Sunday week with the most rail trips running; `railTripsOfService` holds each
// service's rail trips. Throws OutsideCalendar for days asked for that no service runs in,
// and FeedError when the calendar has no day on which a service runs.
DaysRead chooseDays(const Feed& feed, std::optional<int> date, std::optional<int> weekOf,
                    const std::vector<int>& railTripsOfService);

// The first and last day that any service runs or could run; false when there is none.
bool calendarRange(const Feed& feed, int& low, int& high);
// True when some service may run on a day of [first, last].
bool anyServiceWithin(const Feed& feed, int first, int last);

struct Week {
    int first;
    long long runs;  // trips summed over the seven days
};
// The first Monday-to-Sunday week in which the services run the most trips; `tripsOf` holds
// each service's trips. Nothing when the calendar has no day.
std::optional<Week> busiestWeek(const Feed& feed, const std::vector<int>& tripsOf);

// The weekdays (bit 0 Monday ... bit 6 Sunday) on which the service runs among the `days`
// days from `first`.
unsigned runningDays(const Service& service, int first, int days);

// A RunCode's last digit, the train class: '0' 무궁화, '1' 새마을, '2' KTX, '3' 통일호.
// The first three digits of a built-in RunCode for the weekdays a train runs, if the built-in
// codes can say them ("000" daily, "100" Friday, ...), whatever the class.
std::optional<std::string> dayLetters(unsigned mask);

// The built-in RunCode of a train of class `digit` running on the weekdays of `mask`, if there
// is one: 통일호 has only its daily code.
std::optional<std::string> builtInRunCode(unsigned mask, char digit);

// The RunCodes of one set: for every (weekdays, class) pair its trains run on, the built-in
// code where there is one, else a code of the set's own. An own code is four digits: the
// first three count up from 200 over the weekday masks that need one, in ascending mask order,
// so that they are never a built-in combination; the last is the class digit. Its label, at
// most seven characters, is the class prefix ("(무)" "(새)" "(K)" "(통)") and the days: three
// to five days in a row as "월~금" (Monday..Sunday taken as a ring, so "금~월" too), six days
// as the missing one and 제외 ("수제외"), other sets of up to four days listed ("월수금"), five
// days not in a row as the missing ones and 제외 ("화목제외").
struct SetRunCodes {
    std::map<std::pair<unsigned, char>, std::string> code;  // by (mask, class digit)
    std::vector<NetworkData::RunCode> own;                  // ascending code
    // The code of a pair that was given, or "" for one that was not.
    std::string of(unsigned mask, char digit) const;
};

// `patterns` in any order, repeats allowed; a mask of no day or outside 1..127, or a class
// digit outside '0'..'3', gets no code.
SetRunCodes assignRunCodes(const std::vector<std::pair<unsigned, char>>& patterns);

// The label of an own RunCode, and its DAYS field ("월화수목금").
std::u16string ownRunCodeLabel(unsigned mask, char digit);
std::u16string ownRunCodeDays(unsigned mask);

}  // namespace tavimo::gtfs
