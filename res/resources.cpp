/*
 * Keeps the dialogs, the menu bar and the strings as constant tables and finds them by id. A
 * template refers to its array of controls, and the menu bar to nested menu entries, so a lookup
 * hands out a whole tree without building anything. The results point into these tables and stay
 * valid as long as the program runs. Control ids come from the shared id header and combo items
 * from the form's item lists, so a template and the code that uses its controls agree on both.
 */
#include "res/resources.h"

#include "common/message_box.h"
#include "search/form_items.h"
#include "tavimo_version.h"

namespace tavimo::res {
namespace {

using win::ControlKind;
using win::ControlTemplate;
using win::DialogTemplate;
using win::kIdCancel;
using win::kIdOk;
using win::kIdStatic;
namespace s = win::style;

constexpr std::u16string_view kKoreanFont = u"굴림";

// ---- Form template 101 ----------------------------------------------------------------------

constexpr std::uint32_t kFormCombo = s::kDropDown | s::kVScroll | s::kTabStop;
constexpr std::uint32_t kFormEdit = s::kBorder | s::kTabStop;

// Rectangles are x, y, width and height. A combo's height reaches over the rows below it, as in
// Win32 templates, where it takes in the opened list: the hour combo starts at 16 and is 74 high,
// though the departure edit starts at 32. Each static names in `labels` the one or two controls it
// describes, with 0 for an unused place. The result list has no static, so it carries an
// accessible name instead.
constexpr ControlTemplate kFormControls[] = {
    {.id = kClassCombo,
     .kind = ControlKind::ComboBox,
     .rect = {38, 1, 79, 109},
     .styles = kFormCombo,
     .initialItems = comboItems(Combo::TrainClass)},
    {.id = kHourCombo,
     .kind = ControlKind::ComboBox,
     .rect = {37, 16, 26, 74},
     .styles = kFormCombo,
     .initialItems = comboItems(Combo::Hour)},
    {.id = kMinuteCombo,
     .kind = ControlKind::ComboBox,
     .rect = {76, 16, 26, 78},
     .styles = kFormCombo,
     .initialItems = comboItems(Combo::Minute)},
    {.kind = ControlKind::Static,
     .text = u"시",
     .rect = {65, 18, 10, 8},
     .labels = {kHourCombo, 0}},
    {.kind = ControlKind::Static,
     .text = u"분",
     .rect = {105, 18, 10, 8},
     .labels = {kMinuteCombo, 0}},
    {.id = kResultList,
     .kind = ControlKind::ListBox,
     .rect = {4, 81, 113, 79},
     .styles = s::kBorder | s::kVScroll | s::kTabStop,
     .accessibleName = u"조회 결과"},
    {.id = kLookUpButton,
     .kind = ControlKind::PushButton,
     .text = u"조회하기",
     .rect = {22, 61, 76, 17},
     .styles = s::kTabStop},
    {.id = kDepartureEdit,
     .kind = ControlKind::Edit,
     .rect = {37, 32, 46, 12},
     .styles = kFormEdit},
    {.id = kArrivalEdit, .kind = ControlKind::Edit, .rect = {37, 47, 46, 12}, .styles = kFormEdit},
    {.id = kPickDepartureButton,
     .kind = ControlKind::PushButton,
     .text = u"찾기",
     .rect = {89, 32, 28, 13},
     .styles = s::kTabStop},
    {.id = kPickArrivalButton,
     .kind = ControlKind::PushButton,
     .text = u"찾기",
     .rect = {89, 46, 28, 13},
     .styles = s::kTabStop},
    {.id = kNextButton,
     .kind = ControlKind::PushButton,
     .text = u"다음",
     .rect = {101, 61, 16, 17},
     .styles = s::kTabStop},
    {.id = kPreviousButton,
     .kind = ControlKind::PushButton,
     .text = u"이전",
     .rect = {4, 61, 16, 17},
     .styles = s::kTabStop},
    {.kind = ControlKind::Static,
     .text = u"도 착 역 :",
     .rect = {4, 49, 30, 8},
     .labels = {kArrivalEdit, kPickArrivalButton}},
    {.kind = ControlKind::Static,
     .text = u"출 발 역 :",
     .rect = {4, 34, 30, 8},
     .labels = {kDepartureEdit, kPickDepartureButton}},
    {.kind = ControlKind::Static,
     .text = u"출발시간 :",
     .rect = {4, 19, 32, 8},
     .labels = {kHourCombo, kMinuteCombo}},
    {.kind = ControlKind::Static,
     .text = u"열차선택 :",
     .rect = {4, 4, 32, 8},
     .labels = {kClassCombo, 0}},
};

// The size leaves one unit beyond the result list, which ends at 4 + 113 = 117 across and 81 + 79
// = 160 down. Widening or lengthening the list means changing it here too.
constexpr DialogTemplate kFormTemplate = {
    .id = kFormView,
    .fontFace = kKoreanFont,
    .pointSize = 10,
    .width = 118,
    .height = 161,
    .controls = kFormControls,
};

// ---- Station picker template 141 ------------------------------------------------------------

constexpr std::uint32_t kPickerList = s::kDropDown | s::kVScroll | s::kTabStop;

// Group k's label and list. The picker disables the lists of the groups without stations.
constexpr ControlTemplate pickerLabel(std::u16string_view text, win::DluRect rect, int k) {
    // At the right of its rectangle, next to its own list and clear of the list before it.
    return {.kind = ControlKind::Static,
            .text = text,
            .rect = rect,
            .styles = s::kRight,
            .labels = {stationList(k), 0}};
}

// The id is 1010 + k, so group 13 has 1023, just below the heading's 1024; a group 14 would
// collide with it. Groups 1 to 4 share their numbers with edits and buttons of the main form, so a
// control id identifies a control only within its own template.
constexpr ControlTemplate pickerList(int k, win::DluRect rect) {
    return {
        .id = stationList(k), .kind = ControlKind::ComboBox, .rect = rect, .styles = kPickerList};
}

// A label and its list must be given the same k, since the label finds the list by the id made
// from it. Even groups stand in the left column and odd ones in the right. A left list ends at 19
// + 46 = 65 and the right label starts at 66, so the left lists cannot grow wider unless the right
// column moves.
constexpr ControlTemplate kPickerControls[] = {
    {.id = kPickerHeading,
     .kind = ControlKind::Static,
     .text = u"출발역 검색",
     .rect = {8, 9, 105, 13}},
    // The lists are wider than on the handheld, so that a five-syllable name shows whole.
    pickerLabel(u"가:", {7, 26, 12, 9}, 0),
    pickerList(0, {19, 23, 46, 139}),
    pickerLabel(u"나:", {66, 25, 11, 9}, 1),
    pickerList(1, {77, 23, 46, 146}),
    pickerLabel(u"다:", {7, 41, 12, 9}, 2),
    pickerList(2, {19, 38, 46, 139}),
    pickerLabel(u"라:", {66, 40, 11, 9}, 3),
    pickerList(3, {77, 38, 46, 146}),
    pickerLabel(u"마:", {7, 56, 12, 9}, 4),
    pickerList(4, {19, 53, 46, 120}),
    pickerLabel(u"바:", {66, 56, 11, 9}, 5),
    pickerList(5, {77, 53, 46, 120}),
    pickerLabel(u"사:", {7, 71, 12, 9}, 6),
    pickerList(6, {19, 68, 46, 105}),
    pickerLabel(u"아:", {66, 71, 11, 9}, 7),
    pickerList(7, {77, 69, 46, 104}),
    pickerLabel(u"자:", {7, 86, 12, 9}, 8),
    pickerList(8, {19, 83, 46, 106}),
    pickerLabel(u"차:", {66, 86, 11, 9}, 9),
    pickerList(9, {77, 84, 46, 105}),
    pickerLabel(u"카:", {7, 101, 12, 9}, 10),
    pickerList(10, {19, 98, 46, 91}),
    pickerLabel(u"타:", {66, 101, 11, 9}, 11),
    pickerList(11, {77, 99, 46, 90}),
    pickerLabel(u"파:", {7, 116, 12, 9}, 12),
    pickerList(12, {19, 113, 46, 60}),
    pickerLabel(u"하:", {66, 116, 11, 9}, 13),
    pickerList(13, {77, 114, 46, 59}),
    {.id = kIdOk,
     .kind = ControlKind::PushButton,
     .text = u"열차 선택",
     .rect = {21, 142, 42, 14},
     .styles = s::kTabStop | s::kDefaultButton},
    {.id = kIdCancel,
     .kind = ControlKind::PushButton,
     .text = u"취 소",
     .rect = {70, 142, 42, 14},
     .styles = s::kTabStop},
};

constexpr DialogTemplate kPickerTemplate = {
    .id = kStationDlg,
    .caption = u"ㅁ",
    .fontFace = kKoreanFont,
    .pointSize = 10,
    .width = 130,
    .height = 180,
    .controls = kPickerControls,
};

// ---- About box template 100 -----------------------------------------------------------------

constexpr ControlTemplate kAboutControls[] = {
    {.id = kAboutIcon,
     .kind = ControlKind::Icon,
     .rect = {59, 16, 20, 20},
     .accessibleName = kApplicationTitle,
     .image = kAboutIconImage},
    {.id = kAboutVersion,
     .kind = ControlKind::Static,
     .text = u"Tavimo 버전 " TAVIMO_VERSION,
     .rect = {34, 36, 75, 8},
     .styles = s::kCenter},
    // The web address is a build setting.
    {.id = kAboutWebAddress,
     .kind = ControlKind::Static,
     .text = u"" TAVIMO_WEB_ADDRESS,
     .rect = {10, 64, 118, 12}},
    {.kind = ControlKind::Static,
     .text = u"열차 시간은 철도청 사정에 따라 바뀔 수 있습니다. 참고용으로만 사용하시기 "
             u"바랍니다. 그에따른 책임은 없음을 알려드립니다.",
     .rect = {10, 84, 121, 53},
     .styles = s::kWrap},
};

// Its controls include no push button, unlike the picker's, which is why the OK is asked for in
// the caption.
constexpr DialogTemplate kAboutTemplate = {
    .id = kAboutBox,
    .caption = u"Tavimo 정보",
    .fontFace = u"System",
    .pointSize = 9,
    .width = 156,
    .height = 190,
    .captionOk = true,
    .controls = kAboutControls,
};

// ---- Menu bar 128 with menu 128 -------------------------------------------

constexpr win::MenuEntry kSettingsEntries[] = {{.text = u"종료", .command = kCmdExit}};
// The inner array comes first because this one refers to it. Only the leaf entry carries a
// command; this one just opens its children.
constexpr win::MenuEntry kMenuEntries[] = {{.text = u"설정", .children = kSettingsEntries}};

// The first button leads through its popup to the exit command, while the second has no popup and
// stands for its command alone.
constexpr win::MenuBarButton kMenuBar128[] = {
    {.command = kCmdMenu, .text = u"메뉴", .popup = kMenuEntries},
    {.command = kCmdAbout, .text = u"About"},
};

// The text is a view, so a row must refer to storage that outlives the table, such as a literal or
// a constant.
struct StringRow {
    int id;
    std::u16string_view text;
};
constexpr StringRow kStrings[] = {
    {kStrAppTitle, kApplicationTitle},
};

}  // namespace

const win::DialogTemplate* dialogTemplate(int id) {
    // Walks pointers, so the address returned is that of the template itself and not of a copy. A
    // new template must be listed here, or its id gives nullptr.
    for (const DialogTemplate* t : {&kFormTemplate, &kPickerTemplate, &kAboutTemplate}) {
        if (t->id == id)
            return t;
    }
    return nullptr;
}

std::span<const win::MenuBarButton> menuBar(int id) {
    if (id == kMainFrame)
        return kMenuBar128;
    return {};
}

std::u16string_view string(int id) {
    for (const StringRow& row : kStrings) {
        if (row.id == id)
            return row.text;
    }
    // An unknown id looks the same as a row with empty text, so callers cannot tell the two apart.
    return {};
}

std::u16string_view webAddress() {
    // The prefixed literal in front makes the joined literal UTF-16, which requires the macro to
    // be a string literal. The About box builds its text from the same macro, so the two agree.
    return u"" TAVIMO_WEB_ADDRESS;
}

}  // namespace tavimo::res
