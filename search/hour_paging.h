#pragma once
// 다음 and 이전: move the start hour past the last or before the first listed train, then look
// up again.

#include <optional>
#include <string_view>

namespace tavimo {

struct SearchForm;

// The hour 다음 selects for the last listed train's key, or nothing (hour unchanged).
std::optional<int> nextHourFor(std::u16string_view key);
// The hour 이전 selects for the first listed train's key, or nothing (hour unchanged).
std::optional<int> previousHourFor(std::u16string_view key);

void pageNext(SearchForm form);
void pagePrevious(SearchForm form);

}  // namespace tavimo
