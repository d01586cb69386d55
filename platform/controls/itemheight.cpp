/*
 * A list item delegate that gives every row the height set on it, shifts each item right by its
 * indent level and draws its own dotted focus mark in place of the style's. sizeHint and paint
 * both add IndentRole times IndentStep pixels. As a result, the width that helpEvent measures
 * against the viewport already includes the indent. An item wider than the room left gets its full
 * display text as a tool tip.
 */
#include "itemheight.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace controls {

void drawItemFocusMark(QPainter& painter, const QRect& bounds, const QColor& colour) {
    painter.save();
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The rect is shrunk by one pixel on the right and bottom because a one-pixel pen drawn at a
    // QRect's right() and bottom() would land just outside the rect.
    painter.drawRect(bounds.adjusted(0, 0, -1, -1));
    painter.restore();
}

QSize ItemHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Level 2, for instance, widens the hint by 20 pixels, the same shift that paint applies to
    // the text.
    size.setWidth(size.width() + index.data(IndentRole).toInt() * IndentStep);
    size.setHeight(m_height);
    return size;
}

void ItemHeightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem indented = option;
    indented.rect.setLeft(option.rect.left() + index.data(IndentRole).toInt() * IndentStep);
    // Styles draw the focus only after keyboard use, if at all: the list draws its own.
    const bool focused = option.state & QStyle::State_HasFocus;
    // Cleared before the style paints, so the mark drawn below is the only one, whatever way the
    // focus came.
    indented.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, indented, index);
    if (focused) {
        // In the item's text colour, so it shows on a selected item's highlight too.
        const QColor colour = option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        // Drawn around the whole item rect, not the indented one.
        drawItemFocusMark(*painter, option.rect, colour);
    }
}

bool ItemHeightDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect item = view->visualRect(index);
    // The room runs from the item's left edge to the viewport's right. The hint's width includes
    // the indent, so a deeply indented name gets a tool tip sooner.
    const int room = view->viewport()->width() - item.left();
    if (sizeHint(option, index).width() > room) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(),
                           view->viewport(), item);
    } else {
        QToolTip::hideText();
    }
    // Handled in both cases, so the base class adds no tool tip of its own.
    return true;
}

} // namespace controls
