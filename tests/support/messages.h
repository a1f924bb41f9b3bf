#pragma once
// Message boxes for tests that drive the reader without a form: one that shows nothing, and one
// that keeps each message as "CAPTION: TEXT". Both return at once, as if dismissed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_box.h"
#include "common/text.h"

namespace tavimo::testing {

class SilentMessages : public MessageBoxOwner {
  public:
    void showMessage(std::u16string_view, std::optional<std::u16string_view>) override {}
};

class RecordedMessages : public MessageBoxOwner {
  public:
    void showMessage(std::u16string_view text,
                     std::optional<std::u16string_view> caption) override {
        shown.push_back(toUtf8(caption.value_or(kApplicationTitle)) + ": " + toUtf8(text));
    }
    std::vector<std::string> shown;
};

}  // namespace tavimo::testing
