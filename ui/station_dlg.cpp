#include "ui/station_dlg.h"

#include <QComboBox>
#include <QLabel>

#include "res/resources.h"
#include "win/widgets.h"

namespace tavimo {

CStationDlg::CStationDlg(QWidget* parent)
    : win::Dialog(*res::dialogTemplate(res::kStationDlg), parent) {
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        auto* list = qobject_cast<QComboBox*>(control(StationPickerModel::listId(k)));
        list->setEnabled(StationPickerModel::listEnabled(k));
        if (StationPickerModel::listEnabled(k)) {
            connect(list, &QComboBox::activated, this,
                    [this, k](int index) { model_.select(k, index); });
        }
    }
}

void CStationDlg::onActivationChange() {
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        auto* list = qobject_cast<QComboBox*>(control(StationPickerModel::listId(k)));
        for (const StationEntry& entry : StationPickerModel::missingEntries(k, list->count())) {
            list->addItem(win::toQString(entry.stationName));
        }
        win::selectQuietly(*list, 0);
    }
    qobject_cast<QLabel*>(control(res::kPickerHeading))->setText(win::toQString(model_.heading()));
}

}  // namespace tavimo
