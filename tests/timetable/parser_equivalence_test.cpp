// The fast reader against the reference reader, which spells every character rule out one
// character at a time: for a table of tricky inputs, for random inputs from a fixed seed, and
// for every bundled timetable file, both must leave exactly the same grid and the same result,
// whether the bytes come whole or in pieces, onto a new grid or one an earlier reading filled.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/messages.h"
#include "tests/support/reference_parser.h"
#include "timetable/timetable_file.h"
#include "timetable/timetable_files.h"
#include "timetable/timetable_parser.h"

namespace tavimo {
namespace {

using namespace std::literals;

// A grid whose every cell differs from "9999" and from its neighbours, so that a cell the
// reader should have left alone, or should have reset, shows.
std::unique_ptr<TimetableGrid> markedGrid() {
    auto grid = std::make_unique<TimetableGrid>();
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            grid->set(r, c,
                      Cell{{u'#', static_cast<char16_t>(u'A' + r % 26),
                            static_cast<char16_t>(0x100 + r), static_cast<char16_t>(c)}});
        }
    }
    return grid;
}

// The first differing cell, or nothing.
std::string firstDifference(const TimetableGrid& expected, const TimetableGrid& actual) {
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            if (!(expected.at(r, c) == actual.at(r, c))) {
                std::string out = "cell (" + std::to_string(r) + ", " + std::to_string(c) + "):";
                for (const char16_t* cell :
                     {expected.at(r, c).units.data(), actual.at(r, c).units.data()}) {
                    out += " [";
                    for (int k = 0; k < 4; ++k)
                        out += std::to_string(static_cast<unsigned>(cell[k])) + (k < 3 ? " " : "");
                    out += "]";
                }
                return out + " (expected, actual)";
            }
        }
    }
    return {};
}

// Piece lengths from `cuts`, cycled; 0 stands for the rest of the bytes.
void feedInPieces(TimetableParser& parser, std::string_view bytes,
                  const std::vector<std::size_t>& cuts) {
    std::size_t at = 0;
    for (std::size_t k = 0; at < bytes.size(); ++k) {
        const std::size_t length = cuts.empty() ? 0 : cuts[k % cuts.size()];
        const std::size_t take =
            length == 0 ? bytes.size() - at : std::min(length, bytes.size() - at);
        parser.feed(bytes.substr(at, take));
        at += take;
    }
}

// A reading that keeps only two stations' rows whole must agree with the full reading on every
// cell a look-up reads: rows 0 and 1, column 0, and the rows of those two codes; the other
// station rows hold "9999" past their code.
std::string stationRowsDifference(const TimetableGrid& full, const TimetableGrid& actual,
                                  std::u16string_view first, std::u16string_view second) {
    for (int r = 0; r < kGridRows; ++r) {
        const std::u16string_view code = full.text(r, 0);
        const bool whole = r < 2 || code == first || code == second;
        for (int c = 0; c < kGridColumns; ++c) {
            const bool same =
                whole || c == 0 ? full.at(r, c) == actual.at(r, c) : actual.at(r, c) == kEmptyCell;
            if (!same)
                return "cell (" + std::to_string(r) + ", " + std::to_string(c) + ")";
        }
    }
    return {};
}

// The rows a reading says hold the two codes: the last from row 2 on in the full reading, or
// -1. "9999" is left out: the rows a reading never reaches hold it too, and the look-up looks
// for that code in the grid itself.
std::string foundRowsDifference(const TimetableGrid& full, const StationRows& pair) {
    const auto lastRow = [&full](std::u16string_view code) {
        int last = -1;
        for (int r = 2; r < kGridRows; ++r) {
            if (full.text(r, 0) == code)
                last = r;
        }
        return last;
    };
    if (pair.departure != kNoStop && pair.departureRow != lastRow(pair.departure))
        return "departure row " + std::to_string(pair.departureRow);
    if (pair.arrival != kNoStop && pair.arrivalRow != lastRow(pair.arrival))
        return "arrival row " + std::to_string(pair.arrivalRow);
    return {};
}

