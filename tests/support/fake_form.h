#pragma once
// The windowless form with what the tests read back: the list as golden text, the messages as
// "CAPTION: TEXT", and how often a combo was selected. Messages return at once, as if dismissed.

#include <string>
#include <vector>

#include "app/text.h"
#include "search/plain_form.h"

namespace tavimo::testing {

using tavimo::ShownMessage;

class FakeForm : public PlainForm {
  public:
    FakeForm() { selection = {0, 8, 0}; }

    void selectPosition(Combo combo, int position) override {
        PlainForm::selectPosition(combo, position);
        ++selectCalls;
    }

    // The list as one UTF-8 text, a line per entry, for golden comparisons.
    std::string listText() const {
        std::string out;
        for (const auto& line : list)
            out += toUtf8(line) + "\n";
        return out;
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(toUtf8(m.caption) + ": " + toUtf8(m.text));
        return out;
    }

    int selectCalls = 0;
};

}  // namespace tavimo::testing
