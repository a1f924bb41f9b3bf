/*
 * Builds a GTFS feed in memory, as table texts by file name, for a rail network with its own
 * stations. A writer first gives every station of the seven lines its stops, then appends trips
 * and their times, which look up the stops laid down before; a trip at a station not yet written
 * throws. Services are dealt out in a fixed rotation from one counter shared by all the regular
 * trips, and nothing is random, so each call gives the same text. Beside the regular trains stand
 * cases that need care: two stations of one name, platforms under a parent, trips past midnight,
 * and trips that are no train of a known class.
 */
#include "tests/support/own_network_feed.h"

#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::testing {
namespace {

// The big line: 111 stations, more than a timetable file has rows.
constexpr const char* kTrunk[] = {
    "서울",   "용산",   "영등포",      "광명",     "안양",   "수원",   "오산",     "서정리",
    "평택",   "성환",   "천안",        "천안아산", "오송",   "조치원", "전의",     "부강",
    "신탄진", "대전",   "옥천",        "이원",     "지탄",   "심천",   "영동",     "황간",
    "추풍령", "김천",   "김천 (구미)", "구미",     "약목",   "왜관",   "서대구",   "대구",
    "동대구", "경산",   "남성현",      "청도",     "밀양",   "삼랑진", "원동",     "물금",
    "화명",   "구포",   "사상",        "부산",     "부전",   "센텀",   "신해운대", "기장",
    "남창",   "태화강", "북울산",      "울산",     "경주",   "서경주", "안강",     "포항",
    "월포",   "장사",   "강구",        "영덕",     "영해",   "후포",   "평해",     "기성",
    "울진",   "죽변",   "삼척해변",    "삼척",     "추암",   "동해",   "묵호",     "도계",
    "동백산", "철암",   "태백",        "고한",     "사북",   "민둥산", "예미",     "영월",
    "단양",   "제천",   "봉양",        "원주",     "서원주", "봉화",   "춘양",     "분천",
    "양원",   "승부",   "석포",        "현동",     "임기",   "영주",   "풍기",     "안동",
    "의성",   "탑리",   "군위",        "하양",     "영천",   "청리",   "상주",     "함창",
    "점촌",   "용궁",   "예천",        "개포",     "신동",   "증평",   "음성"};

// The other lines, each in its Down order; a name of the trunk is that station.
const std::vector<std::string> kSrt = {"수서", "동탄",        "평택지제", "천안아산", "오송",
                                       "대전", "김천 (구미)", "동대구",   "부산"};
// The KTX-산천 trips pick their stops from this list by position (9 is 익산, 12 정읍, 21 목포), so a name
// put in or taken out moves their calls to other stations without any error.
const std::vector<std::string> kHonam = {"용산", "광명",   "천안아산", "오송",     "공주", "서대전",
                                         "계룡", "논산",   "강경",     "익산",     "김제", "신태인",
                                         "정읍", "백양사", "장성",     "광주송정", "나주", "함평",
                                         "무안", "몽탄",   "일로",     "목포"};
// ITX-청춘 calls here by position too: 13 must stay the last index, 춘천.
const std::vector<std::string> kChuncheon = {"용산",   "옥수", "왕십리",   "청량리", "상봉",
                                             "퇴계원", "사릉", "평내호평", "마석",   "청평",
                                             "가평",   "강촌", "남춘천",   "춘천"};
const std::vector<std::string> kGangneung = {"서울", "청량리", "상봉", "양평",          "만종",
                                             "횡성", "둔내",   "평창", "진부 (오대산)", "강릉"};
const std::vector<std::string> kJanghang = {
    "용산", "영등포", "수원", "평택", "천안", "아산", "온양온천", "신창", "예산", "삽교",
    "홍성", "광천",   "대천", "웅천", "서천", "판교", "장항",     "군산", "대야", "익산"};
// Its 판교 is another station of that name, 150 km from the 장항선's.
const std::vector<std::string> kJungbu = {"판교#2", "부발", "가남",       "감곡장호원", "앙성온천",
                                          "충주",   "살미", "수안보온천", "연풍",       "문경"};

// Stations whose platforms stand under a parent, and those written as two stops of one name
// (as "수원역" and "수원"), each direction calling at its own.
const std::set<std::string> kParents = {"서울",     "용산",     "대전", "동대구", "부산", "오송",
                                        "천안아산", "광주송정", "익산", "청량리", "판교", "판교#2"};
const std::set<std::string> kTwoStops = {"수원", "평택", "경주", "춘천"};

// The parts one after another (a chain of + trips up GCC 12's -Wrestrict).
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string text;
    // Views of temporaries, such as what clock() returns, stay valid until the caller's full
    // expression ends; copying them here lets the result outlive them. Nothing is quoted, so a
    // part that holds a comma would split a CSV field.
    for (const std::string_view part : parts)
        text += part;
    return text;
}

