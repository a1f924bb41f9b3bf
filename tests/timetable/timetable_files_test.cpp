// The list of timetable files and the order a look-up reads them in.

#include "timetable/timetable_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timetable/timetable_file.h"

namespace tavimo {
namespace {

// Flattens a plan into text such as "Up1 Up5 ", in iteration order, so one string comparison
// checks both which files are in it and their order.
std::string planText(const ReadingPlan& plan) {
    std::string text;
    for (const TimetableFileId& file : plan)
        text += std::string(directionName(file.direction)) + std::to_string(file.line) + " ";
    return text;
}

TEST(TimetableFiles, EveryLineWithFilesHasItsUpThenItsDownFile) {
    ASSERT_EQ(kTimetableFiles.size(), 56u);
    std::vector<std::string> names;
    for (const TimetableFileId& file : kTimetableFiles)
        names.push_back(timetableFileName(file.line, file.direction).value_or("none"));
    EXPECT_EQ(names.front(), "UpData_00.txt");
    EXPECT_EQ(names[1], "DownData_00.txt");
    EXPECT_EQ(names[35], "DownData_17.txt");
    EXPECT_EQ(names[36], "UpData_20.txt");
    EXPECT_EQ(names.back(), "DownData_29.txt");
    EXPECT_EQ(kTimetableLines.front(), 0);
    EXPECT_EQ(kTimetableLines[18], 20);
    for (const int line : {18, 19, 30, 31})
        EXPECT_EQ(kLinesWithFiles >> line & 1u, 0u) << line;
}

TEST(ReadingPlan, AscendingLineUpBeforeDown) {
    EXPECT_EQ(planText(ReadingPlan(0, 0)), "");
    EXPECT_EQ(planText(ReadingPlan(1u << 5 | 1u << 1, 1u << 5 | 1u << 29)),
              "Up1 Up5 Down5 Down29 ");
    // A bit of a line without files stays: reading it fails, which ends the look-up there.
    EXPECT_EQ(planText(ReadingPlan(1u << 31, 1u << 18)), "Down18 Up31 ");
    // With all 32 bits set in both masks, the size is 32 * 2, lines without files included.
    EXPECT_EQ(ReadingPlan(~0u, ~0u).size(), 64u);
}

TEST(ReadingPlan, WorkStopsAtTheFirstFileThatFails) {
    std::string worked;
    const ReadingPlan plan(1u << 2 | 1u << 3, 1u << 2 | 1u << 3);
    EXPECT_FALSE(workInOrder(plan, [&worked](const TimetableFileId& file) {
        worked += std::string(directionName(file.direction)) + std::to_string(file.line) + " ";
        // The name is appended before the result is returned, so the failing Down2 still shows in
        // the text, while Up3 and Down3 are never reached.
        return !(file.line == 2 && file.direction == Direction::Down);
    }));
    EXPECT_EQ(worked, "Up2 Down2 ");
    EXPECT_TRUE(workInOrder(plan, [](const TimetableFileId&) { return true; }));
}

}  // namespace
}  // namespace tavimo
