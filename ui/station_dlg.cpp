#include "ui/station_dlg.h"

#include <QComboBox>

#include "res/resources.h"

namespace tavimo {

CStationDlg::CStationDlg(QWidget* parent)
    : win::Dialog(*res::dialogTemplate(res::kStationDlg), parent) {
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        lists_[static_cast<std::size_t>(k)].attach(
            qobject_cast<QComboBox*>(control(StationPickerModel::listId(k))));
        if (StationPickerModel::listEnabled(k)) {
            onSelectionChange(StationPickerModel::listId(k),
                              [this, k](int index) { model_.select(k, index); });
        }
    }
}

void CStationDlg::doDataExchange(win::DataExchange& exchange) {
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        exchange.control(StationPickerModel::listId(k), lists_[static_cast<std::size_t>(k)]);
    }
    exchange.text(res::kPickerHeading, headingText_);
}

void CStationDlg::onActivationChange(bool active) {
    win::Dialog::onActivationChange(active);
    headingText_ = model_.heading();
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        win::ComboBox& list = lists_[static_cast<std::size_t>(k)];
        for (const StationEntry& entry : StationPickerModel::missingEntries(k, list.count())) {
            list.addItem(entry.stationName);
        }
        list.selectPosition(0);
    }
    updateData(false);
}

}  // namespace tavimo
