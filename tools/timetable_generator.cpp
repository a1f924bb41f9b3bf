/*
 * Builds a made-up set of train timetables from per-line plans and one fixed seed, and writes it
 * as timetable files or as a GTFS feed. homeTrains turns one line's plan and one direction into
 * sorted, numbered trains; sampleSet does so for every entry of kTimetableFiles and passes the
 * trains through gtfs::TimetableSetBuilder. Both outputs read that one cached set, so they
 * describe the same trains, and both look at its error before its contents. Each service draws
 * from its own generator in a fixed order of calls, so an added or moved draw changes the rest of
 * that service.
 */
#include "tools/timetable_generator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "catalogue/line_station_table.h"
#include "common/text.h"
#include "gtfs/stations.h"
#include "gtfs/timetable_set.h"
#include "timetable/timetable_files.h"

namespace tavimo::sample {
namespace {

// Every random choice of the set flows from this one number.
constexpr std::uint64_t kSeed = 0x7A71'0E5E'2004'0401ULL;

// The finaliser of splitmix64: spreads every bit of its input over the result.
std::uint64_t mix(std::uint64_t z) {
    // Unsigned products wrap modulo 2^64 by definition, so the result is the same on every
    // platform. The xor-shifts and the odd multipliers can each be undone, so two different inputs
    // never give the same result.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// splitmix64, with our own mapping to small ranges: the standard library's distributions
// give different numbers on different implementations, and the set must not change.
class Random {
  public:
    // Equal seeds give equal sequences. A copy would repeat the draws of its source, which is why
    // callsAt takes the generator by reference.
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // The state steps by a fixed odd amount and only the returned value is mixed, so even
    // neighbouring seeds or states give unrelated numbers.
    std::uint64_t next() { return mix(state_ += 0x9E3779B97F4A7C15ULL); }
    // 0 to n - 1, for n > 0; the slight bias of the remainder does not matter here.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Both ends are included: between(-4, 4) takes below(9), 0 to 8, and shifts it to -4 to 4. It
    // needs low <= high, or the remainder in below has no valid divisor.
    int between(int low, int high) { return low + below(high - low + 1); }
    // Uses up one draw whatever the percentage, so changing a percentage leaves the generator at
    // the same place for the next question.
    bool chance(int percent) { return below(100) < percent; }

  private:
    // The whole state of the generator; nothing else has to be kept to continue a sequence.
    std::uint64_t state_;
};

// Folds in a whole UTF-16 unit per step instead of a byte, so the values differ from a bytewise
// FNV-1a of the same text. Station kinds, made-up distances and coordinates all derive from it,
// and a change here moves them all.
std::uint64_t hashCode(std::u16string_view code) {
    std::uint64_t h = 0xCBF29CE484222325ULL;  // FNV-1a
    for (char16_t unit : code) {
        h ^= unit;
        h *= 0x100000001B3ULL;
    }
    return h;
}

// The order is an index: kClasses, kRoutes, kRouteNames and the counts in homeTrains are all
// subscripted by the enumerator's value. A new class needs a place in each of them and a case in
// callsAt.
enum class TrainClass { Ktx, Saemaul, Mugunghwa, Tongil };

// What sets one class of train apart. Speeds are whole km/h and times whole seconds, because the
// running times are worked out in integers.
struct ClassInfo {
    char digit;        // the last character of the RunCode
    int speedKmh;      // between stops, on a line of ordinary speed
    int dwellSeconds;  // standing at a station on the way
    int stopSeconds;   // lost braking for a stop and starting again
    int firstNumber;   // the class's train numbers lie in [firstNumber, lastNumber]
    int lastNumber;
    int rank;  // among trains leaving at the same moment, the faster first
};

// The rows stand in the order of TrainClass and are picked by position. Their number ranges do not
// overlap, which keeps train ids unique across classes.
const ClassInfo& classInfo(TrainClass trainClass) {
    static constexpr ClassInfo kClasses[] = {
        {'2', 180, 60, 150, 100, 999, 0},
        {'1', 105, 60, 80, 1000, 1199, 1},
        {'0', 95, 40, 80, 1200, 1799, 2},
        {'3', 80, 30, 70, 1800, 1999, 3},
    };
    return kClasses[static_cast<int>(trainClass)];
}

// The directions a service runs in; runsIn tests a file's direction against it.
enum class Ways { Both, DownOnly, UpOnly };
// MajorOnly takes away the stops that are drawn by chance. It does not affect a Tongil, which
// callsAt stops everywhere but at the avoided station.
enum class Calls { Usual, MajorOnly };

// One-letter names that keep the plan table below narrow enough to read as a table.
constexpr TrainClass K = TrainClass::Ktx;
constexpr TrainClass S = TrainClass::Saemaul;
constexpr TrainClass M = TrainClass::Mugunghwa;
constexpr TrainClass T = TrainClass::Tongil;

// Gives minutes after midnight, the unit of every window in the plans: at(22, 10) is 1330.
constexpr int at(int hour, int minute) {
    return hour * 60 + minute;
}

// Trains of one kind on one line: `count` trains in each direction that they run, leaving
// their first stop spread over the window [first, last].
struct Service {
    // Chooses the row of ClassInfo, the calling rule in callsAt and the block of train numbers.
    TrainClass trainClass;
    // With a count of 1 the train is planned at `first` and `last` is not looked at.
    int count;
    int first;  // minutes after midnight
    int last;
    // The names are matched exactly against the line's stops. One that is not found makes
    // homeTrains fail; it does not fall back to the end of the line.
    std::u16string_view from = {};  // the section run by station name, in Down order; empty:
    std::u16string_view to = {};    // from or to the line's end
    // Exactly three characters: the class digit is appended to make the RunCode, and the first
    // three are cut out again later. Each value also needs a row in kPatterns, or generateFeed
    // fails.
    std::string_view days = "000";  // the RunCode's day letters: "111" Friday to Sunday, ...
    Ways ways = Ways::Both;
    Calls calls = Calls::Usual;
    // Works only between the ends of the section. The first and last stops are called at without
    // asking callsAt.
    std::u16string_view avoid = {};  // a station never called at: a branch not taken
};

// The position of a plan in the table matters as well as its content: numberBase adds up the plans
// before a line, so adding trains to one line can renumber the later ones.
struct LinePlan {
    int line;
    // Applies to made-up distances alone; those listed in `km` are taken as they are.
    int kmScale;          // tenths: 10 makes stretches of 5 to 15 km between stations
    int speedPercent;     // of each class's speed; below 100 on winding lines
    // Added after the departure is rounded to five minutes, so values 0 to 4 give lines different
    // final digits.
    int minuteOffset;     // keeps lines that share their first station from leaving together
    std::vector<int> km;  // from the line's first stop, one per stop; empty: made up
    std::vector<Service> services;
};

// The plans of every line in LineNumber order. Lines 16 and 17 are the KTX lines and carry
// nothing else; KTX runs nowhere else.
const std::vector<LinePlan>& linePlans() {
    // clang-format off
    static const std::vector<LinePlan> kPlans = {
        {0, 10, 100, 0, {},
         {
             {S, 14, at(6, 0), at(21, 0)},
             {M, 24, at(5, 20), at(22, 10)},
             {M, 2, at(22, 30), at(23, 20)},
             {T, 3, at(6, 40), at(16, 0)},
             {M, 4, at(6, 10), at(20, 30), {}, u"대전"},
             {T, 3, at(7, 0), at(19, 0), u"동대구"},
             {S, 2, at(17, 30), at(19, 30), {}, {}, "100", Ways::DownOnly},
             {S, 2, at(16, 0), at(19, 0), {}, {}, "001", Ways::UpOnly},
             {M, 1, at(8, 20), at(8, 20), {}, {}, "010"},
             {M, 1, at(6, 0), at(6, 0), {}, {}, "002", Ways::UpOnly},
             {M, 1, at(21, 40), at(21, 40), {}, {}, "111"},
         }},
        {1, 10, 100, 3, {},
         {
             {S, 8, at(6, 30), at(20, 0), {}, {}, "000", Ways::Both, Calls::Usual, u"광주"},
             {S, 2, at(8, 0), at(16, 0), {}, u"광주"},
             {M, 12, at(5, 40), at(22, 0), {}, {}, "000", Ways::Both, Calls::Usual, u"광주"},
             {M, 5, at(6, 50), at(19, 40), {}, u"광주"},
             {M, 1, at(22, 50), at(22, 50), {}, {}, "000", Ways::Both, Calls::Usual, u"광주"},
             {T, 3, at(6, 30), at(17, 0), u"익산"},
             {M, 1, at(19, 0), at(19, 0), {}, {}, "111", Ways::Both, Calls::Usual, u"광주"},
             {S, 1, at(18, 30), at(18, 30), {}, u"광주", "100", Ways::DownOnly},
             {S, 1, at(17, 0), at(17, 0), {}, u"광주", "001", Ways::UpOnly},
         }},
        {2, 10, 95, 1, {},
         {
             {S, 5, at(7, 0), at(18, 0)},
             {M, 10, at(5, 50), at(21, 30)},
             {M, 1, at(22, 45), at(22, 45)},
             {T, 2, at(8, 0), at(14, 0)},
             {M, 3, at(6, 20), at(16, 0), u"익산"},
             {T, 4, at(6, 0), at(20, 30), u"순천"},
             {M, 1, at(9, 0), at(9, 0), {}, {}, "010", Ways::DownOnly},
             {M, 1, at(15, 0), at(15, 0), {}, {}, "001", Ways::UpOnly},
         }},
        {3, 10, 95, 4, {},
         {
             {S, 4, at(7, 10), at(19, 10), {}, u"장항"},
             {M, 8, at(6, 0), at(21, 0), {}, u"장항"},
             {M, 3, at(8, 0), at(17, 0), {}, u"익산"},
             {M, 1, at(10, 30), at(10, 30)},
             {T, 2, at(7, 0), at(16, 0), u"천안", u"장항"},
             {M, 1, at(19, 30), at(19, 30), {}, u"장항", "100", Ways::DownOnly},
         }},
        {4, 10, 85, 2, {},
         {
             {M, 4, at(6, 30), at(18, 0), {}, u"순천"},
             {M, 2, at(7, 30), at(15, 30)},
             {S, 1, at(8, 40), at(8, 40), {}, u"진주"},
             {T, 2, at(6, 0), at(14, 0), u"순천"},
             {T, 2, at(6, 10), at(17, 0), {}, u"마산"},
             {M, 1, at(22, 0), at(22, 0), {}, u"순천"},
         }},
        {5, 10, 95, 1, {},
         {
             {S, 2, at(9, 0), at(16, 0)},
             {M, 8, at(5, 40), at(21, 40)},
             {T, 3, at(6, 30), at(19, 30)},
         }},
        {6, 5, 85, 2, {},
         {
             {T, 14, at(5, 30), at(22, 30), {}, u"문산"},
             {M, 3, at(9, 0), at(15, 0)},
         }},
        {7, 5, 80, 0, {},
         {
             {T, 12, at(5, 50), at(21, 50)},
         }},
        {8, 10, 80, 3, {},
         {
             {M, 2, at(7, 10), at(13, 0)},
             {M, 3, at(6, 0), at(16, 0), {}, u"동대구"},
             {M, 2, at(8, 0), at(17, 0), {}, u"영주"},
             {S, 1, at(9, 20), at(9, 20), {}, u"동대구"},
             {T, 3, at(6, 20), at(18, 0), {}, u"철암"},
             {M, 1, at(22, 10), at(22, 10)},
         }},
        {9, 10, 80, 4, {},
         {
             {S, 4, at(7, 30), at(17, 30)},
             {M, 14, at(5, 40), at(21, 30)},
             {M, 1, at(23, 0), at(23, 0)},
             {M, 3, at(6, 30), at(19, 30), {}, u"제천"},
             {T, 2, at(7, 0), at(15, 0), u"제천", u"태백"},
             {M, 2, at(20, 0), at(22, 0), {}, {}, "111", Ways::DownOnly},
             {M, 2, at(14, 0), at(18, 0), {}, {}, "001", Ways::UpOnly},
         }},
        {10, 10, 95, 0, {},
         {
             {M, 6, at(6, 0), at(20, 0)},
             {S, 2, at(8, 30), at(15, 30)},
             {T, 3, at(6, 30), at(18, 30), u"포항"},
             {M, 2, at(7, 0), at(17, 0), u"경주"},
         }},
        {11, 10, 80, 1, {},
         {
             {M, 7, at(6, 0), at(20, 0)},
             {S, 2, at(8, 0), at(16, 0)},
             {S, 1, at(12, 0), at(12, 0), {}, u"안동"},
             {M, 3, at(7, 0), at(18, 0), {}, u"원주"},
             {M, 2, at(10, 0), at(19, 0), {}, u"제천"},
             {T, 2, at(6, 30), at(14, 30), u"제천", u"영주"},
             {M, 1, at(22, 20), at(22, 20), {}, u"안동"},
             {M, 1, at(9, 30), at(9, 30), {}, {}, "010", Ways::DownOnly},
             {M, 1, at(7, 0), at(7, 0), {}, {}, "002", Ways::UpOnly},
         }},
        {12, 10, 90, 2, {},
         {
             {M, 8, at(6, 0), at(21, 0)},
             {T, 2, at(7, 0), at(15, 0), u"조치원", u"충주"},
         }},
        {13, 5, 85, 3, {},
         {
             {M, 8, at(6, 30), at(21, 30)},
             {T, 10, at(5, 40), at(22, 40)},
             {M, 2, at(8, 0), at(10, 0), {}, {}, "111", Ways::DownOnly},
             {M, 2, at(17, 0), at(19, 0), {}, {}, "001", Ways::UpOnly},
         }},
        {14, 10, 85, 4, {},
         {
             {M, 3, at(6, 0), at(17, 0)},
             {M, 2, at(8, 30), at(18, 30), {}, u"김천"},
             {T, 2, at(6, 40), at(15, 40), {}, u"점촌"},
         }},
        {15, 10, 90, 1, {},
         {
             {M, 3, at(7, 0), at(18, 0)},
             {T, 3, at(6, 20), at(20, 0), u"창원"},
         }},
        {16, 10, 100, 0, {0, 14, 36, 110, 168, 240, 262, 300, 352, 395, 410},
         {
             {K, 3, at(5, 20), at(6, 10)},
             {K, 34, at(6, 0), at(22, 0), u"서울"},
             {K, 3, at(7, 0), at(19, 0), u"서울", {}, "000", Ways::Both, Calls::MajorOnly},
             {K, 4, at(7, 30), at(20, 30), u"서울", u"동대구"},
             {K, 3, at(15, 0), at(19, 0), u"서울", {}, "111", Ways::DownOnly},
             {K, 2, at(16, 0), at(20, 0), u"서울", {}, "001", Ways::UpOnly},
             {K, 1, at(5, 30), at(5, 30), u"서울", {}, "002", Ways::UpOnly},
             {K, 1, at(21, 30), at(21, 30), u"서울", {}, "100", Ways::DownOnly},
         }},
        {17, 10, 100, 2, {0, 13, 32, 106, 164, 182, 200, 230, 248, 273, 305, 330, 324, 338, 378},
         {
             {K, 2, at(5, 30), at(6, 0), {}, {}, "000", Ways::Both, Calls::Usual, u"광주"},
             {K, 9, at(6, 20), at(21, 30), u"용산", {}, "000", Ways::Both, Calls::Usual, u"광주"},
             {K, 9, at(6, 50), at(21, 0), u"용산", u"광주"},
             {K,
              1,
              at(18, 0),
              at(18, 0),
              u"용산",
              {},
              "111",
              Ways::DownOnly,
              Calls::Usual,
              u"광주"},
             {K,
              1,
              at(17, 30),
              at(17, 30),
              u"용산",
              {},
              "001",
              Ways::UpOnly,
              Calls::Usual,
              u"광주"},
         }},
        {20, 10, 95, 2, {},
         {
             {S, 2, at(7, 40), at(14, 0), {}, u"진주"},
             {M, 5, at(6, 30), at(21, 30)},
             {M, 1, at(22, 40), at(22, 40)},
             {T, 1, at(8, 10), at(8, 10), {}, u"마산"},
         }},
        {21, 10, 95, 3, {},
         {
             {S, 2, at(8, 10), at(15, 10)},
             {M, 4, at(6, 50), at(21, 20)},
             {M, 1, at(23, 10), at(23, 10)},
         }},
        {22, 10, 95, 4, {},
         {
             {S, 2, at(9, 10), at(16, 10)},
             {M, 3, at(7, 20), at(20, 50)},
             {M, 1, at(22, 0), at(22, 0), {}, {}, "111", Ways::DownOnly},
             {M, 1, at(15, 0), at(15, 0), {}, {}, "001", Ways::UpOnly},
         }},
        {23, 10, 95, 1, {},
         {
             {S, 4, at(6, 40), at(19, 40)},
             {M, 5, at(6, 10), at(21, 10)},
             {M, 1, at(23, 20), at(23, 20)},
         }},
        {24, 10, 90, 3, {},
         {
             {S, 1, at(8, 0), at(8, 0)},
             {M, 6, at(6, 30), at(20, 30)},
             {T, 1, at(9, 0), at(9, 0), {}, u"청주"},
         }},
        {25, 10, 95, 2, {},
         {
             {T, 5, at(5, 50), at(20, 50)},
             {M, 4, at(7, 0), at(19, 0)},
         }},
        {26, 10, 85, 0, {},
         {
             {M, 3, at(6, 0), at(15, 0)},
             {T, 1, at(8, 0), at(8, 0), u"순천"},
         }},
        {27, 10, 80, 1, {},
         {
             {M, 2, at(6, 30), at(12, 30)},
             {M, 1, at(21, 40), at(21, 40)},
         }},
        {28, 10, 80, 0, {},
         {
             {M, 3, at(7, 0), at(14, 0)},
             {S, 1, at(8, 30), at(8, 30)},
             {M, 1, at(22, 30), at(22, 30)},
         }},
        {29, 10, 95, 4, {},
         {
             {M, 4, at(6, 20), at(19, 20)},
             {S, 1, at(9, 40), at(9, 40)},
             {M, 1, at(22, 20), at(22, 20)},
             {T, 2, at(6, 50), at(17, 20), u"서광주"},
         }},
    };
    // clang-format on
    return kPlans;
}

// Returns a pointer into the static table, valid for the life of the program, or null for a line
// without a plan, such as 18.
const LinePlan* findPlan(int line) {
    for (const LinePlan& plan : linePlans()) {
        if (plan.line == line)
            return &plan;
    }
    return nullptr;
}

// Where every 새마을 and every 무궁화 calls.
constexpr std::u16string_view kMajorStations[] = {
    u"서울",   u"영등포", u"수원", u"평택",   u"천안",     u"조치원", u"대전", u"영동",   u"김천",
    u"구미",   u"동대구", u"밀양", u"삼랑진", u"구포",     u"부산",   u"경주", u"서대전", u"논산",
    u"익산",   u"김제",   u"정읍", u"장성",   u"송정리",   u"나주",   u"목포", u"광주",   u"전주",
    u"남원",   u"순천",   u"여수", u"진영",   u"창원",     u"포항",   u"마산", u"진주",   u"하동",
    u"광양",   u"보성",   u"청주", u"충주",   u"온양온천", u"예산",   u"홍성", u"대천",   u"청량리",
    u"원주",   u"제천",   u"영주", u"안동",   u"영천",     u"용산",   u"동해", u"강릉",   u"태백",
    u"울산",   u"해운대", u"여천", u"진해",   u"남춘천",   u"상주",   u"점촌", u"동래",   u"부전",
    u"정동진", u"신탄리", u"문산", u"도라산", u"동두천",   u"장항",   u"군산",
};

// Where every KTX calls on its way; at the other stations of the KTX lines about half do.
// 광명 lies on the high-speed lines only: calling there keeps a KTX out of the files of the
// older lines, whose stations it otherwise shares.
constexpr std::u16string_view kKtxMajorStations[] = {
    u"서울",   u"대전", u"동대구", u"부산", u"서대전", u"익산",
    u"송정리", u"목포", u"광주",   u"용산", u"광명",
};

// A plain linear search on the exact name, which is enough for lists of this length.
bool contains(std::span<const std::u16string_view> names, std::u16string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Half of the other stations are middling ones where most 무궁화 call. Chosen by the code, so
// that a station is of the same kind on every line.
bool isMiddling(std::u16string_view code) {
    // The seed is mixed in so that this choice is unrelated to other uses of the same code's hash.
    // No generator is involved, so asking does not disturb a service's draws.
    return mix(hashCode(code) ^ kSeed) % 100 < 50;
}

// One place on a line as the generator sees it. The two views borrow their text from the station
// table.
struct Stop {
    std::u16string_view name;
    std::u16string_view code;
    int km10;  // tenths of a kilometre from the line's first stop
};

// Decides whether a train calls at a station between its first and last. A draw is made only when
// the answer is really left to chance, so moving a station into or out of the major lists also
// shifts the later draws of the same service.
bool callsAt(const Service& service, const Stop& stop, Random& random) {
    // Tested before the class rules, so it overrides even a major station and uses no draw.
    if (stop.name == service.avoid)
        return false;
    const bool majorOnly = service.calls == Calls::MajorOnly;
    switch (service.trainClass) {
        case TrainClass::Ktx:
            if (contains(kKtxMajorStations, stop.name))
                return true;
            // The order of the operands matters: for a MajorOnly service the left side is false
            // and no draw is taken.
            return !majorOnly && random.chance(50);
        case TrainClass::Saemaul:
            if (contains(kMajorStations, stop.name))
                return true;
            // Only a middling station costs a draw here; at a minor one the answer is already no.
            return !majorOnly && isMiddling(stop.code) && random.chance(15);
        case TrainClass::Mugunghwa:
            if (contains(kMajorStations, stop.name))
                return true;
            // Unlike the case above, minor stations are drawn for too, at 30 in 100 against 85 for
            // middling ones.
            return !majorOnly && random.chance(isMiddling(stop.code) ? 85 : 30);
        case TrainClass::Tongil:
            return true;
    }
    // Reached by no enumerator, since each case returns; it gives the function a value on every
    // path.
    return true;
}

// The line's stops in Down order. A station listed twice in a row is one stop, so that no code
// stands twice in a file.
std::vector<Stop> lineStops(const LinePlan& plan, std::string& error) {
    // The order of the rows in the station table becomes the Down order of the stops. An empty
    // result means that the line cannot be generated.
    std::vector<Stop> stops;
    for (const LineStationRow& row : lineStationTable()) {
        // The table holds the rows of all lines together with heading rows, which are no stations.
        if (row.line != plan.line || isHeaderRow(row))
            continue;
        // Compares with the last stop kept, so only neighbouring repeats merge; the same code
        // further along the line would stay a second stop.
        if (!stops.empty() && stops.back().code == row.stationCode)
            continue;
        stops.push_back({row.stationName, row.stationCode, 0});
    }
    if (!plan.km.empty()) {
        // Without this check a change in the station table would pair distances with the wrong
        // stops, or read past the end of the list.
        if (plan.km.size() != stops.size()) {
            error =
                "the distances of line " + std::to_string(plan.line) + " do not match its stops";
            return {};
        }
        // The plan gives whole kilometres and Stop keeps tenths: 14 becomes 140.
        for (std::size_t i = 0; i < stops.size(); ++i)
            stops[i].km10 = plan.km[i] * 10;
        return stops;
    }
    // Starts at the second stop; the first keeps the 0 it was made with, and each later one adds a
    // stretch to the one before.
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // The same stretch is as long on every line that runs it.
        const auto [low, high] = std::minmax(stops[i - 1].code, stops[i].code);
        // The codes are put in order first, so a pair gives the same hash whichever of the two
        // comes first on the line. The factor 31 keeps the two hashes from playing equal parts in
        // the sum.
        const std::uint64_t h = mix(hashCode(low) * 31 + hashCode(high));
        // 50 + h % 101 lies in 50 to 150, that is 5.0 to 15.0 km. With a remainder of 37 and a
        // kmScale of 5 it is 87 * 5 / 10 = 43, or 4.3 km.
        const int stretch = static_cast<int>(50 + h % 101) * plan.kmScale / 10;
        stops[i].km10 = stops[i - 1].km10 + stretch;
    }
    return stops;
}

// Past the first test the service runs one way, and the two comparisons must agree: DownOnly with
// Down is true == true, UpOnly with Up is false == false.
bool runsIn(const Service& service, Direction direction) {
    return service.ways == Ways::Both ||
           (service.ways == Ways::DownOnly) == (direction == Direction::Down);
}

// Counts trains from the plan alone, without generating them, so numberBase can place a line
// without working out the lines before it.
int trainsOfClass(const LinePlan& plan, TrainClass trainClass, Direction direction) {
    int count = 0;
    for (const Service& service : plan.services) {
        if (service.trainClass == trainClass && runsIn(service, direction))
            count += service.count;
    }
    return count;
}

// Each line has a block of numbers per class, in line order: Down trains take the odd numbers
// of the block, Up trains the even ones.
int numberBase(int line, TrainClass trainClass) {
    int base = classInfo(trainClass).firstNumber;
    for (const LinePlan& plan : linePlans()) {
        if (plan.line == line)
            break;
        // The larger direction sets the size of the block, since odd and even numbers are used up
        // separately and the busier direction must fit.
        const int most = std::max(trainsOfClass(plan, trainClass, Direction::Down),
                                  trainsOfClass(plan, trainClass, Direction::Up));
        base += 2 * most;
    }
    return base;
}

// Fills from the right and keeps leading zeros: 15 gives 0015. It expects 0 to 9999; higher digits
// would be dropped without notice.
std::string fourDigits(int value) {
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value /= 10)
        text[static_cast<std::size_t>(i)] = '0' + value % 10;
    return text;
}

// HHMM; from midnight on the leading 0 becomes 3 (00:15 is 3015), up to 09:59 the next day.
std::optional<std::string> timeCell(int minutes) {
    // Hours and minutes are set side by side as one decimal number: 1330 minutes is 22 * 100 + 10,
    // written 2210.
    if (minutes < 24 * 60)
        return fourDigits(minutes / 60 * 100 + minutes % 60);
    const int next = minutes - 24 * 60;
    // The leading 3 replaces the tens digit of the hour, so only hours 0 to 9 can be written. The
    // last time that fits is 3959, and from 10:00 on there is no value.
    if (next >= 10 * 60)
        return std::nullopt;
    return fourDigits(3000 + next / 60 * 100 + next % 60);
}

// A train while its file is being put together: it carries the keys of the sort, and gets its
// number only once the sort has fixed its place.
struct Train {
    std::int64_t order;  // seconds: its departure from the file's first station, had it run there
    int rank;
    std::size_t service;
    // Its place within its service. Together with `service` it is unique in a file, which settles
    // the last ties of the sort.
    int index;
    TrainClass trainClass;
    std::string runCode;
    std::vector<std::string> cells;  // per station in file order: "" not running, "9999" passing
    std::vector<int> minutes;        // per station in file order: when it calls there, or -1
};

// A train of the set, as it runs: the file whose plan made it, and its calls.
struct SampleTrain {
    int line;
    Direction direction;
    TrainClass trainClass;
    std::string days;
    gtfs::Train train;
};

// Tenths of a km at km/h into whole seconds, since 3600 / 10 is 360: 100 (10 km) at 95 km/h is
// 36000 / 95 = 378. The fraction is cut off, and the speed must not be 0.
int runSeconds(int km10, int speedKmh) {
    return km10 * 360 / speedKmh;
}

// The trains that the plan of `line` runs in `direction`, in their file's order and numbered.
std::optional<std::vector<SampleTrain>> homeTrains(int line, Direction direction,
                                                   std::string& error) {
    // Both must hold: the line has files and there is a plan to fill them from.
    const LinePlan* plan = hasTimetableFile(line) ? findPlan(line) : nullptr;
    if (plan == nullptr) {
        error = "line " + std::to_string(line) + " has no timetable files";
        return std::nullopt;
    }
    std::vector<Stop> stops = lineStops(*plan, error);
    if (stops.empty())
        return std::nullopt;
    const bool down = direction == Direction::Down;
    // From here on every index is a row position in the file. In the Up file the distances
    // therefore fall along the list, so differences are taken with std::abs.
    if (!down)
        std::reverse(stops.begin(), stops.end());
    const int n = static_cast<int>(stops.size());
    const std::string where =
        "line " + std::to_string(line) + " " + std::string(directionName(direction));

    // Turns a section's end into an index: the fallback for an unnamed end, -1 for a name that is
    // not on the line, which the caller tells apart from the fallback.
    auto indexOf = [&](std::u16string_view name, int fallback) {
        if (name.empty())
            return fallback;
        for (int i = 0; i < n; ++i) {
            if (stops[static_cast<std::size_t>(i)].name == name)
                return i;
        }
        return -1;
    };

    std::vector<Train> trains;
    // Shared by all services of this file, so a service listed earlier keeps its minute and a
    // later one gives way.
    std::set<std::pair<int, int>> taken;  // (first stop, minute): one departure each
    for (std::size_t s = 0; s < plan->services.size(); ++s) {
        const Service& service = plan->services[s];
        if (!runsIn(service, direction))
            continue;
        const ClassInfo& info = classInfo(service.trainClass);
        // In file order: the Up file lists the stops the other way round.
        const int downFrom = indexOf(service.from, down ? 0 : n - 1);
        // Unnamed ends fall back to the Down order's ends, which in the Up file are swapped:
        // `from` is then the last index and `to` is 0. The next two lines turn the pair into the
        // direction of travel.
        const int downTo = indexOf(service.to, down ? n - 1 : 0);
        const int start = down ? downFrom : downTo;
        const int end = down ? downTo : downFrom;
        // An unknown name, a section given backwards and a section of a single stop all end here.
        if (downFrom < 0 || downTo < 0 || start >= end) {
            error = where + ": a section that is not on the line";
            return std::nullopt;
        }
        // Line, direction and service index occupy separate bits of the seed, so each service has
        // its own sequence. A service appended to a plan leaves the draws of those before it as
        // they were; one inserted in the middle shifts the index of those after it.
        Random random(mix(kSeed ^ (static_cast<std::uint64_t>(line) << 24) ^
                          (static_cast<std::uint64_t>(down) << 16) ^ s));
        for (int i = 0; i < service.count; ++i) {
            // Spaces the trains evenly with both ends of the window used: 3 trains from 06:40 to
            // 16:00 are planned at 400, 680 and 960. A single train skips the step, which would
            // divide by zero.
            int planned = service.first;
            if (service.count > 1)
                planned += i * (service.last - service.first) / (service.count - 1);
            planned += random.between(-4, 4);
            // Rounds to the nearest five minutes before adding the line's offset: 682 becomes 680
            // and 683 becomes 685.
            int departure = (planned + 2) / 5 * 5 + plan->minuteOffset;
            departure = std::clamp(departure, 0, 24 * 60 - 1);
            // Steps on one minute at a time to the first free one. This ends because the set is
            // finite, and the result may leave the five-minute pattern.
            while (taken.count({start, departure}) != 0)
                ++departure;
            taken.insert({start, departure});
            // Integer steps from left to right: 105 km/h at 95 percent is 99, and a draw of 104
            // makes it 99 * 104 / 100 = 102. One speed holds for the whole run.
            const int speed =
                info.speedKmh * plan->speedPercent / 100 * random.between(96, 104) / 100;

            Train train{0,
                        info.rank,
                        s,
                        i,
                        service.trainClass,
                        std::string(service.days) + info.digit,
                        std::vector<std::string>(static_cast<std::size_t>(n)),
                        std::vector<int>(static_cast<std::size_t>(n), -1)};
            // Takes trains that start further along back to the file's first station, so they can
            // be compared with those that start there. Leaving at 07:00 from 50 km on at 100 km/h
            // gives 25200 - 1800 = 23400, or 06:30. Stops are not counted, and the result may be
            // negative.
            train.order =
                std::int64_t{departure} * 60 -
                runSeconds(std::abs(stops[static_cast<std::size_t>(start)].km10 - stops[0].km10),
                           speed);
            // The running clock, kept in seconds and never rounded itself, so that rounding to
            // minutes does not add up along the line.
            int seconds = departure * 60;
            // The last stop called at, not the neighbouring one; distances are measured from it.
            int previous = start;
            for (int k = start; k <= end; ++k) {
                std::string& cell = train.cells[static_cast<std::size_t>(k)];
                // The ends are tested first, so they are served without a draw and whatever
                // callsAt would say.
                if (k != start && k != end &&
                    !callsAt(service, stops[static_cast<std::size_t>(k)], random)) {
                    cell = "9999";
                    // Leaves `previous` and the clock alone: the next call covers the whole
                    // distance since the last one, with no time lost here.
                    continue;
                }
                if (k != start) {
                    const int km10 = std::abs(stops[static_cast<std::size_t>(k)].km10 -
                                              stops[static_cast<std::size_t>(previous)].km10);
                    // Example: from 07:00, 10 km at 95 km/h in a Mugunghwa is 378 + 80 seconds,
                    // plus 40 standing, so the clock reads 25698.
                    seconds += runSeconds(km10, speed) + info.stopSeconds;
                    // With the standing time included the clock gives the departure. At the last
                    // stop nothing is added, so there it gives the arrival.
                    if (k != end)
                        seconds += info.dwellSeconds;
                }
                previous = k;
                // Adding 30 rounds to the nearest minute: 25698 becomes 428, or 07:08. The count
                // runs on past 1440 after midnight, which both timeCell and clockText rely on.
                train.minutes[static_cast<std::size_t>(k)] = (seconds + 30) / 60;
                const std::optional<std::string> time = timeCell((seconds + 30) / 60);
                if (!time) {
                    error = where + ": a train runs on past 09:59 the next day";
                    return std::nullopt;
                }
                cell = *time;
            }
            trains.push_back(std::move(train));
        }
    }
    // One column is the station code, and station rows begin at row 2, so the grid has one column
    // and two rows fewer to give.
    if (trains.size() > static_cast<std::size_t>(kGridColumns - 1) || n > kGridRows - 2) {
        error = where + ": more trains or stations than a file holds";
        return std::nullopt;
    }
    // Only the first eight passing trains of a file count in a look-up, so the columns follow
    // the order in which the trains pass.
    std::sort(trains.begin(), trains.end(), [](const Train& a, const Train& b) {
        // The service and index make every key different. std::sort may order equal elements as it
        // likes, and without a complete order the files could differ between library
        // implementations.
        return std::tie(a.order, a.rank, a.service, a.index) <
               std::tie(b.order, b.rank, b.service, b.index);
    });

    std::vector<SampleTrain> numbered;
    int counts[4] = {};
    for (const Train& train : trains) {
        const ClassInfo& info = classInfo(train.trainClass);
        // Counts within the class in the sorted order, so numbers of a class rise from left to
        // right in the file.
        const int k = counts[static_cast<int>(train.trainClass)]++;
        // Down trains get base + 1, + 3, + 5 and Up trains base + 2, + 4, + 6, so the two files of
        // a line never share a number. The base itself is not given to a train.
        const int number = numberBase(line, train.trainClass) + 2 * k + (down ? 1 : 2);
        // Running over would take numbers that belong to the next class, and ids would repeat.
        if (number > info.lastNumber) {
            error = where + ": train numbers run out of their range";
            return std::nullopt;
        }
        SampleTrain sample{line, direction, train.trainClass, train.runCode.substr(0, 3), {}};
        sample.train.id = "T" + fourDigits(number);
        sample.train.runCode = train.runCode;
        sample.train.number = fourDigits(number);
        for (int k2 = 0; k2 < n; ++k2) {
            const int minutes = train.minutes[static_cast<std::size_t>(k2)];
            // -1 marks stations outside the section and those passed without stopping; neither
            // becomes a call.
            if (minutes >= 0) {
                sample.train.calls.push_back(
                    {gtfs::stationByName(stops[static_cast<std::size_t>(k2)].name), minutes});
            }
        }
        numbered.push_back(std::move(sample));
    }
    return numbered;
}

// Every train of the set, in line order, Up before Down, and the files they make when each is
// placed by the rules of the importer: a train goes into the file of every line it runs along,
// so the set answers like the same trains imported from a feed.
struct SampleSet {
    // On failure the trains may be an incomplete list, so they and `built` mean something only
    // while `error` is empty.
    std::vector<SampleTrain> trains;
    gtfs::TimetableSetBuilder::Built built;
    std::string error;
};

const SampleSet& sampleSet() {
    // Built on the first call and kept, as one file needs the trains of every line. The language
    // makes this initialisation happen once even with several threads, and a failure is kept too:
    // later calls report the same error without a new attempt.
    static const SampleSet kSet = [] {
        SampleSet set;
        gtfs::TimetableSetBuilder builder;
        for (const TimetableFileId& file : kTimetableFiles) {
            std::optional<std::vector<SampleTrain>> trains =
                homeTrains(file.line, file.direction, set.error);
            if (!trains)
                return set;
            for (SampleTrain& train : *trains) {
                // Has to come before the move below, which empties the train.
                if (builder.add(train.train).empty()) {
                    set.error = train.train.id + " runs along no line";
                    return set;
                }
                set.trains.push_back(std::move(train));
            }
        }
        // Called once, after every train has been added, because a train can belong to files of
        // lines other than the one whose plan made it.
        set.built = builder.build();
        // A train left out of a file would make the files and the feed disagree, so it counts as a
        // failure of the whole set.
        if (!set.built.dropped.empty())
            set.error = set.built.dropped.front().file + ": more trains than a file holds";
        return set;
    }();
    return kSet;
}

}  // namespace

std::optional<std::string> generateTimetable(int line, Direction direction, std::string& error) {
    // Line and name are checked before sampleSet is touched, so a wrong line is reported without
    // building everything.
    const std::optional<std::string> name = timetableFileName(line, direction);
    if (!name || findPlan(line) == nullptr) {
        error = "line " + std::to_string(line) + " has no timetable files";
        return std::nullopt;
    }
    const SampleSet& set = sampleSet();
    if (!set.error.empty()) {
        error = set.error;
        return std::nullopt;
    }
    // Looks the file up by name, since the builder's list is not assumed to be in any order. The
    // bytes are returned as a copy, and the cached set stays unchanged.
    for (const auto& file : set.built.files) {
        if (file.name == *name)
            return file.bytes;
    }
    error = *name + ": not built";
    return std::nullopt;
}

bool writeTimetableSet(const std::filesystem::path& folder, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    // The test that decides. The code from create_directories is not looked at, because a folder
    // that already exists is just as good.
    if (!std::filesystem::is_directory(folder, code)) {
        error = folder.string() + ": not a folder that can be written";
        return false;
    }
    for (const TimetableFileId& file : kTimetableFiles) {
        const std::optional<std::string> text = generateTimetable(file.line, file.direction, error);
        if (!text)
            return false;
        // The name can be dereferenced here: generateTimetable has succeeded, and it fails when
        // there is no name.
        const std::filesystem::path path = folder / *timetableFileName(file.line, file.direction);
        // Binary mode keeps the line ends as generated; text mode would change them on Windows. An
        // older file of the same name is replaced.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text->data(), static_cast<std::streamsize>(text->size()));
        // Closing before the test matters: buffered bytes are written out here, and a full disk
        // may show only now. Files written before a failure stay in the folder.
        out.close();
        if (!out) {
            error = path.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

namespace {

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b becomes "a""b".
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// The hour is not wrapped at midnight, as GTFS counts on within the service day: 1455 minutes is
// 24:15:00. The timetable files write the same moment as 3015.
std::string clockText(int minutes) {
    const std::string hh = std::to_string(minutes / 60);
    const std::string mm = std::to_string(minutes % 60);
    return (hh.size() < 2 ? "0" : "") + hh + ":" + (mm.size() < 2 ? "0" : "") + mm + ":00";
}

// Made-up coordinates within the peninsula, the same for a station every time.
std::string coordinate(std::u16string_view name, int salt, int low, int span) {
    // The salt separates the two coordinates of one name; with equal salts latitude and longitude
    // would come from the same hash.
    const std::uint64_t h = mix(hashCode(name) * 7 + static_cast<std::uint64_t>(salt));
    // Counts millionths of a degree below `span` degrees, so low 34 and span 4 give 34.000000 to
    // 37.999999. The product is an int, which limits span to about 2000.
    const int micro = static_cast<int>(h % static_cast<std::uint64_t>(span * 1000000));
    std::string fraction = std::to_string(micro % 1000000);
    // Restores the zeros that to_string leaves out: 5 must read 000005, or the point would stand
    // before the wrong digit. The remainder has at most six digits, so the subtraction cannot
    // wrap.
    fraction.insert(0, 6 - fraction.size(), '0');
    return std::to_string(low + micro / 1000000) + "." + fraction;
}

// Ties the day letters of a RunCode to a GTFS service id and its seven weekday flags.
struct DayPattern {
    std::string_view days;  // the RunCode's day letters
    std::string_view service;
    std::string_view weekdays;  // monday to sunday
};

// The flags run from Monday to Sunday in the order of the calendar header, and are copied into the
// row as one piece of text.
constexpr DayPattern kPatterns[] = {
    {"000", "daily", "1,1,1,1,1,1,1"},       {"100", "fri", "0,0,0,0,1,0,0"},
    {"010", "sat", "0,0,0,0,0,1,0"},         {"001", "sun", "0,0,0,0,0,0,1"},
    {"002", "mon", "1,0,0,0,0,0,0"},         {"011", "sat-sun", "0,0,0,0,0,1,1"},
    {"111", "fri-sat-sun", "0,0,0,0,1,1,1"}, {"101", "fri-sun", "0,0,0,0,1,0,1"},
};

// Returns null for letters without a row, which generateFeed reports as an error; a trip would
// otherwise name a service that does not exist.
const DayPattern* patternOf(std::string_view days) {
    for (const DayPattern& p : kPatterns) {
        if (p.days == days)
            return &p;
    }
    return nullptr;
}

// Route ids in the order of TrainClass; trips pick theirs by the enumerator's value. The names
// below must keep the same order.
constexpr std::string_view kRoutes[] = {"KTX", "SAEMAUL", "MUGUNGHWA", "TONGIL"};
constexpr std::u16string_view kRouteNames[] = {u"KTX", u"새마을", u"무궁화", u"통일호"};

}  // namespace

// Gives file names with their full contents, all in memory, or no value and a reason in `error`.
std::optional<std::map<std::string, std::string>> generateFeed(std::string& error) {
    const SampleSet& set = sampleSet();
    if (!set.error.empty()) {
        error = set.error;
        return std::nullopt;
    }
    std::map<std::string, std::string> files;
    files["agency.txt"] =
        "agency_id,agency_name,agency_url,agency_timezone,agency_lang\r\n"
        "TAVIMO," +
        toUtf8(u"타비모 견본 철도") + ",https://tavimo.example.org,Asia/Seoul,ko\r\n";

    // The references into the map stay valid while further files are added, because std::map does
    // not move its elements.
    std::string& stops = files["stops.txt"];
    stops = "stop_id,stop_name,stop_lat,stop_lon\r\n";
    for (int station = 0; station < gtfs::stationCount(); ++station) {
        const std::u16string_view name = gtfs::stationName(station);
        // The id is made from the station's index, and stop_times builds it the same way from
        // call.station; the two must change together.
        stops += "S" + fourDigits(station) + "," + csvField(toUtf8(name)) + "," +
                 coordinate(name, 1, 34, 4) + "," + coordinate(name, 2, 126, 3) + "\r\n";
    }

    std::string& routes = files["routes.txt"];
    routes = "route_id,agency_id,route_short_name,route_long_name,route_type\r\n";
    for (std::size_t i = 0; i < std::size(kRoutes); ++i) {
        // In GTFS a route_type of 2 means rail.
        routes += std::string(kRoutes[i]) + ",TAVIMO," + toUtf8(kRouteNames[i]) + "," +
                  toUtf8(kRouteNames[i]) + " " + toUtf8(u"견본 열차") + ",2\r\n";
    }

    // Holds views into kPatterns, which outlive the function, and decides which calendar rows are
    // written.
    std::set<std::string_view> used;
    std::string& trips = files["trips.txt"];
    std::string& times = files["stop_times.txt"];
    trips = "route_id,service_id,trip_id,trip_short_name,direction_id\r\n";
    times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n";
    for (const SampleTrain& sample : set.trains) {
        const DayPattern* pattern = patternOf(sample.days);
        if (pattern == nullptr) {
            error = sample.train.id + ": running days that no calendar row says";
            return std::nullopt;
        }
        used.insert(pattern->days);
        // The class gives the route, the day letters the service, and the train id joins the trip
        // to its rows in stop_times.
        trips += std::string(kRoutes[static_cast<int>(sample.trainClass)]) + "," +
                 std::string(pattern->service) + "," + sample.train.id + "," + sample.train.number +
                 "," + (sample.direction == Direction::Down ? "0" : "1") + "\r\n";
        // Starts again for each trip, so stop_sequence runs 1, 2, 3 in the order of travel.
        int sequence = 0;
        for (const gtfs::Call& call : sample.train.calls) {
            // Only one minute is kept per call, so arrival and departure are written alike.
            const std::string at = clockText(call.minutes);
            times += sample.train.id + "," + at + "," + at + ",S" + fourDigits(call.station) + "," +
                     std::to_string(++sequence) + "\r\n";
        }
    }

    std::string& calendar = files["calendar.txt"];
    calendar =
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,"
        "end_date\r\n";
    for (const DayPattern& p : kPatterns) {
        // Goes through the table rather than the set, so rows come in table order and only
        // services that some trip names are listed.
        if (used.count(p.days) != 0) {
            calendar +=
                std::string(p.service) + "," + std::string(p.weekdays) + ",20260105,20261227\r\n";
        }
    }
    return files;
}

bool writeFeed(const std::filesystem::path& folder, std::string& error) {
    // The whole feed is made before the disk is touched, so a failure in generating it leaves the
    // folder as it was.
    const auto files = generateFeed(error);
    if (!files)
        return false;
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (!std::filesystem::is_directory(folder, code)) {
        error = folder.string() + ": not a folder that can be written";
        return false;
    }
    for (const auto& [name, bytes] : *files) {
        const std::filesystem::path path = folder / name;
        // The contents already hold carriage return and line feed; text mode on Windows would
        // double the carriage return.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            error = path.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

}  // namespace tavimo::sample
