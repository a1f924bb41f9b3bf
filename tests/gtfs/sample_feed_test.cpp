// The sample feed in data/sample-gtfs, imported through tavimo-cli: the set it writes checks
// clean and answers every look-up exactly as the committed sample set does.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "cli/cli.h"
#include "common/text.h"
#include "gtfs/stations.h"
#include "search/line_resolution.h"
#include "search/train_search.h"
#include "tests/support/fake_form.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::FakeForm;
using testing::TempFolder;

// What a user would see from one look-up. Equality covers both members, so two look-ups with the
// same list but different messages still count as different.
struct Answer {
    std::string list;
    std::vector<std::string> messages;
    bool operator==(const Answer&) const = default;
};

// Each look-up runs on a fresh form, so neither list nor messages carry over from the one before.
// Only the folder, the two station names and the hour vary; the other two selections stay at
// position 0.
Answer lookUp(const std::filesystem::path& folder, std::u16string_view from, std::u16string_view to,
              int hour) {
    auto form = std::make_unique<FakeForm>();
    form->timetableFolder = folder;
    form->departureEdit = from;
    form->arrivalEdit = to;
    form->selection = {0, hour, 0};
    runSearch(*form);
    return {form->listText(), form->messageTexts()};
}

// The set imported once per test program.
class SampleFeed : public ::testing::TestWithParam<int> {
  protected:
    // googletest makes a new fixture object for each shard but calls this once before the first,
    // so the import's results live in static members. A failed import is only recorded here; the
    // test asserts status_ before it reads the folder.
    static void SetUpTestSuite() {
        work_ = new TempFolder;
        std::ostringstream stdOut;
        const std::vector<std::string> args = {
            "import-gtfs", TAVIMO_SAMPLE_GTFS, "--lines", "built-in", "--out", imported().string()};
        std::ostringstream err;
        status_ = cli::run(args, stdOut, err);
        report_ = err.str();
    }
    static void TearDownTestSuite() {
        delete work_;
        work_ = nullptr;
    }
    // Usable only between set-up and tear-down, since it goes through work_.
    static std::filesystem::path imported() { return work_->path() / "TimeData"; }

    static TempFolder* work_;
    static int status_;
    static std::string report_;
};

TempFolder* SampleFeed::work_ = nullptr;
// Not 0 until an import has run, so a suite that skipped it could not pass the status check.
int SampleFeed::status_ = -1;
std::string SampleFeed::report_;

// Imports into a folder of its own, so it does not depend on the fixture's set and can run alone
// in a test program.
TEST(SampleFeedImport, WritesEveryTripIntoASetThatChecksClean) {
    TempFolder work;
    const std::filesystem::path out = work.path() / "TimeData";
    std::ostringstream stdOut, stdErr;
    const std::vector<std::string> args = {"import-gtfs", TAVIMO_SAMPLE_GTFS, "--lines", "built-in",
                                           "--out",       out.string()};
    ASSERT_EQ(cli::run(args, stdOut, stdErr), 0) << stdErr.str();
    EXPECT_NE(stdErr.str().find(": would write 873 into 56 files, 0 left out, 0 not running"),
              std::string::npos)
        << stdErr.str();
    // The comma and space before the 0 matter: without them a count such as "10 not matched" would
    // also be found.
    EXPECT_NE(stdErr.str().find(", 0 not matched"), std::string::npos) << stdErr.str();

    std::ostringstream checked;
    const check::FolderResult result = check::checkFolder(out, checked);
    EXPECT_EQ(result.errors, 0) << checked.str();
    EXPECT_EQ(result.warnings, 0) << checked.str();
    // The same 56 the import reported, so the checker read as many files as were said to be
    // written.
    EXPECT_EQ(result.filesRead, 56);
}

// Shard 3, for example, takes departure stations 3, 19, 35 and so on. The loop's stride and the
// range of parameters must both use this number, or stations would be skipped or repeated.
constexpr int kShards = 16;
#ifdef TAVIMO_SANITIZED_BUILD
constexpr int kArrivalStep = 4;
constexpr int kHourStep = 12;
#else
constexpr int kArrivalStep = 1;
constexpr int kHourStep = 1;
#endif

// Every pair of stations that some line serves, at every hour of the day; the departure
// stations are dealt out over the shards so that the pairs run side by side. (Under the
// sanitizers, a sample of the arrivals and hours.)
TEST_P(SampleFeed, AnswersEveryLookUpLikeTheCommittedSet) {
    ASSERT_EQ(status_, 0) << report_;
    const std::filesystem::path committed = TAVIMO_SAMPLE_TIMEDATA;
    for (int a = GetParam(); a < gtfs::stationCount(); a += kShards) {
        // Starting at a % kArrivalStep shifts the sample with the departure station: with a step
        // of 4, station 5 is paired with 1, 5, 9 and so on, station 6 with 2, 6, 10. With a step
        // of 1 the start is 0 and every arrival is taken.
        for (int b = a % kArrivalStep; b < gtfs::stationCount(); b += kArrivalStep) {
            const std::u16string_view from = gtfs::stationName(a);
            const std::u16string_view to = gtfs::stationName(b);
            const LineMasks masks = findLines(from, to);
            // A pair with no line in either direction is passed over, which saves up to 24 double
            // look-ups for it.
            if (masks.up == 0 && masks.down == 0)
                continue;
            for (int hour = 0; hour < 24; hour += kHourStep) {
                const Answer expected = lookUp(committed, from, to, hour);
                const Answer answer = lookUp(imported(), from, to, hour);
                // The first difference ends this shard, while the other shards still run. Both
                // lists are streamed because Answer defines no printing of its own.
                ASSERT_EQ(answer, expected)
                    << toUtf8(from) << " to " << toUtf8(to) << " at " << hour << ":00\n"
                    << "imported:\n"
                    << answer.list << "committed:\n"
                    << expected.list;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stations, SampleFeed, ::testing::Range(0, kShards),
                         [](const auto& row) { return "Shard" + std::to_string(row.param); });

}  // namespace
}  // namespace tavimo
