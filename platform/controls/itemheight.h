#pragma once

#include <QStyledItemDelegate>

namespace controls {

// The mark of the focus in a list: a dotted rectangle just inside bounds.
void drawItemFocusMark(QPainter& painter, const QRect& bounds, const QColor& colour);

// Items of a fixed height, indented by the level kept in the item's IndentRole. The current
// item of a list that has the focus gets a dotted focus mark, however the focus came.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    static constexpr int IndentRole = Qt::UserRole + 1;
    static constexpr int IndentStep = 10;

    using QStyledItemDelegate::QStyledItemDelegate;
    int itemHeight() const { return m_height; }
    void setItemHeight(int height) { m_height = height; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A name cut short by the list's width shows whole in a tool tip; others show none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    int m_height = 16;
};

} // namespace controls
