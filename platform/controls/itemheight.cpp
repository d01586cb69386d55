#include "itemheight.h"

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

} // namespace controls
