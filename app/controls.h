#pragma once
// Handles on the controls a window built from its template, and the data exchange that binds
// them, and the texts of edits and statics, to members by control id. A handle that is bound
// to nothing does nothing and reports nothing selected.

#include <string>
#include <string_view>

class QComboBox;
class QListWidget;
class QWidget;

namespace tavimo::win {

class ComboBox {
  public:
    void attach(QComboBox* widget) { widget_ = widget; }
    QComboBox* widget() const { return widget_; }

    // Appends the text, or for a sorted combo places it in code-unit order after any equal
    // items. Returns its position, or -1.
    int addItem(std::u16string_view text);
    int count() const;
    std::u16string itemText(int position) const;
    // Shows the item at `position` (none for a position out of range); no selection-change
    // event follows.
    void selectPosition(int position);
    // The selected position, or -1 when none is selected.
    int selectedPosition() const;

  private:
    QComboBox* widget_ = nullptr;
};

class ListBox {
  public:
    void attach(QListWidget* widget) { widget_ = widget; }
    QListWidget* widget() const { return widget_; }

    void appendLine(std::u16string_view text);
    // Later lines move up; a position past the end (or below 0) changes nothing.
    void deleteLine(int position);
    int count() const;
    std::u16string line(int position) const;

  private:
    QListWidget* widget_ = nullptr;
};

// The text of a built edit or static; empty for anything else.
std::u16string controlText(const QWidget* control);
void setControlText(QWidget* control, std::u16string_view text);

class DataExchange {
  public:
    enum class Direction { IntoControls, IntoFields };

    DataExchange(QWidget& window, Direction direction) : window_(window), direction_(direction) {}
    bool intoFields() const { return direction_ == Direction::IntoFields; }

    // Binds a handle to its control on first use.
    void control(int id, ComboBox& member);
    void control(int id, ListBox& member);
    // Reads the edit's or static's text into `member`, or writes `member` into it.
    void text(int id, std::u16string& member);

  private:
    QWidget& window_;
    Direction direction_;
};

}  // namespace tavimo::win
