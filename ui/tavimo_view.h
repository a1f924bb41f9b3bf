#pragma once
// The main form, template 101: the look-up inputs, the buttons and the result list. It owns
// all working state of a look-up and lets the engine work on it through SearchForm.

#include "app/windows.h"
#include "search/search_form.h"

namespace tavimo {

class CTavimoView : public win::FormView, public SearchForm {
  public:
    explicit CTavimoView(QWidget* parent = nullptr);

    // SearchForm
    void exchangeIntoFields() override { updateData(true); }
    int selectedPosition(Combo combo) const override;
    void selectPosition(Combo combo, int position) override;
    void deleteResultLine(int position) override { resultList.deleteLine(position); }
    void appendResultLine(std::u16string_view line) override { resultList.appendLine(line); }
    void showMessage(std::u16string_view text, std::optional<std::u16string_view> caption) override;

    void onInitialUpdate() override;
    // The handler of both 찾기 buttons.
    void pickStation(bool departure);

    win::ComboBox classCombo;
    win::ComboBox hourCombo;
    win::ComboBox minuteCombo;
    win::ListBox resultList;

  protected:
    void doDataExchange(win::DataExchange& exchange) override;
    void onFormFocus() override;

  private:
    // A handle on the combo's widget; handles are cheap to copy.
    win::ComboBox combo(Combo which) const;
};

}  // namespace tavimo
