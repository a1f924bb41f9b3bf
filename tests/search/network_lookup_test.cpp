// Look-ups on a set that carries its own network: its stations, its lines (numbered up to 99)
// and its running-day codes, never mixed with the built-in catalogue.

#include <gtest/gtest.h>

#include <filesystem>

#include "search/line_resolution.h"
#include "search/set_network.h"
#include "search/train_search.h"
#include "tests/support/fake_form.h"
#include "tests/support/network_set.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::FakeForm;
using testing::TempFolder;
using Lines = std::vector<std::string>;

class NetworkLookUp : public ::testing::Test {
  protected:
    NetworkLookUp() {
        testing::writeSampleNetworkSet(folder);
        form.timetableFolder = folder.path();
        initialUpdate(form, 0);
    }

    std::string lookUp(std::u16string_view from, std::u16string_view to, int trainClass = 0,
                       int hour = 0) {
        form.list.clear();
        form.messages.clear();
        form.departureEdit = from;
        form.arrivalEdit = to;
        form.selectPosition(Combo::TrainClass, trainClass);
        form.selectPosition(Combo::Hour, hour);
        runSearch(form);
        return form.listText();
    }

    TempFolder folder;
    FakeForm form;
};

TEST_F(NetworkLookUp, ReadsEveryServingLineOfTheSetsOwnNetwork) {
    // 오송 to 부산: Down on line 00 and on line 40, the trains of both files by departure.
    EXPECT_EQ(lookUp(u"오송", u"부산"),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "0101      : 0620   : 0800   : KTX\n"
              "0301      : 0635   : 0810   : KTX\n"
              "0103      : 0720   : 0900   : (K)월~금\n"
              "0303      : 0735   : 0910   : KTX\n"
              "\n\n\n");
    EXPECT_TRUE(form.messages.empty());
    EXPECT_TRUE(form.upLineMask.none());
    EXPECT_EQ(form.downLineMask, LineMask(1) | LineMask(std::uint64_t{1} << 40));
    EXPECT_EQ(form.departureCode, u"0003");
    EXPECT_EQ(form.departureName, u"오송");  // the form keeps the names
}

TEST_F(NetworkLookUp, ReachesLinesPastTheCatalogues) {
    // Line 99 stands in the mask's upper word.
    EXPECT_EQ(lookUp(u"서울", u"목포"),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "0501      : 0615   : 0810   : KTX\n"
              "1501      : 0900   : 1300   : 무궁화\n"
              "\n\n\n\n\n");
    EXPECT_TRUE(form.downLineMask.test(99));
    // Up: 부산 to 서울 on line 00 only (line 40 has no 서울).
    EXPECT_EQ(lookUp(u"부산", u"서울"),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "0102      : 0600   : 0800   : KTX\n"
              "\n\n\n\n\n\n");
    EXPECT_EQ(form.upLineMask, LineMask(1));
}

// A RunCode of the set's own belongs to its class and shows its label.
TEST_F(NetworkLookUp, FiltersTheSetsOwnRunCodesByClass) {
    EXPECT_EQ(lookUp(u"서울", u"김천(구미)", 1),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "0103      : 0700   : 0800   : (K)월~금\n"
              "\n\n\n\n\n\n");
    EXPECT_EQ(lookUp(u"서대구", u"쌍룡", 3),
              "열차번호 : 출발時 : 도착時 :  열차\n"
              "=================================\n"
              "1601      : 0900   : 0930   : (무)월~금\n"
              "\n\n\n\n\n\n");
    lookUp(u"서대구", u"쌍룡", 1);  // no KTX there
    EXPECT_EQ(form.messageTexts(), Lines{"Tavimo: 열차가 없습니다."});
}

// The catalogue's stations are not stations of a set with its own network.
TEST_F(NetworkLookUp, NeverMixesInTheCatalogue) {
    lookUp(u"수원", u"대전");
    EXPECT_EQ(form.messageTexts(),
              (Lines{"Info: 열차를 찾을 수 없습니다.", "Tavimo: 열차가 없습니다."}));
    std::u16string from = u"0003";
    std::u16string to = u"0005";
    codesToNames(from, to, *networkOf(form).network());
    EXPECT_EQ(from, u"오송");
    EXPECT_EQ(to, u"김천(구미)");
}

