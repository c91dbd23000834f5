/*
 * Puts the course dialog's grid logic on the screen as a table view and hands every user event
 * back to it. CoursesModel reads rows, cells and record marks straight from the CourseGrid on each
 * request, so it holds no copy of the data. Each key, typed character, click or focus move goes to
 * the logic first. Then showLogicState refreshes the model, moves the current cell to the logic's,
 * and shows or hides the one QLineEdit that stands in for the cell editor, and logicChanged lets
 * the window around it follow. Tab and focus moves reach the logic only after start.
 */
#include "gui-qt/CursosGrid.h"

#include "dialogs/CourseDialog.h"
#include "dialogs/WindowLayouts.h"
#include "gui-qt/WindowLook.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace pasavel {

namespace look = layout::courseDialog;

// The logic's rows, read whenever the view asks.
class CoursesModel : public QAbstractTableModel {
  public:
    // Keeps only a reference to the logic's grid, so every answer below reflects its state at the
    // moment the view asks; the grid must outlive the model.
    CoursesModel(const CourseGrid& grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: any valid parent has no children, as a table model must report.
        return parent.isValid() ? 0 : static_cast<int>(m_grid.rowCount());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(CourseGrid::columnCount);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // A row at or past the logic's current count gets nothing, since the view can still hold
        // indexes from before the last reset.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return toQString(
            m_grid.cells(static_cast<std::size_t>(index.row()))[static_cast<std::size_t>(index.column())]);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Answered before the role check, so every title is centred, across the top and down the
        // side alike.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        if (role != Qt::DisplayRole || section < 0)
            return {};
        if (orientation == Qt::Horizontal)
            return section < columnCount()
                       ? toQString(look::gridColumns[static_cast<std::size_t>(section)].title)
                       : QVariant();
        // Down the side, each row shows the logic's record mark for it.
        return section < rowCount() ? toQString(m_grid.recordMark(static_cast<std::size_t>(section)))
                                    : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells can be selected but are never edited by the view; all typing goes through the
        // separate line editor.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Shows the rows again; reset only when their number changed, so that the
    // view keeps where it stands.
    void showRows()
    {
        // Example: the logic adds a row, so 5 were shown and 6 exist now; the model resets and
        // records 6. With the same 6 rows, only dataChanged over rows 0 to 5 and all columns and a
        // refresh of the row marks are sent, so the current index and the scroll position survive.
        if (rowCount() != m_shownRows) {
            beginResetModel();
            m_shownRows = rowCount();
            endResetModel();
            return;
        }
        // With no rows, index(-1, ...) would be invalid, so nothing is signalled.
        if (m_shownRows == 0)
            return;
        emit dataChanged(index(0, 0), index(m_shownRows - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, m_shownRows - 1);
    }

  private:
    const CourseGrid& m_grid;
    // The row count the view was last reset to, compared in showRows with the logic's live count.
    int m_shownRows = 0;
};

CursosGrid::CursosGrid(CourseDialog& dialog, QWidget* parent)
    : QTableView(parent), m_dialog(dialog), m_model(new CoursesModel(dialog.grid(), this)),
      m_editor(new QLineEdit(viewport()))
{
    // The editor is a child of the viewport, so it lives in the same coordinates as visualRect and
    // sits over a cell.
    setModel(m_model);
    setUpLook();
    m_editor->setFrame(false);
    m_editor->hide();
    // The filter sends the editor's keys through handleKey before the line edit sees them.
    m_editor->installEventFilter(this);
    // textEdited fires only for the user's edits, not for setText in showEditor, so the logic
    // hears only what was typed.
    connect(m_editor, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_dialog.grid().editorTextChanged(toU16String(text)); });
    // The focus is watched across the whole application, because leaving the grid for any control
    // has to be told to the logic.
    connect(qApp, &QApplication::focusChanged, this, &CursosGrid::onFocusChanged);
}

