#pragma once
// The application's window resources: dialog templates, menu, menu bar and strings, looked up
// by id.

#include <span>
#include <string_view>

#include "res/resource_ids.h"
#include "win/templates.h"

namespace tavimo::res {

// The template with that id, or nullptr.
const win::DialogTemplate* dialogTemplate(int id);

// The buttons of the menu bar with that id; empty for an unknown id.
std::span<const win::MenuBarButton> menuBar(int id);

// A string of the string table; empty for an unknown id.
std::u16string_view string(int id);

// The web address the About box shows, a build setting.
std::u16string_view webAddress();

// Image resources (Qt resource paths).
inline constexpr std::string_view kAppIcon = ":/tavimo/tavimo-128.png";
inline constexpr std::string_view kAboutIconImage = ":/tavimo/tavimo-32.png";

}  // namespace tavimo::res
