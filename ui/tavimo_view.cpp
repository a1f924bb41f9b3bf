/*
 * Ties the form's controls to the search functions. A button click passes state_ and the view
 * itself, paired by form(), to a search or paging function, which works on the controls through
 * the FormControls overrides. The user's hour and minute go into state_ as they are picked; a
 * chosen station name is stored there first and then copied to its edit. The control pointers are
 * looked up once, after the base class is constructed, and Qt's widget tree owns the controls.
 */
#include "ui/tavimo_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/text.h"
#include "res/resources.h"
#include "search/hour_paging.h"
#include "search/set_network.h"
#include "search/train_search.h"
#include "ui/station_dlg.h"
#include "win/platform.h"
#include "win/widgets.h"

namespace tavimo {
namespace {

void setEditText(QLineEdit& edit, const std::u16string& text) {
    edit.setText(win::toQString(text));
    // setText() leaves the cursor at the end, which would scroll a long name; position 0 shows it
    // from its start.
    edit.setCursorPosition(0);
}

}  // namespace

CTavimoView::CTavimoView(QWidget* parent)
    : win::FormView(*res::dialogTemplate(res::kFormView), parent),
      classCombo_(findChild<QComboBox*>(QStringLiteral("control_%1").arg(res::kClassCombo))),
      hourCombo_(findChild<QComboBox*>(QStringLiteral("control_%1").arg(res::kHourCombo))),
      minuteCombo_(findChild<QComboBox*>(QStringLiteral("control_%1").arg(res::kMinuteCombo))),
      resultList_(findChild<QListWidget*>(QStringLiteral("control_%1").arg(res::kResultList))),
      departureEdit_(findChild<QLineEdit*>(QStringLiteral("control_%1").arg(res::kDepartureEdit))),
      arrivalEdit_(findChild<QLineEdit*>(QStringLiteral("control_%1").arg(res::kArrivalEdit))) {
    // Only the user's choice of hour or minute is stored; no look-up starts.
    connect(hourCombo_, &QComboBox::activated, this, [this](int i) { state_.hour = i; });
    connect(minuteCombo_, &QComboBox::activated, this, [this](int i) { state_.minute = i; });
    const auto onClick = [this](int id, auto handler) {
        connect(qobject_cast<QPushButton*>(control(id)), &QPushButton::clicked, this, handler);
    };
    // form() runs inside the handler, so each click gets a new SearchForm over the current state_.
    onClick(res::kLookUpButton, [this] { runSearch(form()); });
    onClick(res::kPickDepartureButton, [this] { pickStation(true); });
    onClick(res::kPickArrivalButton, [this] { pickStation(false); });
    onClick(res::kNextButton, [this] { pageNext(form()); });
    onClick(res::kPreviousButton, [this] { pagePrevious(form()); });
}

std::u16string CTavimoView::stationText(StationEdit edit) const {
    return (edit == StationEdit::Departure ? departureEdit_ : arrivalEdit_)
        ->text()
        .toStdU16String();
}

QComboBox* CTavimoView::combo(Combo which) const {
    switch (which) {
        case Combo::TrainClass:
            return classCombo_;
        case Combo::Hour:
            return hourCombo_;
        // Minute leaves the switch for the return below it, so that every path returns a combo.
        case Combo::Minute:
            break;
    }
    return minuteCombo_;
}

// Gives -1 while the combo has nothing selected.
int CTavimoView::selectedPosition(Combo which) const {
    return combo(which)->currentIndex();
}

void CTavimoView::selectPosition(Combo which, int position) {
    win::selectQuietly(*combo(which), position);
}

// takeItem() passes ownership of the item to the caller, hence the delete. The lines below it move
// up by one; a position outside the list is ignored.
void CTavimoView::deleteResultLine(int position) {
    if (position >= 0 && position < resultList_->count())
        delete resultList_->takeItem(position);
}

void CTavimoView::appendResultLine(std::u16string_view line) {
    resultList_->addItem(win::toQString(line));
}

int CTavimoView::resultLineCount() const {
    return resultList_->count();
}

void CTavimoView::showMessage(std::u16string_view text,
                              std::optional<std::u16string_view> caption) {
    win::messageBox(this, text, caption);
}

void CTavimoView::showStations() {
    setEditText(*departureEdit_, state_.departureName);
    setEditText(*arrivalEdit_, state_.arrivalName);
}

void CTavimoView::onInitialUpdate() {
    showStations();
    initialUpdate(form(), win::localHour());
}

// Puts the class back to its first entry and the hour to the current one, while the minute combo
// keeps its selection.
void CTavimoView::onFormFocus() {
    win::selectQuietly(*classCombo_, 0);
    win::selectQuietly(*hourCombo_, win::localHour());
}

void CTavimoView::pickStation(bool departure) {
    // The stations of the timetable set's network; a set whose network file is faulty has
    // none to offer, and says why.
    networkOf(state_);
    // networkOf() is called for its effect on state_, so setNetwork has to be read after it.
    const std::shared_ptr<const SetNetwork> set = state_.setNetwork;  // for the dialog's life
    if (!set->usable()) {
        showMessage(fromUtf8(set->faultText()), kInfoCaption);
        showStations();
        return;
    }
    CStationDlg picker(*set->network());
    picker.setPickDeparture(departure);
    if (picker.doModal() == win::kIdOk)
        (departure ? state_.departureName : state_.arrivalName) =
            picker.chosenStation().stationName;
    // Runs after a cancel as well: both edits go back to the stored names, replacing whatever was
    // typed into them.
    showStations();
}

}  // namespace tavimo
