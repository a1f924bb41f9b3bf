#pragma once
// The station picker, template 141: fourteen lists by initial consonant, OK and Cancel. A thin
// view over StationPickerModel.

#include <array>
#include <string>

#include "app/windows.h"
#include "ui/station_picker_model.h"

namespace tavimo {

class CStationDlg : public win::Dialog {
  public:
    explicit CStationDlg(QWidget* parent = nullptr);

    void setPickDeparture(bool departure) { model_.setPickDeparture(departure); }
    StationChoice chosenStation() const { return model_.chosenStation(); }
    const StationPickerModel& model() const { return model_; }

  protected:
    void doDataExchange(win::DataExchange& exchange) override;
    void onActivationChange(bool active) override;

  private:
    StationPickerModel model_;
    std::array<win::ComboBox, StationPickerModel::kListCount> lists_;
    std::u16string headingText_;
};

}  // namespace tavimo
