#pragma once
// Window resources as plain data: dialog templates with every control's id, kind, text,
// rectangle in dialog units and styles; menus, the menu bar, accelerators. The windowing layer
// builds widgets from them; nothing here depends on Qt.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavimo::win {

// Command ids the layer itself knows about.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;  // a control nobody addresses by id

enum class ControlKind { Static, Edit, ComboBox, ListBox, PushButton, Icon };

// Control styles beyond "visible child".
namespace style {
inline constexpr std::uint32_t kTabStop = 1u << 0;
inline constexpr std::uint32_t kGroup = 1u << 1;
inline constexpr std::uint32_t kBorder = 1u << 2;
inline constexpr std::uint32_t kVScroll = 1u << 3;
inline constexpr std::uint32_t kDropDown = 1u << 4;  // combo with an editable text field
inline constexpr std::uint32_t kSorted = 1u << 5;
inline constexpr std::uint32_t kNoIntegralHeight = 1u << 6;
inline constexpr std::uint32_t kNotify = 1u << 7;
inline constexpr std::uint32_t kAutoHScroll = 1u << 8;
inline constexpr std::uint32_t kDefaultButton = 1u << 9;
inline constexpr std::uint32_t kNoPrefix = 1u << 10;
inline constexpr std::uint32_t kWrap = 1u << 11;  // static text broken into lines
inline constexpr std::uint32_t kDisabled = 1u << 12;
inline constexpr std::uint32_t kLeft = 1u << 13;
}  // namespace style

// Dialog (window) styles.
namespace dialog_style {
inline constexpr std::uint32_t kChild = 1u << 0;  // a form inside another window
inline constexpr std::uint32_t kPopup = 1u << 1;
inline constexpr std::uint32_t kCaption = 1u << 2;
inline constexpr std::uint32_t kSysMenu = 1u << 3;
inline constexpr std::uint32_t kCaptionOk = 1u << 4;  // closed by an OK in its caption
}  // namespace dialog_style

struct DluRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;  // a combo box's height is its height with the list opened
    friend bool operator==(const DluRect&, const DluRect&) = default;
};

struct ControlTemplate {
    int id = kIdStatic;
    ControlKind kind = ControlKind::Static;
    std::u16string_view text = {};
    DluRect rect = {};
    std::uint32_t styles = 0;
    // Combo items from the template's initialisation data, in order.
    std::span<const std::u16string_view> initialItems = {};
    // For a static label: the ids of the controls it names (0 for none).
    std::array<int, 2> labels = {0, 0};
    // For a control with neither a label nor a text of its own.
    std::u16string_view accessibleName = {};
    // For an icon: the resource path of its image.
    std::string_view image = {};
};

struct DialogTemplate {
    int id = 0;
    std::u16string_view caption = {};
    std::u16string_view fontFace = {};
    int pointSize = 9;
    int width = 0;  // dialog units
    int height = 0;
    std::uint32_t styles = 0;
    std::span<const ControlTemplate> controls = {};
};

struct MenuEntry {
    std::u16string_view text = {};
    int command = 0;                           // for an item
    std::span<const MenuEntry> children = {};  // for a pop-up
    bool isPopup() const { return !children.empty(); }
};

struct MenuBarButton {
    int command = 0;
    int labelString = 0;  // string table id of the label
    bool dropDown = false;
    int opensPopup = -1;  // index of the menu's top-level pop-up it opens, or -1
};

struct MenuBarTemplate {
    int id = 0;
    int menu = 0;  // the menu resource whose pop-ups the buttons open
    std::span<const MenuBarButton> buttons = {};
};

struct Accelerator {
    char16_t key = 0;  // an upper-case letter
    bool ctrl = false;
    int command = 0;
};

}  // namespace tavimo::win
