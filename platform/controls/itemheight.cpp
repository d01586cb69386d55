#include "itemheight.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace controls {

QSize ItemHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(size.width() + index.data(IndentRole).toInt() * IndentStep);
    size.setHeight(m_height);
    return size;
}

void ItemHeightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem indented = option;
    indented.rect.setLeft(option.rect.left() + index.data(IndentRole).toInt() * IndentStep);
    QStyledItemDelegate::paint(painter, indented, index);
}

bool ItemHeightDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect item = view->visualRect(index);
    const int room = view->viewport()->width() - item.left();
    if (sizeHint(option, index).width() > room) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(),
                           view->viewport(), item);
    } else {
        QToolTip::hideText();
    }
    return true;
}

} // namespace controls
