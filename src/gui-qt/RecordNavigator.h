#pragma once

#include "dialogs/CourseDialog.h"

#include <QWidget>

#include <array>

class QToolButton;

namespace pasavel {

// The row of buttons that walks the course table and edits its current
// record. It shows which buttons the dialog's logic enables and reports which
// was pressed. Its buttons never take the keyboard, so pressing one does not
// take the focus from the grid.
class RecordNavigator : public QWidget {
    Q_OBJECT
  public:
    explicit RecordNavigator(QWidget* parent = nullptr);

    QToolButton* button(NavigatorButton which) const { return m_buttons[static_cast<std::size_t>(which)]; }
    void showState(const CourseDialog& dialog);

  signals:
    void pressed(pasavel::NavigatorButton which);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::array<QToolButton*, navigatorButtonCount> m_buttons{};
};

} // namespace pasavel
