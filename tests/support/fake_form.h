#pragma once
// A recording form for the engine's tests: edits, combos and the result list as plain values,
// every message box kept in order. Messages return at once, as if dismissed.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/text.h"
#include "search/search_form.h"

namespace tavimo::testing {

struct ShownMessage {
    std::u16string caption;  // the application title where none was given
    std::u16string text;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

class FakeForm : public SearchForm {
  public:
    void exchangeIntoFields() override {
        departureName = departureEdit;
        arrivalName = arrivalEdit;
    }
    int selectedPosition(Combo combo) const override { return selection[index(combo)]; }
    void selectPosition(Combo combo, int position) override {
        const int count = kItemCounts[index(combo)];
        selection[index(combo)] = position >= 0 && position < count ? position : -1;
        ++selectCalls;
    }
    void deleteResultLine(int position) override {
        if (position >= 0 && static_cast<std::size_t>(position) < list.size()) {
            list.erase(list.begin() + position);
        }
    }
    void appendResultLine(std::u16string_view line) override { list.emplace_back(line); }
    void showMessage(std::u16string_view text,
                     std::optional<std::u16string_view> caption) override {
        messages.push_back(
            {std::u16string(caption.value_or(kApplicationTitle)), std::u16string(text)});
    }

    // The list as one UTF-8 text, a line per entry, for golden comparisons.
    std::string listText() const {
        std::string out;
        for (const auto& line : list)
            out += toUtf8(line) + "\n";
        return out;
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(toUtf8(m.caption) + ": " + toUtf8(m.text));
        return out;
    }

    static constexpr std::array<int, 3> kItemCounts = {5, 24, 6};
    std::u16string departureEdit = u"수원";
    std::u16string arrivalEdit = u"대전";
    std::array<int, 3> selection = {0, 8, 0};
    std::vector<std::u16string> list;
    std::vector<ShownMessage> messages;
    int selectCalls = 0;

  private:
    static std::size_t index(Combo combo) { return static_cast<std::size_t>(combo); }
};

}  // namespace tavimo::testing
