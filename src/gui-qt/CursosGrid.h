#pragma once

#include <QTableView>

class QLineEdit;

namespace pasavel {

class CourseDialog;
class CoursesModel;

// The grid of the level and course dialog: it shows the grid of the dialog's
// logic (its rows, its current cell, its cell editor) and hands it every key,
// click, typed character and move of the focus. What they do is the logic's.
class CursosGrid : public QTableView {
    Q_OBJECT
  public:
    CursosGrid(CourseDialog& dialog, QWidget* parent = nullptr);
    ~CursosGrid() override;

    // The logic has opened CURSOST: its rows are shown, and from now on the
    // focus entering and leaving the grid reaches it.
    void start();
    // Shows the logic's state again: rows, current cell, editor.
    void showLogicState();

  signals:
    // The grid handed the logic something: what the window shows around it
    // may have to follow, and the dialog may have finished.
    void logicChanged();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private slots:
    void onFocusChanged(QWidget* previous, QWidget* now);

  private:
    void setUpLook();
    void sizeColumns();
    std::size_t pageRows() const;
    // Hands a key to the logic; true when something used it.
    bool handleKey(QKeyEvent* event);
    void showEditor();

    CourseDialog& m_dialog;
    CoursesModel* m_model;
    QLineEdit* m_editor;
    bool m_started = false;
    // Set while the grid shows the logic's state, which must not be told.
    bool m_following = false;
};

} // namespace pasavel