CursosGrid::~CursosGrid()
{
    // Destroying the widget moves the focus, and by then this is no longer
    // a CursosGrid: the application must not call back into it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void CursosGrid::setUpLook()
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // The view never opens editors of its own; the logic decides when the line editor appears.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // The columns always fill the grid's width, so nothing scrolls sideways
    // and the key and the studies stay in view.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, toQColor(look::gridBackground));
    colours.setColor(QPalette::AlternateBase, toQColor(look::gridAlternateRow));
    setPalette(colours);
    setAlternatingRowColors(true);

    const QString titleStyle =
        QStringLiteral("background-color: %1; color: black; border: none;"
                       " border-right: 1px solid %2; border-bottom: 1px solid %2;")
            .arg(toQColor(look::gridTitleBackground).name(), toQColor(look::gridTitleLine).name());
    // The %1 style is shared by the header sections and the corner button, so the corner matches
    // the titles.
    setStyleSheet(QStringLiteral("QHeaderView::section { %1 font-weight: bold; padding: 0px 2px; }"
                                 " QTableCornerButton::section { %1 }")
                      .arg(titleStyle));
    QFont bold = font();
    bold.setBold(true);
    horizontalHeader()->setFont(bold);
    horizontalHeader()->setMinimumHeight(2 * QFontMetrics(bold).lineSpacing() + 6); // two lines of title
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);

    // The rows keep their height; left of them, the record marks.
    const int rowHeight = fontMetrics().height() + 4;
    // A fixed row height lets pageRows divide the viewport height by it.
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setFixedWidth(14);
    sizeColumns();
}

// Each column is as wide as its character count in digit widths plus 8 pixels, or its bold title
// plus 10, whichever is larger. Example: 6 characters at 7 pixels give 50, and a title 60 pixels
// wide gives 70, so the column is 70. Every column is fixed, and then the estud column alone
// stretches to take up the rest of the width.
void CursosGrid::sizeColumns()
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    const int characterWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QHeaderView* header = horizontalHeader();
    for (std::size_t column = 0; column < look::gridColumns.size(); ++column) {
        const auto& columnLook = look::gridColumns[column];
        const int width = std::max(columnLook.characters * characterWidth + 8,
                                   titleMetrics.horizontalAdvance(toQString(columnLook.title)) + 10);
        header->resizeSection(static_cast<int>(column), width);
        header->setSectionResizeMode(static_cast<int>(column), QHeaderView::Fixed);
    }
    header->setSectionResizeMode(CourseGrid::estud, QHeaderView::Stretch);
}

void CursosGrid::start()
{
    m_started = true;
    showLogicState();
}

std::size_t CursosGrid::pageRows() const
{
    // Rows that fit in the view, for page keys; at least 1, so a very small view still moves.
    // Example: 200 pixels over 20-pixel rows gives 10.
    return static_cast<std::size_t>(
        std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize()));
}

void CursosGrid::showLogicState()
{
    const CourseGrid& grid = m_dialog.grid();
    // Focus moves caused by setCurrentIndex and by showing or hiding the editor are not reported
    // back to the logic while this is set.
    m_following = true;
    m_model->showRows();
    // With no rows there is no valid index, so the current cell is left as it is.
    if (grid.rowCount() > 0) {
        const QModelIndex current = m_model->index(static_cast<int>(grid.currentRow()), grid.currentColumn());
        setCurrentIndex(current);
        scrollTo(current);
    }
    showEditor();
    m_following = false;
}

