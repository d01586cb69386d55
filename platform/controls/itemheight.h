#pragma once

#include <QStyledItemDelegate>

namespace controls {

// Items of a fixed height, indented by the level kept in the item's IndentRole.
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