void expectSameStationRows(std::string_view bytes, const TimetableGrid& full, bool fullDone,
                           std::mt19937& random) {
    // The codes of two rows the bytes have (or the empty cell, or no code at all).
    std::uniform_int_distribution<int> row(0, kGridRows - 1);
    const Cell first = full.at(row(random) % 12, 0);
    const Cell second =
        row(random) % 4 == 0 ? Cell{{u'x', u'x', u'x', u'x'}} : full.at(row(random), 0);
    std::uniform_int_distribution<std::size_t> length(1, 29);
    std::vector<std::size_t> randomCuts;
    for (int k = 0; k < 16; ++k)
        randomCuts.push_back(length(random));
    for (const auto& cuts : {std::vector<std::size_t>{}, std::vector<std::size_t>{1}, randomCuts}) {
        auto grid = markedGrid();
        StationRows pair{first.text(), second.text(), 7, 7};
        TimetableParser parser(*grid, &pair);
        feedInPieces(parser, bytes, cuts);
        EXPECT_EQ(parser.finish(), fullDone);
        EXPECT_EQ(stationRowsDifference(full, *grid, first.text(), second.text()), "")
            << "station rows, pieces of " << (cuts.empty() ? 0 : cuts.front());
        EXPECT_EQ(foundRowsDifference(full, pair), "")
            << "pieces of " << (cuts.empty() ? 0 : cuts.front());
    }
}

// Every way of reading `bytes` agrees with the reference.
void expectSameReading(std::string_view bytes, std::mt19937& random) {
    auto expectedFresh = std::make_unique<TimetableGrid>();
    const bool expectedDone = testing::referenceParseTimetable(bytes, *expectedFresh);

    auto onNew = std::make_unique<TimetableGrid>();
    EXPECT_EQ(readTimetable(bytes, *onNew), expectedDone);
    EXPECT_EQ(firstDifference(*expectedFresh, *onNew), "") << "new grid";

    auto fresh = markedGrid();
    EXPECT_EQ(readTimetable(bytes, *fresh), expectedDone);
    EXPECT_EQ(firstDifference(*expectedFresh, *fresh), "") << "on a grid an earlier reading filled";

    expectSameStationRows(bytes, *expectedFresh, expectedDone, random);

    // Pieces of one byte, of a few bytes, and of random lengths.
    std::uniform_int_distribution<std::size_t> length(1, 23);
    std::vector<std::size_t> randomCuts;
    for (int k = 0; k < 16; ++k)
        randomCuts.push_back(length(random));
    for (const auto& cuts :
         {std::vector<std::size_t>{1}, std::vector<std::size_t>{3, 5, 7}, randomCuts}) {
        auto grid = markedGrid();
        TimetableParser parser(*grid);
        feedInPieces(parser, bytes, cuts);
        EXPECT_EQ(parser.finish(), expectedDone);
        EXPECT_EQ(firstDifference(*expectedFresh, *grid), "")
            << "pieces of " << cuts.front() << (cuts.size() > 1 ? ", ..." : "");
    }
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int k = 0; k < times; ++k)
        out += piece;
    return out;
}

struct TrickyCase {
    const char* name;
    std::string bytes;
};