void CursosGrid::showEditor()
{
    const CourseGrid& grid = m_dialog.grid();
    if (!grid.editorOpen()) {
        // The keyboard goes back to the grid before the editor goes: hiding
        // the control that has it would move it on to the next control.
        if (m_editor->hasFocus())
            setFocus(Qt::OtherFocusReason);
        m_editor->hide();
        return;
    }
    const QModelIndex cell = m_model->index(static_cast<int>(grid.editorRow()), grid.editorColumn());
    // An editor that is already open is left alone, so its text, cursor and selection are loaded
    // only when it opens and no refresh overwrites what the user has typed.
    if (m_editor->isVisible())
        return;
    m_editor->setMaxLength(static_cast<int>(grid.maxLength(grid.editorColumn())));
    m_editor->setText(toQString(grid.editorText()));
    // Either everything is selected, or the cursor goes to the end with no selection.
    if (grid.editorSelectsAll())
        m_editor->selectAll();
    else
        m_editor->end(false);
    // Shrunk by one pixel on each side, so the editor sits inside the cell's lines.
    m_editor->setGeometry(visualRect(cell).adjusted(1, 1, -1, -1));
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool CursosGrid::handleKey(QKeyEvent* event)
{
    // The visible row count goes with each key, for moves by page.
    const KeyOutcome outcome = m_dialog.gridKey(toKeyPress(*event), pageRows());
    if (outcome == KeyOutcome::notHandled)
        return false;
    // Once finished, the grid is not redrawn; logicChanged reaches the window, which then closes.
    if (m_dialog.finished()) {
        emit logicChanged();
        return true;
    }
    showLogicState();
    emit logicChanged();
    // The logic lets the keyboard leave the grid: after the redraw, Qt moves it along the window's
    // tab order.
    if (outcome == KeyOutcome::focusNext || outcome == KeyOutcome::focusPrevious)
        QWidget::focusNextPrevChild(outcome == KeyOutcome::focusNext);
    return true;
}

void CursosGrid::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // A printable character with no Ctrl or Alt counts as typing. Space counts only when pressed
    // alone, so Shift+Space and the like go to handleKey.
    const bool typed = text.size() == 1 && text.at(0).isPrint() &&
                       (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 &&
                       event->key() != Qt::Key_Space;
    if (typed || (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier)) {
        // type() gives no outcome, so typed keys are always accepted.
        m_dialog.grid().type(text.at(0).unicode());
        showLogicState();
        emit logicChanged();
        event->accept();
        return;
    }
    if (handleKey(event))
        event->accept();
    else
        event->ignore();
}

bool CursosGrid::event(QEvent* event)
{
    // Tab and Shift+Tab belong to the grid, which says when they leave it;
    // the window would otherwise move the keyboard on before the grid sees
    // them.
    if (event->type() == QEvent::KeyPress && m_started) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Once the grid has started, Tab never reaches Qt's own focus chain here, even when
            // the logic leaves it unused.
            handleKey(key);
            return true;
        }
    }
    return QTableView::event(event);
}

bool CursosGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    return QTableView::eventFilter(watched, event);
}

void CursosGrid::mousePressEvent(QMouseEvent* event)
{
    // The focus is taken first, so that onFocusChanged tells the logic of the grid being entered
    // before the click reaches it. The base class is never called, so Qt's own selection never
    // moves the current cell.
    setFocus(Qt::MouseFocusReason);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid())
        m_dialog.grid().click(static_cast<std::size_t>(pressed.row()), pressed.column(), false);
    showLogicState();
    emit logicChanged();
    event->accept();
}

void CursosGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid())
        m_dialog.grid().click(static_cast<std::size_t>(pressed.row()), pressed.column(), true);
    showLogicState();
    emit logicChanged();
    event->accept();
}

void CursosGrid::onFocusChanged(QWidget*, QWidget* now)
{
    // A window that opens above the dialog, or a click in another window, is
    // no move of the focus between the dialog's controls.
    if (!m_started || m_following || now == nullptr || now->window() != window())
        return;
    // The editor counts as inside, being a child of the grid.
    const bool inside = now == this || isAncestorOf(now);
    // Only a change from what the logic believes is reported, so moves between the grid and its
    // editor stay silent.
    if (inside == m_dialog.grid().hasFocus())
        return;
    if (inside)
        m_dialog.grid().focusEntered();
    else
        m_dialog.grid().focusLeft();
    showLogicState();
    emit logicChanged();
}

} // namespace pasavel
