#pragma once
// The main form, template 101: the look-up inputs, the buttons and the result list. It holds
// all working state of a look-up and lets the engine work on it and on its controls.

#include "search/search_form.h"
#include "win/window.h"

class QComboBox;
class QLineEdit;
class QListWidget;

namespace tavimo {

class CTavimoView : public win::FormView, public FormControls {
  public:
    explicit CTavimoView(QWidget* parent = nullptr);

    SearchState& state() { return state_; }
    const SearchState& state() const { return state_; }

    // FormControls
    std::u16string stationText(StationEdit edit) const override;
    int selectedPosition(Combo combo) const override;
    void selectPosition(Combo combo, int position) override;
    void deleteResultLine(int position) override;
    void appendResultLine(std::u16string_view line) override;
    int resultLineCount() const override;
    void showMessage(std::u16string_view text, std::optional<std::u16string_view> caption) override;

    // The stored station texts into their edits, then the engine's initial update.
    void onInitialUpdate();
    // The handler of both 찾기 buttons.
    void pickStation(bool departure);

  protected:
    void onFormFocus() override;

  private:
    SearchForm form() { return {state_, *this}; }
    QComboBox* combo(Combo which) const;
    void showStations();

    SearchState state_;

    QComboBox* classCombo_;
    QComboBox* hourCombo_;
    QComboBox* minuteCombo_;
    QListWidget* resultList_;
    QLineEdit* departureEdit_;
    QLineEdit* arrivalEdit_;
};

}  // namespace tavimo