std::vector<TrickyCase> trickyCases() {
    const std::string fullRow = "0010" + repeated("\t0830", 99) + "/\r\n";
    return {
        {"CommonFieldsAndEmpties", "0000\t0002\t\t0001/\n0010\t0830\t\t\t0912\t9999/\n="},
        {"TabBeforeSlash", "0001\t0830\t\t0912\t/\n="},
        {"CrLfEverywhere", "0001\t0830\t0840/\r\n0002\t\t0900/\r\n=\r\n"},
        {"LoneCarriageReturns", "0001\t08\r30\t0900/\r0002\t0910\r\t0920/\r="},
        {"CarriageReturnInsideFourDigits", "0001\t08\r3\t0900\t0910\t0920\t0930/\n="},
        {"LineFeedInsideAField", "0001\t08\n3\t0900\t0910\t0920\t0930/\n="},
        {"LineBreakNotAfterSlash", "0001\t0830/\n\n003\t0900\t0910\t0920/\n="},
        {"ShortFieldsRunOn", "0001\t12\t3456\t7\t\t\t0900\t0910\t0920/\n="},
        {"LongFields", "0001\t08301\t0900\t123456789\t0910\t0920\t0930/\n="},
        {"DigitLikeBytes",
         "0001\t08:0\t0/00\t09?9\t0\xB0"
         "00\t1000\t\xFF\xFF\xFF\xFF\t0920/\n="s},
        {"NulAndHighBytes", "A\xE9\0Z\t0830\t\0\0\0\0\t0900\t0910/\n="s},
        {"EqualsInsideAField", "0001\t0830\t08=0\t0900\t0910\t0920/\n"},
        {"EqualsAfterSlashIsDiscarded", "0001\t0830/=0002\t0900\t0910\t0920\t0930/\n"},
        // A discarded "=" in a station row, then the data's end in a later one.
        {"EqualsAfterSlashThenInALaterRow",
         "0000\t0001/\n0001\t0002/\n0010\t0830/=0011\t0900/\n0012\t0910\t09=0/\n0013\t0920/\n"},
        {"NoEqualsAtAll", "0001\t0830\t0900\t0910\t0920\t0930/\n0002\t0940"},
        {"LeadingTabAfterFieldEndedRow", "0001\t0830/\n\t0003\t0900\t0910\t0920/\n="},
        {"LeadingTabAfterTabEndedRow", "0001\t0830\t/\n\t0003\t0900\t0910\t0920/\n="},
        {"EmptyRows", "/\n/\n0001\t0830\t0840\t0850\t0900/\n="},
        {"FieldRightAtTheEnd", "0001\t0830\t"},
        {"TabsOnly", repeated("\t", 150) + "/\n="},
        {"MoreThanAHundredFields", "0001" + repeated("\t0830", 130) + "/\n0002\t0900/\n="},
        {"MoreThanAHundredEmptyFields", "0001" + repeated("\t\t0830", 70) + "/\n0002\t0900/\n="},
        {"MoreThanAHundredRows", repeated(fullRow, 104) + "=\r\n"},
        {"HundredRowsThenFieldsWithoutSlash", repeated(fullRow, 100) + "0010\t0830\t0900\t0910"},
        // Past the grid's last row and column, where the reading only looks for the end.
        {"PastTheLastColumnWithoutSlash",
         "0001" + repeated("\t0830", 120) + "\t08\r\n3\t=\t0900/\n="},
        {"PastTheLastColumnTabBeforeSlash", "0001" + repeated("\t0830", 101) + "\t/\n\t0002/\n="},
        {"PastTheLastColumnEqualsAfterSlash",
         "0001" + repeated("\t\t", 101) + "/=\t0002\t0900/\n="},
        {"PastTheLastRowEqualsAfterSlashes",
         repeated(fullRow, 101) + "0010\t0830/=//=///=\r\n/\r/=/\r\n=0001/\n="},
        {"PastTheLastRowLoneCarriageReturnThenEquals", repeated(fullRow, 100) + "x/\r=/="},
        {"PastTheLastRowSlashesAtTheEnd", repeated(fullRow, 100) + "x/\r\n//\r"},
        {"OnlyEquals", "="},
        {"Empty", ""},
    };
}

// Failures name the case, not its bytes.
void PrintTo(const TrickyCase& c, std::ostream* out) {
    *out << c.name;
}

class ParserEquivalence : public ::testing::TestWithParam<TrickyCase> {};

TEST_P(ParserEquivalence, ReadsLikeTheReference) {
    std::mt19937 random(20240601);
    expectSameReading(GetParam().bytes, random);
}

