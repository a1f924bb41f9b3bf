/*
 * Runs the sample generator and holds its output to the committed files, byte for byte. Sets are
 * compared as maps from file name to contents, so a missing or extra file counts as much as a
 * changed one. The timetable set is written to a temporary folder and read back, while the feed
 * comes straight from generateFeed as such a map. Single calls of generateTimetable check the text
 * form of one file and the refusal of lines without files.
 */
#include "tools/timetable_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::TempFolder;
using Files = std::map<std::string, std::string>;  // name to bytes

// Keys are bare file names, so sets from different folders compare directly, and the map's sorting
// removes the unspecified order of directory_iterator.
Files readFolder(const std::filesystem::path& folder) {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Binary mode keeps CR LF as it is; text mode on Windows would turn it into LF and hide a
        // difference in line ends.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    return files;
}

// "line N" of the first line where two texts part, for a message a maintainer can act on.
std::string firstDifference(const std::string& a, const std::string& b) {
    // With both end iterators given, the search stops at the end of the shorter text, so a text
    // that merely continues the other is handled too.
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    (void)right;
    return "line " + std::to_string(1 + std::count(a.begin(), left, '\n'));
}

Files generatedSet() {
    TempFolder folder;
    std::string error;
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
    // write the folder is still read, and the callers' own checks run on what it holds.
    EXPECT_TRUE(sample::writeTimetableSet(folder.path(), error)) << error;
    return readFolder(folder.path());
}

TEST(TimetableGenerator, WritesTheSameBytesEveryTime) {
    const Files first = generatedSet();
    const Files second = generatedSet();
    EXPECT_EQ(first.size(), 56u);
    for (int line = 0; line < 30; ++line) {
        for (Direction direction : {Direction::Up, Direction::Down}) {
            const auto name = timetableFileName(line, direction);
            if (name) {
                EXPECT_EQ(first.count(*name), 1u) << *name;
            }
        }
    }
    // Compared inside EXPECT_TRUE so that a failure does not print the contents of whole files, as
    // EXPECT_EQ would.
    EXPECT_TRUE(first == second);
}

// The committed set is exactly what the generator writes; after a change of the generator,
// `cmake --build <dir> --target tavimo_regenerate_timetables` brings it up to date.
TEST(TimetableGenerator, ReproducesTheShippedSetByteForByte) {
    const Files shipped = readFolder(TAVIMO_SAMPLE_TIMETABLES);
    const Files generated = generatedSet();
    for (const auto& [name, bytes] : generated) {
        const auto found = shipped.find(name);
        // Fatal, since the next check dereferences the iterator.
        ASSERT_TRUE(found != shipped.end()) << name << " is missing from data/TimeData";
        EXPECT_TRUE(found->second == bytes) << name << " differs from what the generator writes, "
                                            << firstDifference(found->second, bytes) << " first";
    }
    for (const auto& entry : shipped)
        EXPECT_EQ(generated.count(entry.first), 1u) << entry.first << " is not generated";
}

// The committed feed in data/sample-gtfs is exactly what `--gtfs` writes, and the same target
// brings it up to date.
TEST(TimetableGenerator, ReproducesTheShippedFeedByteForByte) {
    std::string error;
    const std::optional<Files> generated = sample::generateFeed(error);
    ASSERT_TRUE(generated) << error;
    const Files shipped = readFolder(TAVIMO_SAMPLE_GTFS);
    EXPECT_EQ(generated->size(), 6u);
    for (const auto& [name, bytes] : *generated) {
        const auto found = shipped.find(name);
        ASSERT_TRUE(found != shipped.end()) << name << " is missing from data/sample-gtfs";
        EXPECT_TRUE(found->second == bytes) << name << " differs from what the generator writes, "
                                            << firstDifference(found->second, bytes) << " first";
    }
    // The loop has found each generated name among the shipped ones, so equal sizes rule out an
    // extra shipped file.
    EXPECT_EQ(shipped.size(), generated->size());
}

// The text form the files keep: a row per line, fields of four characters or none, each line
// closed by "/" and CR LF, the data by "=".
TEST(TimetableGenerator, WritesTheFileFormat) {
    std::string error;
    const auto text = sample::generateTimetable(29, Direction::Up, error);
    ASSERT_TRUE(text) << error;
    ASSERT_GE(text->size(), 3u);
    EXPECT_EQ(text->substr(text->size() - 3), "=\r\n");
    // The closing "=" line is cut off first, so that every line left is a row.
    std::istringstream lines(text->substr(0, text->size() - 3));
    std::string line;
    std::size_t fieldsPerLine = 0;
    int rows = 0;
    while (std::getline(lines, line, '\n')) {
        SCOPED_TRACE("row " + std::to_string(rows) + ": " + line);
        // Guards the substr calls below: on a shorter line, size() - 2 would wrap around to a huge
        // position and throw.
        ASSERT_GE(line.size(), 2u);
        // getline splits at "\n" and leaves the "\r" on the line.
        EXPECT_EQ(line.substr(line.size() - 2), "/\r");
        std::istringstream fields(line.substr(0, line.size() - 2));
        std::string field;
        std::size_t count = 0;
        // An empty field between two tabs is counted, but one after a trailing tab is not, because
        // getline finds nothing left to read there.
        while (std::getline(fields, field, '\t')) {
            ++count;
            EXPECT_TRUE(field.empty() ||
                        (field.size() == 4 && field.find_first_not_of("0123456789") == field.npos))
                << "field " << count << ": [" << field << "]";
            if (count == 1) {
                EXPECT_FALSE(field.empty());
            }
        }
        if (rows == 0)
            fieldsPerLine = count;
        ++rows;
    }
    EXPECT_EQ(rows, 2 + 47);  // RunCodes, numbers, then 48 stops with 순천 written once
    EXPECT_GT(fieldsPerLine, 1u);
    // The grid has 100 columns, and the reader drops fields beyond them.
    EXPECT_LE(fieldsPerLine, 100u);
}

TEST(TimetableGenerator, RefusesWhatHasNoFileOrFolder) {
    std::string error;
    // One number on each side of the range 0 to 29, and both numbers of the gap inside it.
    for (int line : {-1, 18, 19, 30}) {
        error.clear();
        EXPECT_FALSE(sample::generateTimetable(line, Direction::Down, error)) << line;
        EXPECT_EQ(error, "line " + std::to_string(line) + " has no timetable files");
    }

    TempFolder folder;
    // A plain file already has the name the set's folder would need, so the folder cannot be
    // created.
    folder.write("taken", "a file, not a folder");
    const std::filesystem::path where = folder.path() / "taken";
    error.clear();
    EXPECT_FALSE(sample::writeTimetableSet(where, error));
    EXPECT_EQ(error, where.string() + ": not a folder that can be written");

    // Neither "new" nor "TimeData" exists yet, so the call has to create the parent folder as
    // well.
    const std::filesystem::path nested = folder.path() / "new" / "TimeData";
    EXPECT_TRUE(sample::writeTimetableSet(nested, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(nested / "UpData_00.txt"));
}

}  // namespace
}  // namespace tavimo
