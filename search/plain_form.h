#pragma once
// A form without a window: its working state, and as its controls the two station edits, the
// three combos' selections, the result list and the messages shown, as plain values. The
// command-line tool, the fuzzer, the benchmarks and the tests drive the engine through it.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/search_form.h"

namespace tavimo {

struct ShownMessage {
    std::u16string caption;  // the application title where none was given
    std::u16string text;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

class PlainForm : public FormControls, public SearchState {
  public:
    PlainForm() = default;
    explicit PlainForm(std::filesystem::path folder) : SearchState(std::move(folder)) {}

    // The engine's operations take the form as it stands.
    operator SearchForm() { return {*this, *this}; }

    std::u16string stationText(StationEdit edit) const override {
        return edit == StationEdit::Departure ? departureEdit : arrivalEdit;
    }
    int selectedPosition(Combo combo) const override { return selection[index(combo)]; }
    // A position outside the combo's items selects nothing, as a combo box does.
    void selectPosition(Combo combo, int position) override {
        const int count = comboItemCount(combo);
        selection[index(combo)] = position >= 0 && position < count ? position : -1;
    }
    void deleteResultLine(int position) override {
        if (position >= 0 && static_cast<std::size_t>(position) < list.size()) {
            list.erase(list.begin() + position);
        }
    }
    void appendResultLine(std::u16string_view line) override { list.emplace_back(line); }
    int resultLineCount() const override { return static_cast<int>(list.size()); }
    void showMessage(std::u16string_view text,
                     std::optional<std::u16string_view> caption) override {
        messages.push_back(
            {std::u16string(caption.value_or(kApplicationTitle)), std::u16string(text)});
    }

    std::u16string departureEdit = u"수원";
    std::u16string arrivalEdit = u"대전";
    std::array<int, kComboCount> selection = {-1, -1, -1};
    std::vector<std::u16string> list;
    std::vector<ShownMessage> messages;

  private:
    static std::size_t index(Combo combo) { return static_cast<std::size_t>(combo); }
};

}  // namespace tavimo
