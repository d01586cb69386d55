#pragma once

#include <QListWidget>

namespace controls {
class ItemHeightDelegate;
}

// The files of one folder that match a mask, several selectable. Click() is raised for
// each change of the selection made with the mouse or the keyboard, never for changes
// made through the setters.
class TFileListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QString Mask READ Mask WRITE setMask)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE setMultiSelect)
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    // The folder shown: a full path, only "/" ends in a separator.
    QString Directory() const { return m_directory; }
    // Shows folder and loses the selection. Throws ControlError when it cannot be read;
    // the list then keeps what it showed.
    void setDirectory(const QString& folder);
    // Shows folder; nothing happens when the list already shows it.
    void ApplyFilePath(const QString& folder);
    // Reads the folder again.
    void Refresh();

    QString Mask() const { return m_mask; }
    void setMask(const QString& mask);
    int ItemHeight() const;
    void setItemHeight(int height);
    bool MultiSelect() const;
    void setMultiSelect(bool on);

    // The focused item's full path if that item is selected, else empty.
    QString FileName() const;
    int SelCount() const;
    // Item i's name, as on disk (names that are not UTF-8 keep their bytes; see paths).
    QString Item(int i) const;
    bool Selected(int i) const;
    void setSelected(int i, bool selected);
    // The focused item, -1 for none.
    int ItemIndex() const { return currentRow(); }
    void setItemIndex(int i);

signals:
    void Click();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void readUnread();
    void fill(const QStringList& names);
    void onSelectionChanged();

    controls::ItemHeightDelegate* m_delegate;
    QString m_directory;
    QString m_mask = QStringLiteral("*");
    bool m_unread = false; // m_directory is not read yet
    int m_programmatic = 0;
    int m_selectionChanges = 0;
    int m_changesAtPress = -1;
    bool m_fresh = true; // nothing has been selected since the list was filled
};
