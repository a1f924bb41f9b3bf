#include "ui/tavimo_view.h"

#include "app/platform.h"
#include "res/resources.h"
#include "search/hour_paging.h"
#include "search/train_search.h"
#include "ui/station_dlg.h"

namespace tavimo {

CTavimoView::CTavimoView(QWidget* parent)
    : win::FormView(*res::dialogTemplate(res::kFormView), parent) {
    onSelectionChange(res::kHourCombo, [this](int) { hour = hourCombo.selectedPosition(); });
    onSelectionChange(res::kMinuteCombo, [this](int) { minute = minuteCombo.selectedPosition(); });
    onClicked(res::kLookUpButton, [this] { runSearch(*this); });
    onClicked(res::kPickDepartureButton, [this] { pickStation(true); });
    onClicked(res::kPickArrivalButton, [this] { pickStation(false); });
    onClicked(res::kNextButton, [this] { pageNext(*this); });
    onClicked(res::kPreviousButton, [this] { pagePrevious(*this); });
    addCommandHandler(res::kCmdExit, [] { win::exitProcess(0); });
}

void CTavimoView::doDataExchange(win::DataExchange& exchange) {
    exchange.control(res::kClassCombo, classCombo);
    exchange.control(res::kHourCombo, hourCombo);
    exchange.control(res::kMinuteCombo, minuteCombo);
    exchange.control(res::kResultList, resultList);
    exchange.text(res::kDepartureEdit, departureName);
    exchange.text(res::kArrivalEdit, arrivalName);
}

win::ComboBox CTavimoView::combo(Combo which) const {
    switch (which) {
        case Combo::TrainClass:
            return classCombo;
        case Combo::Hour:
            return hourCombo;
        case Combo::Minute:
            break;
    }
    return minuteCombo;
}

int CTavimoView::selectedPosition(Combo which) const {
    return combo(which).selectedPosition();
}

void CTavimoView::selectPosition(Combo which, int position) {
    combo(which).selectPosition(position);
}

void CTavimoView::showMessage(std::u16string_view text,
                              std::optional<std::u16string_view> caption) {
    win::messageBox(this, text, caption);
}

void CTavimoView::onInitialUpdate() {
    win::FormView::onInitialUpdate();
    initialUpdate(*this, win::localHour());
}

void CTavimoView::onFormFocus() {
    const int now = win::localHour();
    classCombo.selectPosition(0);
    hourCombo.selectPosition(now);
}

void CTavimoView::pickStation(bool departure) {
    CStationDlg picker;
    picker.setPickDeparture(departure);
    if (picker.doModal() == win::kIdOk) {
        const StationChoice choice = picker.chosenStation();
        (departure ? departureName : arrivalName) = choice.stationName;
    }
    updateData(false);
}

}  // namespace tavimo