// Gathers four tables as text, each starting with its header row. station() must have run for each
// station of a line before trip() uses that line.
struct Writer {
    std::string stops = "stop_id,stop_name,location_type,parent_station\n";
    std::string routes = "route_id,agency_id,route_short_name,route_long_name,route_type\n";
    std::string trips = "route_id,service_id,trip_id,trip_short_name,direction_id\n";
    std::string times = "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type\n";
    std::map<std::string, std::pair<std::string, std::string>> platforms;  // Down, Up stop
    // Counted apart from nextTrip, since one train number may be given to several trips.
    int nextNumber = 1;
    int nextTrip = 1;

    void station(const std::string& key) {
        // A station shared by lines, such as 용산, is written once, and all its lines then call at
        // the same stops.
        if (platforms.count(key) != 0)
            return;
        // The key keeps the two 판교 apart in `platforms`, while the feed shows both under the same
        // name, with different ids.
        const std::string name = key == "판교#2" ? "판교" : key;
        // Each new key adds one entry to the map, so its size numbers the stations: 서울, the first,
        // is S101 and 수원, the sixth, S106. The id has to be made before the entry is added.
        const std::string id = cat({"S", std::to_string(platforms.size() + 101)});
        if (kParents.count(key) != 0) {
            // Only the parent carries 역 and location_type 1; trips call at its children, -1 for
            // Down and -2 for Up.
            stops += cat({id, ",", name, "역,1,\n"});
            stops += cat({id, "-1,", name, " 1번 승강장,0,", id, "\n"});
            stops += cat({id, "-2,", name, " 2번 승강장,0,", id, "\n"});
            platforms[key] = {cat({id, "-1"}), cat({id, "-2"})};
        } else if (kTwoStops.count(key) != 0) {
            // Nothing but the name joins these two stops: S106a is "수원역" and S106b " 수원 " with
            // spaces around it, so a reader has to trim and drop the 역 to see one station.
            stops += cat({id, "a,", name, "역,0,\n"});
            stops += cat({id, "b, ", name, " ,0,\n"});
            platforms[key] = {cat({id, "a"}), cat({id, "b"})};
        } else {
            // An empty location_type means an ordinary stop in GTFS. Both directions share it.
            stops += cat({id, ",", name, ",,\n"});
            platforms[key] = {id, id};
        }
    }

    // Hours run on past 24, as GTFS writes a trip that crosses midnight: 100,000 seconds give
    // 27:46:40.
    static std::string clock(int seconds) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        return text;
    }

    // One trip along `line` (Down order; Up runs it backwards) calling at the stops `calls`
    // picks, leaving the first at `start` minutes, `minutes` per station passed, a minute and
    // a half at each stop.
    void trip(const std::string& route, const std::string& service, const std::string& number,
              const std::vector<std::string>& line, const std::vector<int>& calls, bool up,
              int start, int minutes) {
        // `calls` holds positions in `line`, rising even for an Up trip, which is reversed below.
        const std::string id = cat({"T", std::to_string(nextTrip++)});
        trips += cat({route, ",", service, ",", id, ",", number, ",", up ? "1" : "0", "\n"});
        std::vector<int> order = calls;
        if (up)
            order.assign(calls.rbegin(), calls.rend());
        int t = start * 60;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::string& key = line[static_cast<std::size_t>(order[i])];
            const std::string stop = up ? platforms.at(key).second : platforms.at(key).first;
            const bool first = i == 0, last = i + 1 == order.size();
            const int arrival = t;
            // The first and last stops have no dwell. The first Down KTX leaves 서울 at 05:00:00,
            // reaches 안양 four stations on at 05:12:00 and leaves at 05:13:30.
            const int departure = first || last ? t : t + 90;
            times += cat({id, ",", clock(arrival), ",", clock(departure), ",", stop, ",",
                          std::to_string(10 * (i + 1)), ",0\n"});
            if (!last) {
                // Stations passed without a call still cost time, and positions fall on an Up
                // trip, hence the absolute value.
                const int passed = std::abs(order[i + 1] - order[i]);
                t = departure + passed * minutes * 60;
            }
        }
    }

    std::string number() { return std::to_string(nextNumber++); }
};

