#pragma once
// Fixed numeric ids of the application's dialogs, controls, menus, commands and strings.

namespace tavimo::res {

// Templates and resource sets.
inline constexpr int kAboutBox = 100;
inline constexpr int kFormView = 101;
inline constexpr int kMainFrame = 128;  // menu, menu bar, accelerators, icon
inline constexpr int kStationDlg = 141;

// Main form controls.
inline constexpr int kClassCombo = 1001;
inline constexpr int kHourCombo = 1002;
inline constexpr int kMinuteCombo = 1003;
inline constexpr int kResultList = 1006;
inline constexpr int kLookUpButton = 1007;
inline constexpr int kDepartureEdit = 1011;
inline constexpr int kArrivalEdit = 1012;
inline constexpr int kPickDepartureButton = 1013;
inline constexpr int kPickArrivalButton = 1014;
inline constexpr int kNextButton = 1026;
inline constexpr int kPreviousButton = 1027;

// Station picker controls: the list of station group k (0..13), and the heading.
inline constexpr int kFirstStationList = 1010;
constexpr int stationList(int k) {
    return kFirstStationList + k;
}
inline constexpr int kPickerHeading = 1024;

// About box controls.
inline constexpr int kAboutIcon = 201;
inline constexpr int kAboutVersion = 202;
inline constexpr int kAboutWebAddress = 203;

// Commands.
inline constexpr int kCmdExit = 8;
inline constexpr int kCmdMenu = 401;
inline constexpr int kCmdNewDocument = 57600;
inline constexpr int kCmdCopy = 57634;
inline constexpr int kCmdCut = 57635;
inline constexpr int kCmdPaste = 57637;
inline constexpr int kCmdUndo = 57643;
inline constexpr int kCmdAbout = 57664;

// Strings.
inline constexpr int kStrAppTitle = 57344;

}  // namespace tavimo::res