INSTANTIATE_TEST_SUITE_P(Tricky, ParserEquivalence, ::testing::ValuesIn(trickyCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// Bytes drawn mostly from what timetables are made of, with some of everything else.
std::string randomBytes(std::mt19937& random, std::size_t length) {
    static constexpr std::string_view kMeaningful = "0123456789\t\t\t/\r\n=";
    static constexpr std::string_view kOther = ":;?/ \x2F\x3A\x3F\xB0\xB9\xFF\x00 A"sv;
    std::uniform_int_distribution<int> pick(0, 99);
    std::string out;
    while (out.size() < length) {
        const int roll = pick(random);
        if (roll < 55) {
            // Mostly whole fields, so that the fast steps are taken and then broken off.
            out += static_cast<char>('0' + pick(random) % 10);
            out += static_cast<char>('0' + pick(random) % 10);
            out += static_cast<char>('0' + pick(random) % 10);
            out += static_cast<char>('0' + pick(random) % 10);
            out += roll < 45 ? "\t" : (roll < 50 ? "/\r\n" : "/\n");
        } else if (roll < 70) {
            out += '\t';
        } else if (roll < 97) {
            out += kMeaningful[static_cast<std::size_t>(pick(random)) % (kMeaningful.size() - 1)];
        } else {
            out += kOther[static_cast<std::size_t>(pick(random)) % kOther.size()];
        }
    }
    out.resize(length);
    return out;
}

TEST(ParserEquivalence, RandomInputsReadLikeTheReference) {
    std::mt19937 random(7411);
    std::uniform_int_distribution<std::size_t> length(0, 700);
    for (int k = 0; k < 600; ++k) {
        std::string bytes = randomBytes(random, length(random));
        // Most inputs end their data, so that equals is never the common way out.
        if (k % 3 != 0)
            std::erase(bytes, '=');
        SCOPED_TRACE("random input " + std::to_string(k));
        expectSameReading(bytes, random);
        if (HasFailure())
            return;  // one input's report is enough
    }
}

// Random bytes past the grid's last row, and past a row's last column, where the reading
// looks only for the end of the row or of the data.
TEST(ParserEquivalence, BytesPastTheGridReadLikeTheReference) {
    std::mt19937 random(9120);
    std::uniform_int_distribution<std::size_t> length(0, 300);
    const std::string fullRow = "0010" + repeated("\t0830", 99) + "/\r\n";
    for (int k = 0; k < 150; ++k) {
        const std::string bytes =
            k % 2 == 0
                ? repeated(fullRow, 99 + k % 3) + randomBytes(random, length(random))
                : "0001" + repeated("\t0830", 99 + k % 4) + randomBytes(random, length(random));
        SCOPED_TRACE(k);
        expectSameReading(bytes, random);
    }
}

TEST(ParserEquivalence, SuccessiveReadingsLeaveNothingOfTheEarlierOnes) {
    // One grid for every reading, as the form keeps it: small and large inputs in turn, read
    // whole or for two stations' rows, must each leave the grid as a fresh reading would.
    std::mt19937 random(5150);
    std::uniform_int_distribution<std::size_t> length(0, 700);
    const std::string fullRow = "0010" + repeated("\t0830", 99) + "/\n";
    auto grid = std::make_unique<TimetableGrid>();
    for (int k = 0; k < 400; ++k) {
        std::string bytes =
            k % 7 == 0 ? repeated(fullRow, 60 + k % 50) + "=" : randomBytes(random, length(random));
        if (k % 3 != 0)
            std::erase(bytes, '=');
        SCOPED_TRACE("reading " + std::to_string(k));
        auto expected = std::make_unique<TimetableGrid>();
        const bool done = testing::referenceParseTimetable(bytes, *expected);
        if (k % 2 == 0) {
            EXPECT_EQ(readTimetable(bytes, *grid), done);
            EXPECT_EQ(firstDifference(*expected, *grid), "");
        } else {
            const Cell code = expected->at(2 + k % 5, 0);
            StationRows pair{code.text(), u"0010"};
            EXPECT_EQ(readTimetable(bytes, *grid, &pair), done);
            EXPECT_EQ(stationRowsDifference(*expected, *grid, code.text(), u"0010"), "");
            EXPECT_EQ(foundRowsDifference(*expected, pair), "");
        }
        if (HasFailure())
            return;
    }
}

TEST(ParserEquivalence, DamagedFullFilesReadLikeTheReference) {
    // A full file of 98 stations by 99 trains, damaged in a few random places.
    std::mt19937 random(99);
    std::string clean =
        "0000" + repeated("\t0002", 99) + "/\r\n0000" + repeated("\t1201", 99) + "/\r\n";
    for (int s = 0; s < 98; ++s)
        clean += std::to_string(1000 + s) + repeated("\t0830\t\t9999", 33) + "/\r\n";
    clean += "=\r\n";
    std::uniform_int_distribution<std::size_t> where(0, clean.size() - 1);
    const std::string_view damage = "\t/\r\n=7:";
    for (int k = 0; k < 12; ++k) {
        std::string bytes = clean;
        for (int d = 0; d < 3; ++d) {
            const std::size_t at = where(random);
            const char with = damage[static_cast<std::size_t>(where(random)) % damage.size()];
            if (k % 3 == 0)
                bytes.insert(at, 1, with);
            else if (k % 3 == 1)
                bytes.erase(at, 1);
            else
                bytes[at] = with;
        }
        SCOPED_TRACE("damaged file " + std::to_string(k));
        expectSameReading(bytes, random);
    }
}

using Silent = testing::SilentMessages;

TEST(ParserEquivalence, EveryBundledFileReadsLikeTheReference) {
    const std::filesystem::path folder = TAVIMO_SAMPLE_TIMEDATA;
    int files = 0;
    for (const TimetableFileId& id : kTimetableFiles) {
        const std::string name = *timetableFileName(id.line, id.direction);
        if (!std::filesystem::exists(folder / name))
            continue;
        SCOPED_TRACE(name);
        ++files;
        auto expected = markedGrid();
        ASSERT_TRUE(testing::referenceReadTimetable(folder / name, *expected));
        auto actual = markedGrid();
        Silent silent;
        TimetableFile file;
        ASSERT_TRUE(openTimetableFile(file, folder, id.line, id.direction, silent));
        ASSERT_TRUE(readTimetableFile(file, *actual, silent));
        EXPECT_EQ(firstDifference(*expected, *actual), "");
    }
    EXPECT_GT(files, 0) << "no timetable files in " << folder;
}

}  // namespace
}  // namespace tavimo
