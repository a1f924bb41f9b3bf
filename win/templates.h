#pragma once
// Window resources as plain data: dialog templates with every control's id, kind, text,
// rectangle in dialog units and styles; and the menu bar with its pop-up. The layer
// builds widgets from them; nothing here depends on Qt.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavimo::win {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;  // a control nobody addresses by id

enum class ControlKind { Static, Edit, ComboBox, ListBox, PushButton, Icon };

// Control styles beyond "visible child" that change what the user sees.
namespace style {
inline constexpr std::uint32_t kTabStop = 1u << 0;
inline constexpr std::uint32_t kBorder = 1u << 1;
inline constexpr std::uint32_t kVScroll = 1u << 2;
inline constexpr std::uint32_t kDropDown = 1u << 3;  // combo with an editable text field
inline constexpr std::uint32_t kDefaultButton = 1u << 4;
inline constexpr std::uint32_t kWrap = 1u << 5;    // static text broken into lines
inline constexpr std::uint32_t kCenter = 1u << 6;  // static text centred in its rectangle
inline constexpr std::uint32_t kRight = 1u << 7;   // static text at the right of its rectangle
}  // namespace style

struct DluRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;  // a combo box's height is its height with the list opened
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
    // Closed on the handheld by an OK in its caption, which a desktop caption lacks.
    bool captionOk = false;
    std::span<const ControlTemplate> controls = {};
};

struct MenuEntry {
    std::u16string_view text = {};
    int command = 0;                           // for an item
    std::span<const MenuEntry> children = {};  // for a cascade
};

struct MenuBarButton {
    int command = 0;
    std::u16string_view text = {};
    std::span<const MenuEntry> popup = {};  // what it opens, if anything
};

}  // namespace tavimo::win
