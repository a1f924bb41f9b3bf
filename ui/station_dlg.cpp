/*
 * Shows a network's stations in one list per group and hands the user's picks to the model. The
 * constructor only enables and connects the lists; each activation change then appends the entries
 * they still lack and refreshes the heading.
 */
#include "ui/station_dlg.h"

#include <QComboBox>
#include <QLabel>

#include "res/resources.h"
#include "win/widgets.h"

namespace tavimo {

CStationDlg::CStationDlg(QWidget* parent) : CStationDlg(builtInNetwork(), parent) {}

CStationDlg::CStationDlg(const Network& network, QWidget* parent)
    : win::Dialog(*res::dialogTemplate(res::kStationDlg), parent), model_(network) {
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        auto* list = qobject_cast<QComboBox*>(control(StationPickerModel::listId(k)));
        const bool enabled = StationPickerModel::listEnabled(k, network);
        list->setEnabled(enabled);
        if (enabled) {
            // Qt emits activated only for a user's choice, so filling or resetting a list from
            // code picks no station.
            connect(list, &QComboBox::activated, this,
                    [this, k](int index) { model_.select(k, index); });
        }
    }
}

void CStationDlg::onActivationChange() {
    for (int k = 0; k < StationPickerModel::kListCount; ++k) {
        auto* list = qobject_cast<QComboBox*>(control(StationPickerModel::listId(k)));
        for (const StationEntry& entry :
             StationPickerModel::missingEntries(k, list->count(), model_.network())) {
            list->addItem(win::toQString(entry.stationName));
        }
        // Only the display goes back to the first item; the model keeps its earlier choice.
        win::selectQuietly(*list, 0);
    }
    qobject_cast<QLabel*>(control(res::kPickerHeading))->setText(win::toQString(model_.heading()));
}

}  // namespace tavimo
