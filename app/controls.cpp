/*
 * Gives windows a null-tolerant way to read and change their Qt controls. DataExchange looks a
 * control up by id in its window, then either binds a handle to it or moves its text in the
 * direction the exchange was made for. The handles forward to the bound widget, turning UTF-16
 * views into Qt strings and back; while unbound they answer with -1, zero or an empty text.
 */
#include "app/controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include "app/qt_text.h"
#include "app/template_builder.h"

namespace tavimo::win {

int ComboBox::addItem(std::u16string_view text) {
    if (widget_ == nullptr)
        return -1;
    const QString item = toQString(text);
    int position = widget_->count();
    // The scan runs from the end and stops at the first item not greater than the new one, so it
    // relies on the items already being in order. Adding B to A, C, E with C selected walks from 3
    // down to 1; the selection then moves from 1 to 2 and stays on C.
    if (widget_->property(kSortedProperty).toBool()) {
        // QString orders by UTF-16 code unit, as the list sorts.
        while (position > 0 && item < widget_->itemText(position - 1))
            --position;
    }
    const QSignalBlocker quiet(widget_);
    const int selected = widget_->currentIndex();
    widget_->insertItem(position, item);
    // Qt selects the first item put into an empty combo, and moves the selection along with
    // inserts; the selection stays as it was, as far as positions go.
    widget_->setCurrentIndex(selected >= position && selected >= 0 ? selected + 1 : selected);
    return position;
}

int ComboBox::count() const {
    return widget_ != nullptr ? widget_->count() : 0;
}

std::u16string ComboBox::itemText(int position) const {
    if (widget_ == nullptr || position < 0 || position >= widget_->count())
        return {};
    return fromQString(widget_->itemText(position));
}

void ComboBox::selectPosition(int position) {
    if (widget_ == nullptr)
        return;
    const QSignalBlocker quiet(widget_);
    widget_->setCurrentIndex(position >= 0 && position < widget_->count() ? position : -1);
}

int ComboBox::selectedPosition() const {
    return widget_ != nullptr ? widget_->currentIndex() : -1;
}

void ListBox::appendLine(std::u16string_view text) {
    if (widget_ != nullptr)
        widget_->addItem(toQString(text));
}

void ListBox::deleteLine(int position) {
    if (widget_ == nullptr || position < 0 || position >= widget_->count())
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete widget_->takeItem(position);
}

int ListBox::count() const {
    return widget_ != nullptr ? widget_->count() : 0;
}

std::u16string ListBox::line(int position) const {
    if (widget_ == nullptr || position < 0 || position >= widget_->count())
        return {};
    return fromQString(widget_->item(position)->text());
}

std::u16string controlText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return fromQString(edit->text());
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return fromQString(label->text());
    }
    return {};
}

void setControlText(QWidget* control, std::u16string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(toQString(text));
        // setText leaves the cursor at the end, which would scroll a long text to its tail.
        edit->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(toQString(text));
    }
}

void DataExchange::control(int id, ComboBox& member) {
    // A missing control or one of another kind casts to null, so the handle stays unbound and the
    // next exchange tries again.
    if (member.widget() == nullptr)
        member.attach(qobject_cast<QComboBox*>(findControl(window_, id)));
}

void DataExchange::control(int id, ListBox& member) {
    if (member.widget() == nullptr) {
        member.attach(qobject_cast<QListWidget*>(findControl(window_, id)));
    }
}

void DataExchange::text(int id, std::u16string& member) {
    QWidget* widget = findControl(window_, id);
    // Without the control, the member keeps its value.
    if (widget == nullptr)
        return;
    if (intoFields()) {
        member = controlText(widget);
    } else {
        setControlText(widget, member);
    }
}

}  // namespace tavimo::win
