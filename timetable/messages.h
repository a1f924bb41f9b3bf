#pragma once
// The texts of the messages the engine shows the user, each used exactly as it stands here.
// The captions are kInfoCaption or, where none is given, the application title.

#include <string_view>

namespace tavimo::message {

// The timetable reader.
inline constexpr std::u16string_view kNoUpFile = u"[UP] 데이터 파일이 없습니다.";
inline constexpr std::u16string_view kNoDownFile = u"[DOWN] 데이터 파일이 없습니다.";
inline constexpr std::u16string_view kReadDataFileError = u"Read Data File Error";

// The look-up.
inline constexpr std::u16string_view kNoDeparture = u"출발역이 없습니다.";
inline constexpr std::u16string_view kNoArrival = u"도착역이 없습니다.";
inline constexpr std::u16string_view kNoLine = u"열차를 찾을 수 없습니다.";
inline constexpr std::u16string_view kTimetableNotRead = u"GetTimeTable() Error";
inline constexpr std::u16string_view kNoTrains = u"열차가 없습니다.";

}  // namespace tavimo::message
