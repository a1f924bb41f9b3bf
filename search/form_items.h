#pragma once
// The items of the main form's three combos: train class, hour and ten-minute step. The
// desktop form's template, the windowless form and tavimo-cli all take them from here.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace tavimo {

enum class Combo { TrainClass, Hour, Minute };
inline constexpr std::size_t kComboCount = 3;

// The class combo's items, in order; position 0 is all classes.
inline constexpr std::array<std::u16string_view, 5> kTrainClassTexts = {
    u"전체 (ABCD:금토일월)", u"KTX", u"새마을", u"무궁화", u"통일호"};
inline constexpr std::u16string_view kAllClasses = kTrainClassTexts[0];
// The all-classes item without its note on the running days: "전체".
inline constexpr std::u16string_view kAllClassesWord =
    kAllClasses.substr(0, kAllClasses.find(u' '));

inline constexpr int kHoursPerDay = 24;
inline constexpr std::array<std::u16string_view, kHoursPerDay> kHourTexts = {
    u"00", u"01", u"02", u"03", u"04", u"05", u"06", u"07", u"08", u"09", u"10", u"11",
    u"12", u"13", u"14", u"15", u"16", u"17", u"18", u"19", u"20", u"21", u"22", u"23"};

// The minute combo steps by ten minutes.
inline constexpr std::array<std::u16string_view, 6> kMinuteTexts = {u"00", u"10", u"20",
                                                                    u"30", u"40", u"50"};

inline constexpr std::span<const std::u16string_view> comboItems(Combo combo) {
    switch (combo) {
        case Combo::TrainClass:
            return kTrainClassTexts;
        case Combo::Hour:
            return kHourTexts;
        case Combo::Minute:
            break;
    }
    return kMinuteTexts;
}

inline constexpr int comboItemCount(Combo combo) {
    return static_cast<int>(comboItems(combo).size());
}

// The position of `text` among the combo's items, or -1.
inline constexpr int comboPosition(Combo combo, std::u16string_view text) {
    const std::span<const std::u16string_view> items = comboItems(combo);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tavimo
