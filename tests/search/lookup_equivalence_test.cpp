// The look-up against a reference look-up spelled out over the reference reader's full
// reading: plain text comparisons, every column, the station rows searched by text. Both must
// leave the same list, messages, slots and found flag, on the bundled set and on damaged
// copies of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/line_station_table.h"
#include "common/text.h"
#include "search/line_resolution.h"
#include "search/plain_form.h"
#include "search/run_codes.h"
#include "search/train_search.h"
#include "tests/support/reference_parser.h"
#include "tests/support/temp_folder.h"
#include "timetable/timetable_files.h"

namespace tavimo {
namespace {

namespace fs = std::filesystem;

// The hour is padded to two digits but the minute is not, as its position counts tens of minutes:
// hour 8 with minute position 3 gives "083", which sorts after "0829" and before "0830". Position
// 0 has to become "00", so hour 8 with position 0 gives "0800".
std::u16string referenceStart(int hour, int minute) {
    std::u16string text = formatText(hour < 10 ? u"0%d" : u"%d", {std::int64_t{hour}});
    text += minute == 0 ? std::u16string(u"00") : formatText(u"%d", {std::int64_t{minute}});
    return text;
}

// Returns false where the look-up ends.
bool referenceScan(PlainForm& form, TimetableGrid& grid, const fs::path& file,
                   std::u16string departure, std::u16string arrival) {
    // A file that cannot be read leaves the list as it was, since the clearing comes only after
    // this check. Both messages take part in the comparison, in this order and with these
    // captions.
    if (!testing::referenceReadTimetable(file, grid)) {
        form.showMessage(u"Read Data File Error", std::nullopt);
        form.showMessage(u"GetTimeTable() Error", kInfoCaption);
        return false;
    }
    const std::u16string start = referenceStart(form.hour, form.minute);
    for (int i = 8; i >= 0; --i)
        form.deleteResultLine(i);
    form.appendResultLine(kResultHeader);
    form.appendResultLine(kResultSeparator);
    namesToCodes(departure, arrival);
    int depRow = -1;
    int arrRow = -1;
    // No break on a match: the last row with the code wins, and rows 0 and 1 are searched along
    // with the station rows. Departure and arrival may end on the same row.
    for (int r = 0; r < kGridRows; ++r) {
        if (grid.text(r, 0) == departure)
            depRow = r;
        if (grid.text(r, 0) == arrival)
            arrRow = r;
    }
    if (depRow < 0 || arrRow < 0)
        return true;
    for (int c = 1; c < kGridColumns; ++c) {
        const std::u16string_view dep = grid.text(depRow, c);
        const std::u16string_view arr = grid.text(arrRow, c);
        // Plain text order: an empty departure cell sorts below the start and is skipped, while a
        // start of "083" lets "0830" through. kNoStop needs a test of its own because it sorts
        // above the start too.
        if (!(start <= dep) || dep == kNoStop || arr == kNoStop)
            continue;
        const auto info = runCodeLabel(grid.text(0, c));
        std::u16string_view label;
        // With all classes chosen, a RunCode missing from the table still lists the train, with an
        // empty label; with one class chosen the same train is dropped.
        if (form.trainClass == kAllClasses) {
            if (info)
                label = info->label;
        } else if (info && info->trainClass == form.trainClass) {
            label = info->label;
        } else {
            continue;
        }
        insertResult(form, grid.text(1, c), dep, arr, label);
    }
    return true;
}

// Keeps one order: reset the state, resolve the masks, read the planned files, then list. Nothing
// returns early, so an empty station still goes through resolveLines, which adds its message to
// the one given here.
void referenceRunSearch(PlainForm& form) {
    form.trainFound = false;
    form.departureName = form.departureEdit;
    form.arrivalName = form.arrivalEdit;
    if (form.departureName.empty()) {
        form.showMessage(u"출발역이 없습니다.", kInfoCaption);
    } else if (form.arrivalName.empty()) {
        form.showMessage(u"도착역이 없습니다.", kInfoCaption);
    }
    readTrainClass(form, form.selectedPosition(Combo::TrainClass));
    form.hour = form.selectedPosition(Combo::Hour);
    form.minute = form.selectedPosition(Combo::Minute);
    for (ResultSlot& slot : form.resultSlots)
        slot = ResultSlot{std::u16string(kNoStop), {}, {}, {}};
    resolveLines(form);
    auto grid = std::make_unique<TimetableGrid>();
    workInOrder(ReadingPlan(form.upLineMask, form.downLineMask), [&](const TimetableFileId& file) {
        return referenceScan(form, *grid,
                             form.timetableFolder / *timetableFileName(file.line, file.direction),
                             form.departureName, form.arrivalName);
    });
    // Reached after a failed file as well, so trains collected before the failure are still
    // listed. Every slot is written, the empty ones as blank lines.
    if (form.trainFound) {
        for (const ResultSlot& slot : form.resultSlots)
            form.appendResultLine(resultRowText(slot));
    } else {
        form.showMessage(u"열차가 없습니다.", std::nullopt);
    }
}

struct Query {
    std::u16string from;
    std::u16string to;
    int trainClass;
    int hour;
    int minute;
};

// Runs `query` both ways on `folder`; returns the first difference, or nothing.
std::string difference(const fs::path& folder, const Query& q) {
    std::unique_ptr<PlainForm> forms[2] = {std::make_unique<PlainForm>(),
                                           std::make_unique<PlainForm>()};
    for (auto& form : forms) {
        form->timetableFolder = folder;
        form->departureEdit = q.from;
        form->arrivalEdit = q.to;
        initialUpdate(*form, 8);
        // Set after initialUpdate, so the query's positions stand whatever that call selects.
        form->selection = {q.trainClass, q.hour, q.minute};
    }
    runSearch(*forms[0]);
    referenceRunSearch(*forms[1]);
    const PlainForm& got = *forms[0];
    const PlainForm& want = *forms[1];
    if (got.list != want.list)
        return "list";
    if (got.messages != want.messages)
        return "messages";
    if (got.trainFound != want.trainFound)
        return "found";
    // The key is compared beside the row text because the text hides part of it: keys "3015" and
    // "0015" both show as 0015.
    for (int i = 0; i < kResultSlotCount; ++i) {
        if (got.resultSlots[i].departureKey != want.resultSlots[i].departureKey ||
            resultRowText(got.resultSlots[i]) != resultRowText(want.resultSlots[i]))
            return "slot " + std::to_string(i);
    }
    return {};
}

std::vector<Query> queries() {
    std::vector<Query> out;
    const std::vector<std::pair<std::u16string, std::u16string>> pairs = {
        {u"동대구", u"동대구"}, {u"수원", u"대전"}, {u"서울", u"부산"},     {u"용산", u"목포"},
        {u"청량리", u"강릉"},   {u"순천", u"여수"}, {u"천안아산", u"대전"}, {u"대전", u"수원"},
        {u"천안", u"대전"},     {u"익산", u"용산"}, {u"가평", u"남춘천"},   {u"부산", u"서울"}};
    // Twelve pairs, five classes and four hours give 240 queries. hour % 6 keeps the minute
    // position within 0 to 5: 13 gives 1, so the start is "131", and 22 gives 4, so it is "224".
    for (const auto& [from, to] : pairs) {
        for (int trainClass = 0; trainClass < 5; ++trainClass) {
            for (const int hour : {0, 6, 13, 22})
                out.push_back({from, to, trainClass, hour, hour % 6});
        }
    }
    return out;
}

TEST(LookupEquivalence, BundledSet) {
    const fs::path folder = TAVIMO_SAMPLE_TIMEDATA;
    for (const Query& q : queries()) {
        SCOPED_TRACE(toUtf8(q.from) + " -> " + toUtf8(q.to) + " class " +
                     std::to_string(q.trainClass) + " at " + std::to_string(q.hour));
        EXPECT_EQ(difference(folder, q), "");
        if (HasFailure())
            return;
    }
}

TEST(LookupEquivalence, DamagedCopiesOfTheBundledSet) {
    // Every file damaged in a few places with the characters that have rules of their own.
    std::mt19937 random(2718);
    const std::string_view damage = "\t/\r\n=7:";
    // The seed is fixed and one generator serves all rounds, so each round damages the files
    // differently. Which bytes are hit still depends on the library's distribution and on the
    // order in which the folder is listed.
    for (int round = 0; round < 6; ++round) {
        testing::TempFolder copy;
        for (const auto& entry : fs::directory_iterator(TAVIMO_SAMPLE_TIMEDATA)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), {}};
            std::uniform_int_distribution<std::size_t> where(0, bytes.size());
            for (int d = 0; d < 4; ++d) {
                const std::size_t at = where(random);
                const char with = damage[where(random) % damage.size()];
                if (at < bytes.size() && d % 2 == 0)
                    bytes[at] = with;
                else
                    bytes.insert(std::min(at, bytes.size()), 1, with);
            }
            copy.write(entry.path().filename().string(), bytes);
        }
        for (const Query& q : queries()) {
            SCOPED_TRACE("round " + std::to_string(round) + ": " + toUtf8(q.from) + " -> " +
                         toUtf8(q.to) + " class " + std::to_string(q.trainClass));
            EXPECT_EQ(difference(copy.path(), q), "");
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace tavimo
