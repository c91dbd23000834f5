#pragma once

#include "dialogs/Keys.h"
#include "dialogs/WindowLayouts.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <map>
#include <string>
#include <string_view>

class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

// What the program's Qt windows share: building a window from its declared
// layout, the conversions of colours, fonts, keys and texts between the core
// and Qt.
namespace pasavel {

QColor toQColor(layout::Colour colour);
QFont toQFont(const layout::Font& font);
// The windows' own font; the families after the first stand in for it where
// it is not installed.
QFont windowFont();

QString toQString(std::u16string_view text);
QString toQString(std::string_view name);
std::u16string toU16String(const QString& text);

// The key as the dialogs' logic knows it.
KeyPress toKeyPress(const QKeyEvent& event);

// The panels, labels and buttons of a window, made from its layout; each
// found by its name.
class WindowParts {
  public:
    WindowParts(QWidget* window, const layout::Window& look);

    QWidget* panel(std::size_t index) const { return m_panels.at(index); }
    QLabel* label(std::string_view name) const;
    QPushButton* button(std::string_view name) const;
    // Makes a control of the window's own kind on a panel, at a box of the
    // layout.
    void place(QWidget* control, std::string_view name, std::size_t panel, const layout::Box& box) const;

  private:
    std::vector<QWidget*> m_panels;
    std::map<std::string_view, QLabel*> m_labels;
    std::map<std::string_view, QPushButton*> m_buttons;
};

// Places a window in the middle of its screen's free area.
void centreOnScreen(QWidget* window);

// A label with a text of the core's: its look, laid out again for the text.
void showLabelText(QLabel* label, const layout::Label& look, std::u16string_view text);

} // namespace pasavel
