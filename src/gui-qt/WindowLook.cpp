/*
 * Builds the program's Qt windows from their declared layouts and converts colours, fonts, texts
 * and keys between the core and Qt. WindowParts makes the panels first, in layout order, then
 * makes each label and button on a panel chosen by its index, and stores them under their names;
 * lookups by name or index go through at, which throws when nothing matches. The first WindowParts
 * ever built also installs one application-wide filter that keeps the keyboard focus marked.
 * showLabelText lays out a label again whenever its text changes, from the size rules in the
 * label's declaration.
 */
#include "gui-qt/WindowLook.h"

#include "gui-qt/GradientPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace pasavel {

namespace {

// Only close gets the close icon; any other kind makeButton passes here gets the OK icon, and
// plain buttons are never passed.
QStyle::StandardPixmap glyphOf(layout::ButtonKind kind)
{
    return kind == layout::ButtonKind::close ? QStyle::SP_DialogCloseButton : QStyle::SP_DialogOkButton;
}

// Plain-text format keeps core text from being read as rich text. A background is painted only
// when the layout declares one, and the text is set last so its size can follow the text.
QLabel* makeLabel(QWidget* panel, const layout::Label& look)
{
    auto* label = new QLabel(panel);
    label->setObjectName(toQString(look.name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(toQFont(look.font));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(look.colour));
    if (look.background) {
        palette.setColor(QPalette::Window, toQColor(*look.background));
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
    label->setAlignment((look.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    label->setWordWrap(look.wrapped);
    showLabelText(label, look, look.text);
    return label;
}

// The box is relative to the panel the button is made on.
QPushButton* makeButton(QWidget* panel, const layout::Button& look)
{
    auto* button = new QPushButton(toQString(look.text), panel);
    button->setObjectName(toQString(look.name));
    button->setFont(toQFont(look.font));
    if (look.kind != layout::ButtonKind::plain)
        button->setIcon(panel->style()->standardIcon(glyphOf(look.kind), nullptr, button));
    if (look.textColour) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, toQColor(*look.textColour));
        button->setPalette(palette);
    }
    button->setGeometry(look.box.left, look.box.top, look.box.width, look.box.height);
    return button;
}

} // namespace

QColor toQColor(layout::Colour colour)
{
    // No alpha is given, so the colour is fully opaque.
    return QColor(colour.red, colour.green, colour.blue);
}

QFont windowFont()
{
    QFont font;
    // DejaVu's condensed face is near the original's width, so that the
    // dialogs' texts keep to the lines they were laid out in.
    font.setFamilies({toQString(layout::windowFontFamily), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(layout::windowFontPoints);
    return font;
}

// An empty family or zero points keeps the window font's value; bold, italic and underline are
// always taken from the look. With points 0 and bold set, the result is the window font at its
// usual size, in bold.
QFont toQFont(const layout::Font& look)
{
    QFont font = windowFont();
    if (!look.family.empty())
        font.setFamilies(
            {toQString(look.family), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    if (look.points != 0)
        font.setPointSize(look.points);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    font.setUnderline(look.underlined);
    return font;
}

QString toQString(std::u16string_view text)
{
    // The size is counted in UTF-16 units, so no terminator is needed.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString toQString(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

std::u16string toU16String(const QString& text)
{
    return text.toStdU16String();
}

// Keys not listed leave press.key at KeyPress's default; only the modifiers are filled in for
// them.
KeyPress toKeyPress(const QKeyEvent& event)
{
    KeyPress press;
    press.shift = (event.modifiers() & Qt::ShiftModifier) != 0;
    press.control = (event.modifiers() & Qt::ControlModifier) != 0;
    switch (event.key()) {
    case Qt::Key_Tab:
        press.key = Key::tab;
        break;
    // Qt reports Shift+Tab as Backtab, so it becomes tab with shift forced on.
    case Qt::Key_Backtab:
        press.key = Key::tab;
        press.shift = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press.key = Key::enter;
        break;
    case Qt::Key_Escape:
        press.key = Key::escape;
        break;
    case Qt::Key_Up:
        press.key = Key::up;
        break;
    case Qt::Key_Down:
        press.key = Key::down;
        break;
    case Qt::Key_Left:
        press.key = Key::left;
        break;
    case Qt::Key_Right:
        press.key = Key::right;
        break;
    case Qt::Key_PageUp:
        press.key = Key::pageUp;
        break;
    case Qt::Key_PageDown:
        press.key = Key::pageDown;
        break;
    case Qt::Key_Home:
        press.key = Key::home;
        break;
    case Qt::Key_End:
        press.key = Key::end;
        break;
    case Qt::Key_Space:
        press.key = Key::space;
        break;
    case Qt::Key_F2:
        press.key = Key::f2;
        break;
    default:
        break;
    }
    return press;
}

namespace {

// Keeps the control that has the keyboard visibly marked, whether the
// keyboard or the mouse brought it there: the style marks it only after a
// move by the keyboard, and a click would hide the mark again.
class FocusAlwaysShown : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Never consumes an event, and sets the attribute only once per window, repainting then so the
    // mark shows.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) &&
            watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (!window->testAttribute(Qt::WA_KeyboardFocusChange)) {
                window->setAttribute(Qt::WA_KeyboardFocusChange);
                window->update();
            }
        }
        return false;
    }
};

} // namespace

WindowParts::WindowParts(QWidget* window, const layout::Window& look)
{
    // Once for the whole program, which watches every widget.
    static FocusAlwaysShown* const focusMarker = [] {
        auto* marker = new FocusAlwaysShown(qApp);
        qApp->installEventFilter(marker);
        return marker;
    }();
    static_cast<void>(focusMarker);
    window->setObjectName(toQString(look.name));
    window->setWindowTitle(toQString(look.caption));
    window->setFont(windowFont());
    window->setFixedSize(look.clientWidth, look.clientHeight);
    for (const layout::Panel& panelLook : look.panels) {
        auto* panel = new GradientPanel(toQColor(panelLook.start), toQColor(panelLook.middle),
                                        toQColor(panelLook.end), window);
        panel->setObjectName(toQString(panelLook.name));
        panel->setGeometry(panelLook.box.left, panelLook.box.top, panelLook.box.width, panelLook.box.height);
        m_panels.push_back(panel);
    }
    for (const layout::Label& labelLook : look.labels)
        m_labels[labelLook.name] = makeLabel(m_panels.at(labelLook.panel), labelLook);
    for (const layout::Button& buttonLook : look.buttons)
        m_buttons[buttonLook.name] = makeButton(m_panels.at(buttonLook.panel), buttonLook);
}

QLabel* WindowParts::label(std::string_view name) const
{
    return m_labels.at(name);
}

QPushButton* WindowParts::button(std::string_view name) const
{
    return m_buttons.at(name);
}

void WindowParts::place(QWidget* control, std::string_view name, std::size_t panel,
                        const layout::Box& box) const
{
    control->setParent(m_panels.at(panel));
    control->setObjectName(toQString(name));
    control->setGeometry(box.left, box.top, box.width, box.height);
}

void showLabelText(QLabel* label, const layout::Label& look, std::u16string_view text)
{
    label->setText(toQString(text));
    label->move(look.box.left, look.box.top);
    // A zero width means the label takes its natural size, and the rest of its box is ignored.
    if (look.box.width == 0) {
        label->adjustSize();
        return;
    }
    // A wrapped text takes what room it needs below its box's top, never
    // less than its box.
    const int needed = look.wrapped ? label->heightForWidth(look.box.width) : look.box.height;
    label->resize(look.box.width, std::max(look.box.height, needed));
}

void centreOnScreen(QWidget* window)
{
    // A window with no screen is left where it is.
    if (const QScreen* display = window->screen())
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                display->availableGeometry()));
}

} // namespace pasavel
