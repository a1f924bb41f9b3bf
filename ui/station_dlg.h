#pragma once
// The station picker, template 141: fourteen lists by initial consonant, OK and Cancel. A thin
// view over StationPickerModel.

#include "ui/station_picker_model.h"
#include "win/window.h"

namespace tavimo {

class CStationDlg : public win::Dialog {
  public:
    explicit CStationDlg(QWidget* parent = nullptr);
    // A picker of the stations of `network`, which outlives the dialog.
    explicit CStationDlg(const Network& network, QWidget* parent = nullptr);

    void setPickDeparture(bool departure) { model_.setPickDeparture(departure); }
    StationChoice chosenStation() const { return model_.chosenStation(); }

  protected:
    void onActivationChange() override;

  private:
    StationPickerModel model_;
};

}  // namespace tavimo
