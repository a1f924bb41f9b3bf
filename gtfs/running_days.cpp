#include "gtfs/running_days.h"

#include <algorithm>
#include <array>
#include <set>

#include "common/text.h"
#include "gtfs/csv_table.h"

namespace tavimo::gtfs {
namespace {

constexpr int kLongestCalendar = 100 * 366;
constexpr unsigned kEveryDay = 127;
constexpr std::u16string_view kWeekdays = u"월화수목금토일";

struct ClassOfDigit {
    std::u16string_view prefix;
    std::u16string_view name;
};
constexpr std::array<ClassOfDigit, 4> kClasses = {{
    {u"(무)", u"무궁화"},
    {u"(새)", u"새마을"},
    {u"(K)", u"KTX"},
    {u"(통)", u"통일호"},
}};

bool validPattern(unsigned mask, char digit) {
    return mask >= 1 && mask <= kEveryDay && digit >= '0' && digit <= '3';
}

int dayCount(unsigned mask) {
    int n = 0;
    for (int d = 0; d < 7; ++d)
        n += static_cast<int>(mask >> d & 1U);
    return n;
}

// The first day of the one run of days in a row the mask is, Sunday followed by Monday; -1
// when the days are not one run (or are every day).
int ringRunStart(unsigned mask) {
    if (mask == 0 || mask == kEveryDay)
        return -1;
    int start = -1;
    for (int d = 0; d < 7; ++d) {
        const bool on = (mask >> d & 1U) != 0;
        const bool before = (mask >> ((d + 6) % 7) & 1U) != 0;
        if (on && !before) {
            if (start >= 0)
                return -1;  // a second run
            start = d;
        }
    }
    return start;
}

std::u16string daysListed(unsigned mask) {
    std::u16string text;
    for (std::size_t d = 0; d < 7; ++d) {
        if ((mask >> d & 1U) != 0)
            text.push_back(kWeekdays[d]);
    }
    return text;
}

}  // namespace

bool calendarRange(const Feed& feed, int& low, int& high) {
    bool any = false;
    auto widen = [&](int a, int b) {
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    };
    for (const Service& s : feed.services) {
        if (s.hasCalendar && s.start <= s.end)
            widen(s.start, s.end);
        for (const auto& [day, type] : s.exceptions) {
            if (type == 1)
                widen(day, day);
        }
    }
    return any;
}

bool anyServiceWithin(const Feed& feed, int first, int last) {
    for (const Service& s : feed.services) {
        if (s.hasCalendar && s.start <= last && s.end >= first)
            return true;
        for (const auto& [day, type] : s.exceptions) {
            if (type == 1 && day >= first && day <= last)
                return true;
        }
    }
    return false;
}

// Weekday flags are counted through one difference array per weekday, dates one by one (the
// last line of a date holds).
std::optional<Week> busiestWeek(const Feed& feed, const std::vector<int>& tripsOf) {
    int low = 0, high = 0;
    if (!calendarRange(feed, low, high))
        return std::nullopt;
    low -= weekday(low);  // the Monday of the first week
    high = std::min(high, low + kLongestCalendar);
    const auto size = static_cast<std::size_t>(high - low + 2);
    std::vector<long long> perDay(size);
    std::array<std::vector<long long>, 7> starts;
    for (auto& s : starts)
        s.assign(size, 0);
    for (std::size_t i = 0; i < feed.services.size() && i < tripsOf.size(); ++i) {
        const Service& s = feed.services[i];
        const int trips = tripsOf[i];
        if (trips == 0)
            continue;
        if (s.hasCalendar && s.start <= s.end && s.start <= high && s.end >= low) {
            const auto a = static_cast<std::size_t>(std::max(s.start, low) - low);
            const auto b = static_cast<std::size_t>(std::min(s.end, high) - low + 1);
            for (int d = 0; d < 7; ++d) {
                if ((s.weekdays >> d & 1U) != 0) {
                    starts[static_cast<std::size_t>(d)][a] += trips;
                    starts[static_cast<std::size_t>(d)][b] -= trips;
                }
            }
        }
        std::vector<std::pair<int, int>> dates = s.exceptions;
        std::stable_sort(dates.begin(), dates.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (std::size_t k = 0; k < dates.size(); ++k) {
            const int day = dates[k].first;
            if ((k + 1 < dates.size() && dates[k + 1].first == day) || day < low || day > high)
                continue;
            const bool byCalendar = s.hasCalendar && day >= s.start && day <= s.end &&
                                    (s.weekdays >> weekday(day) & 1U) != 0;
            const bool runs = dates[k].second == 1;
            if (runs != byCalendar)
                perDay[static_cast<std::size_t>(day - low)] += runs ? trips : -trips;
        }
    }
    std::array<long long, 7> running{};
    std::optional<Week> best;
    long long week = 0;
    for (int d = low; d <= high; ++d) {
        const auto i = static_cast<std::size_t>(d - low);
        for (std::size_t w = 0; w < 7; ++w)
            running[w] += starts[w][i];
        week += perDay[i] + running[static_cast<std::size_t>(weekday(d))];
        if (weekday(d) == 6) {
            if (!best || week > best->runs)
                best = Week{d - 6, week};
            week = 0;
        }
    }
    if (!best)
        best = Week{low, week};
    return best;
}

DaysRead chooseDays(const Feed& feed, std::optional<int> date, std::optional<int> weekOf,
                    const std::vector<int>& railTripsOfService) {
    DaysRead read;
    if (date || weekOf) {
        read.firstDay = date ? *date : *weekOf;
        read.days = date ? 1 : 7;
        read.why = date ? "the day given by --date" : "the week given by --week-of";
        if (!anyServiceWithin(feed, read.firstDay, read.firstDay + read.days - 1)) {
            int low = 0, high = 0;
            const std::string asked = (date ? "--date " : "--week-of ") + dateText(read.firstDay);
            if (!calendarRange(feed, low, high))
                throw OutsideCalendar(asked + ": the feed's calendar has no day at all");
            throw OutsideCalendar(asked + " is outside the feed's calendar, which runs from " +
                                  dateText(low) + " to " + dateText(high));
        }
        return read;
    }
    const std::optional<Week> week = busiestWeek(feed, railTripsOfService);
    if (!week) {
        throw FeedError("calendar.txt", 0, 0,
                        "the calendar has no day on which a service runs; choose the days with "
                        "--week-of or --date");
    }
    read.firstDay = week->first;
    read.days = 7;
    read.why = "the first Monday-to-Sunday week with the most rail trips running (" +
               std::to_string(week->runs) + " runs over its days)";
    return read;
}

// The calendar, then its exceptions, each looked at once.
unsigned runningDays(const Service& s, int first, int days) {
    unsigned mask = 0;
    for (int d = 0; d < days; ++d) {
        const int day = first + d;
        if (s.hasCalendar && day >= s.start && day <= s.end &&
            (s.weekdays >> weekday(day) & 1U) != 0) {
            mask |= 1U << d;
        }
    }
    for (const auto& [date, type] : s.exceptions) {
        if (date < first || date >= first + days)
            continue;
        const unsigned bit = 1U << (date - first);
        mask = type == 1 ? mask | bit : mask & ~bit;
    }
    unsigned weekdays = 0;
    for (int d = 0; d < days; ++d) {
        if ((mask >> d & 1U) != 0)
            weekdays |= 1U << weekday(first + d);
    }
    return weekdays;
}

std::optional<std::string> dayLetters(unsigned mask) {
    constexpr unsigned kMon = 1, kFri = 16, kSat = 32, kSun = 64;
    switch (mask) {
        case kEveryDay:
            return "000";
        case kFri:
            return "100";
        case kSat:
            return "010";
        case kSun:
            return "001";
        case kMon:
            return "002";
        case kSat | kSun:
            return "011";
        case kFri | kSat | kSun:
            return "111";
        case kFri | kSun:
            return "101";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> builtInRunCode(unsigned mask, char digit) {
    if (digit < '0' || digit > '3')
        return std::nullopt;
    const std::optional<std::string> letters = dayLetters(mask);
    if (!letters || (digit == '3' && *letters != "000"))
        return std::nullopt;
    return *letters + digit;
}

std::u16string ownRunCodeDays(unsigned mask) {
    return daysListed(mask & kEveryDay);
}

std::u16string ownRunCodeLabel(unsigned mask, char digit) {
    mask &= kEveryDay;
    std::u16string label(digit >= '0' && digit <= '3'
                             ? kClasses[static_cast<std::size_t>(digit - '0')].prefix
                             : std::u16string_view());
    const int days = dayCount(mask);
    const int start = ringRunStart(mask);
    if (mask == kEveryDay) {
        label += u"매일";
    } else if (days == 6 || (days == 5 && start < 0)) {
        label += daysListed(~mask & kEveryDay);
        label += u"제외";
    } else if (days >= 3 && start >= 0) {
        label.push_back(kWeekdays[static_cast<std::size_t>(start)]);
        label.push_back(u'~');
        label.push_back(kWeekdays[static_cast<std::size_t>((start + days - 1) % 7)]);
    } else {
        label += daysListed(mask);
    }
    return label;
}

std::string SetRunCodes::of(unsigned mask, char digit) const {
    const auto found = code.find({mask, digit});
    return found == code.end() ? std::string() : found->second;
}

SetRunCodes assignRunCodes(const std::vector<std::pair<unsigned, char>>& patterns) {
    std::set<std::pair<unsigned, char>> distinct;
    std::set<unsigned> ownMasks;
    for (const auto& [mask, digit] : patterns) {
        if (!validPattern(mask, digit))
            continue;
        distinct.insert({mask, digit});
        if (!builtInRunCode(mask, digit))
            ownMasks.insert(mask);
    }
    SetRunCodes codes;
    for (const auto& [mask, digit] : distinct) {
        if (const std::optional<std::string> builtIn = builtInRunCode(mask, digit)) {
            codes.code[{mask, digit}] = *builtIn;
            continue;
        }
        const int number =
            200 + static_cast<int>(std::distance(ownMasks.begin(), ownMasks.find(mask)));
        std::string code = std::to_string(number) + digit;
        codes.own.push_back({fromUtf8(code), ownRunCodeLabel(mask, digit),
                             std::u16string(kClasses[static_cast<std::size_t>(digit - '0')].name),
                             ownRunCodeDays(mask)});
        codes.code[{mask, digit}] = std::move(code);
    }
    std::sort(codes.own.begin(), codes.own.end(),
              [](const auto& a, const auto& b) { return a.code < b.code; });
    return codes;
}

}  // namespace tavimo::gtfs
