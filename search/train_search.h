#pragma once
// The look-up: from the form's inputs to the seven earliest trains in the result list.

#include <optional>
#include <string>
#include <string_view>

#include "search/form_items.h"
#include "timetable/timetable_file.h"

namespace tavimo {

class SearchForm;

inline constexpr std::u16string_view kResultHeader = u"열차번호 : 출발時 : 도착時 :  열차";
inline constexpr std::u16string_view kResultSeparator = u"=================================";

struct RunCodeInfo {
    std::u16string_view label;       // "(무)D", "KTX", ...
    std::u16string_view trainClass;  // one of kTrainClassTexts[1..4]
};

// The label and class of a RunCode, or nothing for a code outside the table.
std::optional<RunCodeInfo> runCodeLabel(std::u16string_view runCode);

// The display form of a time cell: after midnight (3HMM) shows as 0HMM.
std::u16string displayTime(std::u16string_view cell);

// Sets form.trainClass from a class combo position; any other position leaves it unchanged.
void readTrainClass(SearchForm& form, int position);

// Forms the result line of one train and offers it to the seven ordered result slots.
void insertResult(SearchForm& form, std::u16string_view trainNumber, std::u16string_view dep,
                  std::u16string_view arr, std::u16string_view label);

enum class ScanOutcome { GoOn, EndLookup };

// Works one timetable file into the result slots.
ScanOutcome scanTimetable(SearchForm& form, Direction direction, int line);

// The whole look-up, as the 조회하기 button runs it.
void runSearch(SearchForm& form);

// The form's own start: masks and flag cleared, no file open, class "all", the given hour,
// minute 00, and the result list's header and separator appended.
void initialUpdate(SearchForm& form, int currentHour);

}  // namespace tavimo
