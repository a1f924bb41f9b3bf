#pragma once
// The application's window resources: dialog templates, menu, menu bar, accelerators and
// strings, looked up by id.

#include <span>
#include <string_view>

#include "app/resource_types.h"
#include "res/resource_ids.h"

namespace tavimo::res {

// The template with that id, or nullptr.
const win::DialogTemplate* dialogTemplate(int id);

// The menu with that id: its top-level entries; empty for an unknown id.
std::span<const win::MenuEntry> menu(int id);

// The menu bar with that id, or nullptr.
const win::MenuBarTemplate* menuBar(int id);

// The accelerator table with that id; empty for an unknown id.
std::span<const win::Accelerator> accelerators(int id);

// A string of the string table; empty for an unknown id.
std::u16string_view string(int id);

// The web address the About box shows, a build setting.
std::u16string_view webAddress();

// The settings key start-up names. Nothing is ever stored under it.
inline constexpr std::u16string_view kSettingsKey =
    u"로컬 응용 프로그램 마법사에서 생성된 응용 프로그램";

// Image resources (Qt resource paths).
inline constexpr std::string_view kAppIcon = ":/tavimo/tavimo-128.png";
inline constexpr std::string_view kAboutIconImage = ":/tavimo/tavimo-32.png";

}  // namespace tavimo::res