// Every step-th position from 0, with the terminus always included: every(4, 111) ends 104, 108,
// 110. `count` must be at least 1, or back() would read an empty vector.
std::vector<int> every(int step, int count) {
    std::vector<int> calls;
    for (int i = 0; i < count; i += step)
        calls.push_back(i);
    if (calls.back() != count - 1)
        calls.push_back(count - 1);
    return calls;
}

// Positions from `from` up to but not including `to`.
std::vector<int> range(int from, int to) {
    std::vector<int> calls;
    for (int i = from; i < to; ++i)
        calls.push_back(i);
    return calls;
}

}  // namespace

FeedFiles ownNetworkFeed() {
    Writer w;
    const std::vector<std::string> trunk(std::begin(kTrunk), std::end(kTrunk));
    for (const auto* line :
         {&trunk, &kSrt, &kHonam, &kChuncheon, &kGangneung, &kJanghang, &kJungbu}) {
        for (const std::string& key : *line)
            w.station(key);
    }
    // A stop no rail trip calls at, and a bus stop.
    w.stops += "S900,서울역 버스환승센터,0,\n";

    struct Route {
        const char* id;
        const char* shortName;
        const char* longName;
        const char* type;
    };
    // The class may stand in the short name or, as for ITX-마음, only in the long one. The bus has
    // 무궁화 in its name, so only its type, 3, tells it from a train.
    for (const Route& r :
         {Route{"ktx", "KTX", "", "101"}, Route{"ktx-sancheon", "KTX-산천", "", "101"},
          Route{"ktx-eum", "KTX-이음", "", "101"}, Route{"srt", "SRT", "수서고속철도", "2"},
          Route{"itx-cheongchun", "ITX-청춘", "", "102"},
          Route{"itx-saemaeul", "ITX-새마을", "", "102"}, Route{"itx-maum", "", "ITX-마음", "102"},
          Route{"mugunghwa", "무궁화", "", "103"}, Route{"nuriro", "누리로", "", "103"},
          Route{"tour", "", "관광열차", "2"}, Route{"bus", "", "무궁화 연계버스", "3"}})
        w.routes += cat({r.id, ",K,", r.shortName, ",", r.longName, ",", r.type, "\n"});

    // Running days over the week read. DAILY also runs outside the week; LATER only after it.
    const std::string calendar =
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,"
        "end_date\n"
        "DAILY,1,1,1,1,1,1,1,20251201,20261231\n"
        "WEEKDAY,1,1,1,1,1,0,0,20260105,20260301\n"
        "WEEKEND,0,0,0,0,0,1,1,20260105,20260301\n"
        "FRI,0,0,0,0,1,0,0,20260105,20260301\n"
        "MON,1,0,0,0,0,0,0,20260105,20260301\n"
        "MWF,1,0,1,0,1,0,0,20260105,20260301\n"
        "TUTH,0,1,0,1,0,0,0,20260105,20260301\n"
        "FRIMON,1,0,0,0,1,1,1,20260105,20260301\n"
        "MONSAT,1,1,1,1,1,1,0,20260105,20260301\n"
        "NOWEDSUN,1,1,0,1,1,1,0,20260105,20260301\n"
        "MONTHU,1,1,1,1,0,0,0,20260105,20260301\n"
        "WEEKDAYX,1,1,1,1,1,0,0,20260105,20260301\n"
        "LATER,1,1,1,1,1,1,1,20260201,20260301\n";
    // WEEKDAYX does not run on Wednesday 7 January; SATONLY runs on one Saturday only.
    const std::string calendarDates =
        "service_id,date,exception_type\n"
        "WEEKDAYX,20260107,2\n"
        "SATONLY,20260110,1\n";

    // SATONLY has no row in calendar.txt and runs by its added date alone. FRIMON runs Friday to
    // Monday, across the week's end, and WEEKDAYX loses its Wednesday in the week read.
    const std::vector<std::string> cycle = {"DAILY",    "DAILY",   "WEEKDAY", "DAILY", "WEEKEND",
                                            "FRI",      "DAILY",   "MON",     "MWF",   "DAILY",
                                            "TUTH",     "FRIMON",  "MONSAT",  "DAILY", "NOWEDSUN",
                                            "WEEKDAYX", "SATONLY", "LATER",   "DAILY"};
    // Never reset between loops: the 84 Down KTX trips end eight places into the 19 services, so
    // the first Up one gets MWF. Adding a trip anywhere shifts the running days of all regular
    // trips after it.
    std::size_t k = 0;
    const auto service = [&] { return cycle[k++ % cycle.size()]; };

    const int n = static_cast<int>(trunk.size());
    // The trunk: KTX every 12 minutes each way from 05:00 to 21:36, at every fourth station;
    // ITX-새마을 at every other; 무궁화 over the first 90 stations and 누리로 over the last 90, all
    // of them.
    for (const bool up : {false, true}) {
        // `up` counts as 0 or 1 here, so Up trains leave a minute after the Down ones.
        for (int i = 0; i < 84; ++i)
            w.trip("ktx", service(), w.number(), trunk, every(4, n), up, 5 * 60 + 12 * i + up, 3);
        for (int i = 0; i < 25; ++i)
            w.trip("itx-saemaeul", service(), w.number(), trunk, every(2, n), up,
                   5 * 60 + 10 + 40 * i, 4);
        for (int i = 0; i < 20; ++i)
            w.trip("mugunghwa", service(), w.number(), trunk, range(0, 90), up,
                   4 * 60 + 30 + 50 * i + 7 * up, 5);
        // Positions 21 to 110, which overlap the 무궁화 stretch of 0 to 89 from 21 to 89.
        for (int i = 0; i < 20; ++i)
            w.trip("nuriro", service(), w.number(), trunk, range(n - 90, n), up,
                   4 * 60 + 50 + 50 * i, 5);
    }
    // One train written as a Monday-to-Thursday and a Friday trip: one train, Monday to Friday.
    {
        // Drawn once and passed to both trips; a second number() call would make them two trains.
        // They leave at 23:03 and end at 29:13:30, so most of their stops fall after midnight.
        const std::string number = w.number();
        w.trip("ktx", "MONTHU", number, trunk, every(4, n), false, 23 * 60 + 3, 3);
        w.trip("ktx", "FRI", number, trunk, every(4, n), false, 23 * 60 + 3, 3);
    }
    for (const bool up : {false, true}) {
        for (int i = 0; i < 20; ++i)
            w.trip("srt", service(), w.number(), kSrt, range(0, static_cast<int>(kSrt.size())), up,
                   5 * 60 + 30 + 45 * i, 12);
        for (int i = 0; i < 15; ++i)
            w.trip("ktx-sancheon", service(), w.number(), kHonam,
                   {0, 1, 2, 3, 4, 9, 12, 15, 16, 21}, up, 5 * 60 + 15 + 60 * i, 6);
        for (int i = 0; i < 10; ++i)
            w.trip("mugunghwa", service(), w.number(), kHonam,
                   range(0, static_cast<int>(kHonam.size())), up, 6 * 60 + 5 + 90 * i, 9);
        for (int i = 0; i < 12; ++i)
            w.trip("itx-cheongchun", service(), w.number(), kChuncheon,
                   {0, 1, 3, 4, 7, 8, 9, 10, 12, 13}, up, 6 * 60 + 70 * i, 5);
        for (int i = 0; i < 12; ++i)
            w.trip("ktx-eum", service(), w.number(), kGangneung,
                   range(0, static_cast<int>(kGangneung.size())), up, 5 * 60 + 40 + 75 * i, 11);
        for (int i = 0; i < 10; ++i)
            w.trip("itx-saemaeul", service(), w.number(), kJanghang,
                   {0, 1, 2, 4, 5, 6, 8, 10, 12, 14, 15, 17, 19}, up, 7 * 60 + 95 * i, 8);
        for (int i = 0; i < 8; ++i)
            w.trip("mugunghwa", service(), w.number(), kJanghang,
                   range(0, static_cast<int>(kJanghang.size())), up, 6 * 60 + 25 + 120 * i, 7);
        // These trips begin or end at the second 판교, while the ITX-새마을 above calls at the first,
        // so both stations of that name have trains.
        for (int i = 0; i < 8; ++i)
            w.trip("itx-maum", service(), w.number(), kJungbu,
                   range(0, static_cast<int>(kJungbu.size())), up, 6 * 60 + 45 + 110 * i, 9);
    }
    // A rail trip of no class the import can tell, and a bus: neither is written.
    w.trip("tour", "DAILY", w.number(), kGangneung, {0, 9}, false, 9 * 60, 10);
    // The bus calls at the Down platforms of 서울 and 용산, so its stops alone do not set it apart
    // from the trains.
    w.trip("bus", "DAILY", w.number(), trunk, {0, 1}, false, 10 * 60, 10);

    return {{"agency.txt",
             "agency_id,agency_name,agency_url,agency_timezone\n"
             "K,시험철도,https://example.org/,Asia/Seoul\n"},
            {"stops.txt", w.stops},
            {"routes.txt", w.routes},
            {"trips.txt", w.trips},
            {"stop_times.txt", w.times},
            {"calendar.txt", calendar},
            {"calendar_dates.txt", calendarDates}};
}

}  // namespace tavimo::testing