// A faulty network file stops every look-up with its fault, even where the timetable files
// would answer; mended, the next look-up in another folder reads it anew.
TEST_F(NetworkLookUp, AnswersNothingFromAFaultyNetwork) {
    std::string text(testing::kSampleNetwork);
    const std::string stop = "stop 0003 오송";
    text.replace(text.find(stop), stop.size(), "stop 0033 오송");
    folder.write("Network.txt", text);
    form.setNetwork.reset();
    const std::string before = form.listText();
    EXPECT_EQ(lookUp(u"오송", u"부산"), "");
    const std::string fault =
        (folder.path() / "Network.txt").string() + ":19:6: stop 0033 is no station of the network";
    EXPECT_EQ(form.messageTexts(), (Lines{"Info: " + fault, "Tavimo: 열차가 없습니다."}));
    EXPECT_TRUE(form.upLineMask.none() && form.downLineMask.none());

    // Cut short: the same, never the part that was read.
    folder.write("Network.txt", std::string(testing::kSampleNetwork).substr(0, 400));
    form.setNetwork.reset();
    lookUp(u"오송", u"부산");
    ASSERT_EQ(form.messages.size(), 2u);
    EXPECT_NE(toUtf8(form.messages[0].text).find("it is cut short"), std::string::npos);

    // A folder in the file's place is a fault too, not a set without a network.
    std::filesystem::remove(folder.path() / "Network.txt");
    std::filesystem::create_directory(folder.path() / "Network.txt");
    form.setNetwork.reset();
    lookUp(u"오송", u"부산");
    ASSERT_EQ(form.messages.size(), 2u);
    EXPECT_EQ(toUtf8(form.messages[0].text),
              (folder.path() / "Network.txt").string() + ": not a regular file");

    TempFolder other;
    testing::writeSampleNetworkSet(other);
    form.timetableFolder = other.path();
    EXPECT_NE(lookUp(u"오송", u"부산"), "");
    EXPECT_TRUE(form.messages.empty());
}

// Without a network file the set is read against the built-in catalogue, as always.
TEST(SetNetworkLoading, FallsBackToTheCatalogueOnlyWithoutAFile) {
    TempFolder folder;
    const SetNetwork none = loadSetNetwork(folder.path());
    ASSERT_TRUE(none.usable());
    EXPECT_FALSE(none.hasOwn());
    EXPECT_EQ(none.network(), &builtInNetwork());
    EXPECT_EQ(none.naming(), LineNaming::Catalogue);
    const SetNetwork missingFolder = loadSetNetwork(folder.path() / "nowhere");
    EXPECT_EQ(missingFolder.network(), &builtInNetwork());

    testing::writeSampleNetworkSet(folder);
    const SetNetwork own = loadSetNetwork(folder.path());
    ASSERT_TRUE(own.hasOwn());
    EXPECT_EQ(own.naming(), LineNaming::Network);
    EXPECT_EQ(own.network()->lineName(57), u"대구권");
}

// Read from the folder a look-up holds, the network is the one its path gives, whether the
// folder's listing shows no network file (which is then not opened), a good one, a faulty one
// or a folder in its place; without a listing, the file is opened by its name in the folder.
TEST(SetNetworkLoading, FromTheHeldFolderAsFromItsPath) {
    const auto describe = [](const SetNetwork& set) {
        std::string text = set.shownPath + (set.hasOwn() ? " own" : " built-in");
        for (std::size_t i = 0; i < set.faults.size(); ++i)
            text += " | " + set.faultText(i);
        return text;
    };
    std::string faulty(testing::kSampleNetwork);
    const std::string stop = "stop 0003 오송";
    faulty.replace(faulty.find(stop), stop.size(), "stop 0033 오송");
    enum class Network { None, Good, Faulty, Folder };
    for (const Network kind : {Network::None, Network::Good, Network::Faulty, Network::Folder}) {
        TempFolder folder;
        testing::writeSampleNetworkSet(folder);
        const std::filesystem::path file = folder.path() / "Network.txt";
        if (kind == Network::None) {
            std::filesystem::remove(file);
        } else if (kind == Network::Faulty) {
            folder.write("Network.txt", faulty);
        } else if (kind == Network::Folder) {
            std::filesystem::remove(file);
            std::filesystem::create_directory(file);
        }
        const std::string expected = describe(loadSetNetwork(folder.path()));
        TimetableFile held;
        held.holdFolder(folder.path());
        const int descriptor = held.heldFolder(folder.path());
        ASSERT_GE(descriptor, 0);
        ASSERT_NE(held.heldListing(), nullptr);
        EXPECT_EQ(describe(loadSetNetwork(folder.path(), descriptor, held.heldListing())),
                  expected);
        EXPECT_EQ(describe(loadSetNetwork(folder.path(), descriptor, nullptr)), expected);
        EXPECT_EQ(expected.find(" own") != std::string::npos, kind == Network::Good);
    }
}

}  // namespace
}  // namespace tavimo
