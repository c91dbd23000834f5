/*
 * Builds the course dialog's row of record buttons, one for each NavigatorButton value in index
 * order, each with a glyph drawn at run time. A click emits pressed with that button's value.
 * resizeEvent lays the buttons side by side over the whole width and height, and showState enables
 * each one as the dialog's logic says. The button index, the NavigatorButton value and the entry
 * in the navigatorButtons layout table are the same number throughout, so the three must stay in
 * the same order.
 */
#include "gui-qt/RecordNavigator.h"

#include "dialogs/WindowLayouts.h"
#include "gui-qt/WindowLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace pasavel {

namespace {

// Every glyph below is drawn in coordinates of this 16-pixel square.
constexpr int glyphSize = 16;

// A triangle pointing left or right, its flat side at x.
QPolygonF arrowHead(qreal x, bool pointsRight)
{
    // Example: arrowHead(12, false) has its flat side at x 12 and its tip at x 7, running from y
    // 3.5 to 12.5 around the middle line at y 8.
    const qreal tip = pointsRight ? x + 5 : x - 5;
    return QPolygonF({QPointF(x, 3.5), QPointF(tip, 8), QPointF(x, 12.5)});
}

void drawGlyph(QPainter& painter, NavigatorButton which)
{
    using Button = NavigatorButton;
    // Filled black shapes with no outline by default; post, cancel and refresh switch to a stroked
    // pen.
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    switch (which) {
    case Button::first:
        painter.drawRect(QRectF(4, 3.5, 2, 9));
        painter.drawPolygon(arrowHead(12, false));
        break;
    // Two heads five pixels apart, so that each tip touches the next one's flat side.
    case Button::backTen:
        painter.drawPolygon(arrowHead(8.5, false));
        painter.drawPolygon(arrowHead(13.5, false));
        break;
    case Button::prior:
        painter.drawPolygon(arrowHead(10.5, false));
        break;
    case Button::next:
        painter.drawPolygon(arrowHead(5.5, true));
        break;
    case Button::forwardTen:
        painter.drawPolygon(arrowHead(2.5, true));
        painter.drawPolygon(arrowHead(7.5, true));
        break;
    case Button::last:
        painter.drawPolygon(arrowHead(4, true));
        painter.drawRect(QRectF(10, 3.5, 2, 9));
        break;
    case Button::edit:
        painter.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(8, 5), QPointF(13, 11)}));
        break;
    case Button::post:
        painter.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case Button::cancel:
        // Lines take only the pen, so the black brush left from above does not matter.
        painter.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Button::refresh: {
        painter.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at the top and sweeps 270 degrees
        // counter-clockwise, leaving the top-right quarter open for the arrowhead drawn next.
        painter.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygonF({QPointF(7, 0.5), QPointF(11, 3), QPointF(7, 5.5)}));
        break;
    }
    }
}

QIcon glyph(NavigatorButton which)
{
    QPixmap pixmap(glyphSize, glyphSize);
    // Transparent, so only the glyph shows on the button.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawGlyph(painter, which);
    return QIcon(pixmap);
}

} // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
        const auto which = static_cast<NavigatorButton>(index);
        const auto& look = layout::courseDialog::navigatorButtons[index];
        auto* button = new QToolButton(this);
        button->setObjectName(toQString(look.name));
        button->setToolTip(toQString(look.hint));
        button->setIcon(glyph(which));
        button->setFocusPolicy(Qt::NoFocus);
        // Each lambda captures its own value of which, so every button reports itself.
        connect(button, &QToolButton::clicked, this, [this, which] { emit pressed(which); });
        m_buttons[index] = button;
    }
}

void RecordNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The buttons share the width evenly; the odd pixels go to whole buttons.
    const double share = static_cast<double>(width()) / navigatorButtonCount;
    for (std::size_t index = 0; index < navigatorButtonCount; ++index) {
        // Example: with a share of 33.33 pixels the edges round to 0, 33, 67 and 100, giving
        // widths 33, 34 and 33; each right edge is the next left edge, so there are no gaps or
        // overlaps and the last button ends at width().
        const int left = static_cast<int>(std::lround(share * static_cast<double>(index)));
        const int right = static_cast<int>(std::lround(share * static_cast<double>(index + 1)));
        m_buttons[index]->setGeometry(left, 0, right - left, height());
    }
}

void RecordNavigator::showState(const CourseDialog& dialog)
{
    // Only enabled states change here; visibility and glyphs stay as built.
    for (std::size_t index = 0; index < navigatorButtonCount; ++index)
        m_buttons[index]->setEnabled(dialog.navigatorEnabled(static_cast<NavigatorButton>(index)));
}

} // namespace pasavel
