// The station picker on sets that an import wrote with the feed's own network: the generated
// feed of tests/support/own_network_feed.cpp and the cut of a real feed. Its fourteen lists hold
// the set's stations by the initial consonant of their first syllable, worked out here from the
// names; a list without stations is disabled; a station picked there looks up as the feed says.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <array>
#include <functional>

#include "catalogue/station_index.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/feed_model.h"
#include "tests/support/own_network_feed.h"
#include "tests/support/temp_folder.h"

namespace tavimo {
namespace {

using testing::AppFixture;
using testing::byName;
using testing::TempFolder;

bool importWritesOwnNetwork() {
    return testing::runCli({"import-gtfs", "--help"}).out.find("--lines") != std::string::npos;
}

// The list a name belongs to: the initial consonant of its first syllable, a doubled one with
// its single one (가 나 다 라 마 바 사 아 자 차 카 타 파 하), or -1 for a name that does not
// begin with a Hangul syllable.
int groupOf(const std::string& name) {
    const std::u16string text = fromUtf8(name);
    if (text.empty() || text[0] < 0xAC00 || text[0] > 0xD7A3)
        return -1;
    // The 19 initials ㄱ ㄲ ㄴ ㄷ ㄸ ㄹ ㅁ ㅂ ㅃ ㅅ ㅆ ㅇ ㅈ ㅉ ㅊ ㅋ ㅌ ㅍ ㅎ.
    static constexpr std::array<int, 19> kList = {0, 0, 1, 2, 2, 3,  4,  5,  5, 6,
                                                  6, 7, 8, 8, 9, 10, 11, 12, 13};
    return kList[static_cast<std::size_t>((text[0] - 0xAC00) / 588)];
}

// The lists the picker should show for these names: in dictionary order, which for Hangul
// syllables is their order in Unicode.
std::vector<std::vector<std::string>> groupsOf(const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> groups(14);
    for (const std::string& name : names) {
        if (groupOf(name) >= 0)
            groups[static_cast<std::size_t>(groupOf(name))].push_back(name);
    }
    for (auto& group : groups)
        std::sort(group.begin(), group.end(), [](const std::string& a, const std::string& b) {
            return fromUtf8(a) < fromUtf8(b);
        });
    return groups;
}

QComboBox* list(const QWidget& dialog, int k) {
    const std::u16string_view name = stationGroupName(static_cast<std::size_t>(k));
    return byName<QComboBox>(dialog,
                             QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
}

// A feed imported once for the test program, and what its model says.
struct ImportedFeed {
    TempFolder work;
    std::filesystem::path data;
    testing::FeedModel model;
    std::vector<std::string> names;  // the set's name of each model station
    std::size_t networkStations = 0;
    std::string failure;

    ImportedFeed(const std::filesystem::path& feed, std::vector<std::string> options,
                 testing::DaysRead days, const testing::FeedFiles& files)
        : data(work.path() / "TimeData"),
          model(testing::modelFeed(files, days, testing::StationNames::Own)) {
        std::vector<std::string> args = {"import-gtfs", feed.string(), "--out", data.string()};
        args.insert(args.end(), options.begin(), options.end());
        const testing::CliOutcome imported = testing::runCli(args);
        if (imported.status != 0) {
            failure = imported.err;
            return;
        }
        const auto network = testing::networkStations(TempFolder::readFile(data / "Network.txt"));
        networkStations = network.size();
        names = testing::setNames(model, network);
    }
};

class OwnNetworkPicker : public AppFixture {
  protected:
    void SetUp() override {
        if (!importWritesOwnNetwork())
            GTEST_SKIP() << "import-gtfs does not write a feed's own network yet (no --lines)";
    }

    void useSet(const ImportedFeed& set) {
        ASSERT_TRUE(set.failure.empty()) << set.failure;
        view->state().timetableFolder = set.data;
    }

    // Runs `work` in the picker opened by `button`, then presses 열차 선택.
    void pick(const char* button, const std::function<void(QDialog&)>& work) {
        win::setModalDialogHook([work](QDialog& dialog) {
            work(dialog);
            QTest::mouseClick(byName<QPushButton>(dialog, QStringLiteral("열차 선택")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(this->button(button), Qt::LeftButton);
        win::setModalDialogHook({});
    }

    // The lists as the picker shows them, with whether each is enabled.
    static void expectLists(QDialog& dialog, const std::vector<std::vector<std::string>>& groups) {
        for (int k = 0; k < 14; ++k) {
            SCOPED_TRACE(k);
            QComboBox* combo = list(dialog, k);
            const auto& wanted = groups[static_cast<std::size_t>(k)];
            EXPECT_EQ(combo->isEnabled(), !wanted.empty());
            std::vector<std::string> shown;
            for (int i = 0; i < combo->count(); ++i)
                shown.push_back(combo->itemText(i).toStdString());
            EXPECT_EQ(shown, wanted.empty() ? std::vector<std::string>{"없음"} : wanted);
        }
    }

    static void choose(QDialog& dialog, const std::vector<std::vector<std::string>>& groups,
                       const std::string& name) {
        const int k = groupOf(name);
        ASSERT_GE(k, 0) << name;
        const auto& group = groups[static_cast<std::size_t>(k)];
        const auto at = std::find(group.begin(), group.end(), name);
        ASSERT_NE(at, group.end()) << name;
        QComboBox* combo = list(dialog, k);
        combo->setFocus();
        while (combo->currentIndex() < at - group.begin())
            QTest::keyClick(combo, Qt::Key_Down);
    }

    static const ImportedFeed& generated() {
        static const ImportedFeed* set = [] {
            static TempFolder feedWork;
            const testing::FeedFiles files = testing::ownNetworkFeed();
            testing::writeFeedFolder(feedWork.path() / "feed", files);
            return new ImportedFeed(feedWork.path() / "feed",
                                    {"--week-of", std::string(testing::kOwnFeedWeek)},
                                    {testing::daysSinceEpoch(2026, 1, 5), 7}, files);
        }();
        return *set;
    }
};

TEST_F(OwnNetworkPicker, HoldsTheImportedStationsByInitialConsonant) {
    const ImportedFeed& set = generated();
    useSet(set);
    ASSERT_FALSE(HasFatalFailure());
    for (std::size_t i = 0; i < set.names.size(); ++i)
        ASSERT_FALSE(set.names[i].empty()) << set.model.stations[i].name;
    EXPECT_EQ(set.networkStations, set.names.size());
    const auto groups = groupsOf(set.names);
    // The feed's network leaves 라 and 카 empty, and has both 판교 and 김천 (구미).
    EXPECT_TRUE(groups[3].empty());
    EXPECT_TRUE(groups[10].empty());
    EXPECT_NE(std::find(groups[0].begin(), groups[0].end(), "김천 (구미)"), groups[0].end());

    pick("출 발 역 찾기", [&](QDialog& d) {
        expectLists(d, groups);
        choose(d, groups, "오송");
    });
    EXPECT_EQ(departureEdit()->text().toStdString(), "오송");
    pick("도 착 역 찾기", [&](QDialog& d) {
        expectLists(d, groups);
        choose(d, groups, "광주송정");
    });
    EXPECT_EQ(arrivalEdit()->text().toStdString(), "광주송정");

    // The look-up from the picked stations lists what the feed says, from the form's hour.
    QTest::mouseClick(button("조회하기"), Qt::LeftButton);
    EXPECT_TRUE(messages.empty()) << messageTexts().front();
    const testing::PairIndex pairs(set.model);
    const auto index = [&set](const char* name) {
        return static_cast<int>(std::find(set.names.begin(), set.names.end(), name) -
                                set.names.begin());
    };
    const testing::ExpectedPage page =
        testing::expectedPage(pairs.trains(index("오송"), index("광주송정")), 0, kHour);
    ASSERT_EQ(page.listed, 7);
    std::vector<std::string> listed;
    for (int i = 2; i < resultList()->count(); ++i)
        listed.push_back(resultList()->item(i)->text().toStdString());
    EXPECT_EQ(testing::comparePage(page, listed), "") << listText();
}

// A feed whose names are all in Latin letters: no list holds a station, every one is disabled.
TEST_F(OwnNetworkPicker, NamesWithoutAHangulSyllableAreInNoList) {
    const std::filesystem::path feed = TAVIMO_TEST_FIXTURES "/caltrain_20160406_cut.zip";
    testing::FeedFiles files;  // the model needs only the names here: the import's are read
    const ImportedFeed set(feed, {"--week-of", "2016-04-11"}, {0, 7}, files);
    useSet(set);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(testing::networkStations(TempFolder::readFile(set.data / "Network.txt")).size(), 20u);
    pick("출 발 역 찾기",
         [&](QDialog& d) { expectLists(d, std::vector<std::vector<std::string>>(14)); });
}

}  // namespace
}  // namespace tavimo
