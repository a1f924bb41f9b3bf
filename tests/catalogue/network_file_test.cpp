/*
 * Feeds short network texts held in memory to readNetwork and checks either the data that comes
 * out or the faults, rendered by faultText as "name:line:column: message" so that a test compares
 * what a user would see. The sample network and a generated one also go the other way, through
 * writeNetwork and back. The data of a reading is looked at in detail only after ok() has been
 * asserted, since a failed reading hands back no stations or lines and indexing them would be out
 * of bounds.
 */
#include "catalogue/network_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/network_set.h"

namespace tavimo {
namespace {

using testing::kSampleNetwork;

constexpr std::string_view kHead = "tavimo-network 1\n";

// Renders the faults that were kept, one to a line. It serves as the expected value of a test and
// as the message of a failed ASSERT, and gives an empty text when there are none.
std::string faultsOf(const NetworkReading& reading) {
    std::string out;
    for (const NetworkFault& f : reading.faults)
        out += faultText("Network.txt", f) + "\n";
    return out;
}

TEST(NetworkFile, ReadsTheSampleNetwork) {
    const NetworkReading reading = readNetwork(kSampleNetwork);
    ASSERT_TRUE(reading.ok()) << faultsOf(reading);
    const NetworkData& data = reading.data;
    ASSERT_EQ(data.stations.size(), 13u);
    EXPECT_EQ(data.stations[4], (NetworkData::Station{u"0005", u"김천(구미)"}));
    // Lines come in ascending number, whatever the file's order.
    ASSERT_EQ(data.lines.size(), 4u);
    EXPECT_EQ(data.lines[2].number, 57);
    EXPECT_EQ(data.lines[2].name, u"대구권");
    EXPECT_EQ(data.lines[3].stops,
              (std::vector<std::u16string>{u"0001", u"0003", u"0011", u"0009", u"0012"}));
    ASSERT_EQ(data.runCodes.size(), 2u);
    EXPECT_EQ(data.runCodes[1],
              (NetworkData::RunCode{u"2000", u"(무)월~금", u"무궁화", u"월화수목금"}));
}

TEST(NetworkFile, TakesCrLfCommentsBlanksAndNamesWithSpaces) {
    // Blanks before a record, runs of blanks or a tab between its fields and blanks at its end are
    // dropped, while those inside a name stay: "서울 1번 승강장" keeps both of its spaces. Comments and
    // empty lines may also follow "end".
    const std::string text =
        "tavimo-network 1\r\n# comment\r\n\r\n  station\t0001   서울 1번 승강장  \r\n"
        "station 0002 부산\r\nline 07 시험 선\r\n  stop 0001\r\nstop 0002 부산\r\nend\r\n"
        "# after the end\r\n\r\n";
    const NetworkReading reading = readNetwork(text);
    ASSERT_TRUE(reading.ok()) << faultsOf(reading);
    EXPECT_EQ(reading.data.stations[0].name, u"서울 1번 승강장");
    EXPECT_EQ(reading.data.lines[0].name, u"시험 선");
}

// Each fault names its line and column (bytes, from 1) and says what is wrong.
TEST(NetworkFile, NamesEveryFaultByLineAndColumn) {
    const auto built = [](std::string_view rest) { return std::string(kHead) + std::string(rest); };
    const std::string twoStations = "station 0001 서울\nstation 0002 부산\n";
    struct Case {
        // An owning string, because most texts are joined from temporaries that are gone once the
        // table is built.
        std::string text;
        std::string fault;  // the first one, as front ends show it
    };
    // Columns count bytes, and a Hangul syllable takes three: in "runcode 2002 KTX (K)월~금" the
    // label starts at column 18 and is 10 bytes long, so the missing days are reported at 28, one
    // past the end. Some texts carry further faults, such as a missing "end" after the bad byte;
    // the expected one is the first by position.
    const std::vector<Case> cases = {
        {"", "Network.txt:1:1: the file is empty; it begins with \"tavimo-network 1\""},
        {"tavimo-network 2\nend\n",
         "Network.txt:1:1: the file does not begin with \"tavimo-network 1\""},
        {"0000\t0002/\n=\n", "Network.txt:1:1: the file does not begin with \"tavimo-network 1\""},
        {built(twoStations + "line 00 경부선\nstop 0001\n"),
         "Network.txt:6:1: the file ends before its last line \"end\": it is cut short"},
        {built("station 0001 서울\nstation 0001 부산\nend\n"),
         "Network.txt:3:9: station code 0001 is a station already (line 2)"},
        {built("station 0001 서울\nstation 0002 서울\nend\n"),
         "Network.txt:3:14: station name \"서울\" is a station already (line 2)"},
        {built(twoStations + "line 00 경부선\nstop 0001\nstop 0009\nend\n"),
         "Network.txt:6:6: stop 0009 is no station of the network"},
        {built(twoStations + "line 00 경부선\nstop 0001 부산\nstop 0002\nend\n"),
         "Network.txt:5:11: stop 0001 is station \"서울\", not \"부산\""},
        {built("runcode 2002 KTX\nend\n"), "Network.txt:2:17: RunCode 2002 has no label"},
        {built("runcode 2002 KTX (K)월~금\nend\n"),
         "Network.txt:2:28: RunCode 2002 without its days"},
        {built("runcode 2002 ITX (K)월~금 월화\nend\n"),
         "Network.txt:2:14: class \"ITX\" is none of KTX, 새마을, 무궁화, 통일호"},
        {built("runcode 2002 KTX (K)월화수목금토 월화\nend\n"),
         "Network.txt:2:18: label \"(K)월화수목금토\" is longer than 7 characters"},
        {built("runcode 2002 KTX (K)금월 금월\nend\n"),
         "Network.txt:2:28: days \"금월\" are not weekdays of 월화수목금토일, each once, in order"},
        {built("runcode 2002 KTX (K)A 금\nruncode 2002 KTX (K)B 토\nend\n"),
         "Network.txt:3:9: RunCode 2002 is defined already (line 2)"},
        {built("station 01a1 서울\nend\n"),
         "Network.txt:2:9: station code \"01a1\" is not four digits"},
        {built("station 0001\nend\n"), "Network.txt:2:13: station without a name"},
        {built("line 5 경부선\nend\n"), "Network.txt:2:6: line number \"5\" is not two digits"},
        {built("stop 0001\nend\n"), "Network.txt:2:1: stop before any line"},
        {built(twoStations + "line 00 경부선\nline 01 호남선\nstop 0001\nend\n"),
         "Network.txt:4:1: line 0 has no stops"},
        {built(twoStations + "line 00 경부선\nstop 0001\nline 00 호남선\nstop 0002\nend\n"),
         "Network.txt:6:6: line 00 is a line already (line 4)"},
        {built(twoStations + "line 00 경부선\nstop 0001\nline 01 경부선\nstop 0002\nend\n"),
         "Network.txt:6:9: line name \"경부선\" is a line already (line 4)"},
        {built("stations 0001 서울\nend\n"),
         "Network.txt:2:1: \"stations\" is no record of a network file (station, line, stop, "
         "runcode or end)"},
        {built("end\nstation 0001 서울\n"), "Network.txt:3:1: text after the line \"end\""},
        {built("end now\n"), "Network.txt:2:5: text after \"end\""},
        {built("station 0001 서\xEC\n"),
         "Network.txt:2:17: byte 0xEC is no character of UTF-8 text"},
        {built("station 0001 서울\x1B[2J\nend\n"),
         "Network.txt:2:20: byte 0x1B is no character of UTF-8 text"},
        {built("station 0001 \xC0\xAF\nend\n"),
         "Network.txt:2:14: byte 0xC0 is no character of UTF-8 text"},
        {built("station 0001 " + std::string(41, 'a') + "\nend\n"),
         "Network.txt:2:14: station name \"" + std::string(41, 'a') +
             "\" is longer than 40 characters"},
    };
    for (const Case& c : cases) {
        const NetworkReading reading = readNetwork(c.text);
        // Must stop the test here, as front() on an empty list is undefined.
        ASSERT_FALSE(reading.ok()) << c.text;
        EXPECT_EQ(faultText("Network.txt", reading.faults.front()), c.fault) << c.text;
        // One fault discards the whole reading, including the good records before it.
        EXPECT_TRUE(reading.data.stations.empty() && reading.data.lines.empty());
    }
}

TEST(NetworkFile, RefusesTheBuiltInRunCodes) {
    const auto builtIn = [](std::u16string_view code) { return code == u"0002"; };
    // The record is well formed apart from its code, so exactly one fault is expected. The
    // predicate passed as the second argument decides which codes are refused.
    const NetworkReading reading =
        readNetwork(std::string(kHead) + "runcode 0002 KTX KTX 월\nend\n", builtIn);
    ASSERT_EQ(reading.faults.size(), 1u);
    EXPECT_EQ(faultText("N", reading.faults[0]), "N:2:9: RunCode 0002 is a built-in RunCode");
}

// `check` shows them all: every fault is found in one reading, in order of position, however
// many there are, and the list stays bounded.
TEST(NetworkFile, ReportsEveryFaultInOrder) {
    const NetworkReading reading = readNetwork(
        std::string(kHead) +
        "line 00 경부선\nstop 0009\nstation 0001 서울\nstation 0001 부산\nruncode 2002 KTX\n");
    EXPECT_EQ(faultsOf(reading),
              "Network.txt:3:6: stop 0009 is no station of the network\n"
              "Network.txt:5:9: station code 0001 is a station already (line 4)\n"
              "Network.txt:6:17: RunCode 2002 has no label\n"
              "Network.txt:7:1: the file ends before its last line \"end\": it is cut short\n");

    // Each bogus record gives one fault, and the closing "end" keeps a cut-short fault out, so the
    // count is exactly 1000. The count goes on after the list has reached kMaxNetworkFaults.
    std::string many(kHead);
    for (int i = 0; i < 1000; ++i)
        many += "bogus\n";
    const NetworkReading lots = readNetwork(many + "end\n");
    EXPECT_EQ(lots.faultCount, 1000u);
    EXPECT_EQ(lots.faults.size(), kMaxNetworkFaults);
}

// Builds data that reads back without faults: codes run from 0001, so at most 9999 stations fit in
// four digits, and each name ends in its code, which keeps names unique. Lines are numbered from 0
// and must stay within two digits.
NetworkData generated(int stations, int lines, int stopsPerLine) {
    NetworkData data;
    for (int s = 0; s < stations; ++s) {
        std::u16string code = u"0000";
        // Fills the digits from the right: s = 41 gives n = 42 and the code "0042".
        for (int k = 3, n = s + 1; k >= 0; --k, n /= 10)
            code[static_cast<std::size_t>(k)] = static_cast<char16_t>(u'0' + n % 10);
        data.stations.push_back({code, u"역" + code});
    }
    for (int l = 0; l < lines; ++l) {
        std::u16string name = u"선";
        name += static_cast<char16_t>(u'가' + l);
        NetworkData::Line line{l, name, {}};
        for (int k = 0; k < stopsPerLine; ++k)
            line.stops.push_back(
                data.stations[static_cast<std::size_t>((l * 7 + k * 3) % stations)].code);
        data.lines.push_back(std::move(line));
    }
    data.runCodes.push_back({u"2002", u"(K)월~금", u"KTX", u"월화수목금"});
    return data;
}

// What the writer writes reads back as the same data, and the same data always gives the
// same bytes.
TEST(NetworkFile, WritesWhatItReadsBack) {
    // The empty NetworkData shows that a network without stations or lines is still written as a
    // readable file.
    for (const NetworkData& data :
         {readNetwork(kSampleNetwork).data, generated(1000, 100, 60), NetworkData{}}) {
        const std::string bytes = writeNetwork(data);
        const NetworkReading back = readNetwork(bytes);
        ASSERT_TRUE(back.ok()) << faultsOf(back);
        // Equality covers the order of the lines too, so the data put in must already have them in
        // ascending number, as generated() does.
        EXPECT_EQ(back.data, data);
        EXPECT_EQ(writeNetwork(back.data), bytes);
    }
    // Through a Network and back: its stations in code order.
    const Network network(readNetwork(kSampleNetwork).data);
    EXPECT_EQ(writeNetwork(network.data()), writeNetwork(readNetwork(kSampleNetwork).data));
    EXPECT_EQ(writeNetwork(readNetwork(kSampleNetwork).data).substr(0, kHead.size()), kHead);
}

}  // namespace
}  // namespace tavimo
