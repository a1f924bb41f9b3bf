#pragma once
// The look-up: from the form's inputs to the seven earliest trains in the result list.

#include <optional>
#include <string>
#include <string_view>

#include "search/form_items.h"
#include "timetable/timetable_file.h"

namespace tavimo {

struct ResultSlot;
struct SearchForm;
struct SearchState;

inline constexpr std::u16string_view kResultHeader = u"열차번호 : 출발時 : 도착時 :  열차";
inline constexpr std::u16string_view kResultSeparator = u"=================================";

// The display form of a time cell: after midnight (3HMM) shows as 0HMM.
std::u16string displayTime(std::u16string_view cell);

// Sets state.trainClass from a class combo position; any other position leaves it unchanged.
void readTrainClass(SearchState& state, int position);

// The line the result list shows for a slot: number, departure, arrival and label; nothing for a
// slot without a train.
std::u16string resultRowText(const ResultSlot& slot);

// Offers one train to the seven ordered result slots.
void insertResult(SearchState& state, std::u16string_view trainNumber, std::u16string_view dep,
                  std::u16string_view arr, std::u16string_view label);

enum class ScanOutcome { GoOn, EndLookup };

// Works one timetable file into the result slots.
ScanOutcome scanTimetable(SearchForm form, int line, Direction direction);

// The whole look-up, as the 조회하기 button runs it.
void runSearch(SearchForm form);

// The form's own start: masks and flag cleared, no file open, class "all", the given hour,
// minute 00, and the result list's header and separator appended.
void initialUpdate(SearchForm form, int currentHour);

}  // namespace tavimo
