#pragma once
// The modal message box as the engine sees it: a text, a caption or none, one OK button.
// It returns when the user has dismissed it. Without a caption the application title shows.

#include <optional>
#include <string_view>

namespace tavimo {

inline constexpr std::u16string_view kApplicationTitle = u"Tavimo";
inline constexpr std::u16string_view kInfoCaption = u"Info";

class MessageBoxOwner {
  public:
    virtual ~MessageBoxOwner() = default;
    virtual void showMessage(std::u16string_view text,
                             std::optional<std::u16string_view> caption) = 0;
};

}  // namespace tavimo
