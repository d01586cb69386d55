#include "filelistbox.h"

#include "controlerror.h"
#include "folders.h"
#include "itemheight.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The name on disk, kept only when it differs from the text shown (see controls::shownName).
constexpr int NameRole = Qt::UserRole;

QString nameOf(const QListWidgetItem* entry) {
    const QVariant name = entry->data(NameRole);
    return name.isValid() ? name.toString() : entry->text();
}
} // namespace

TFileListBox::TFileListBox(QWidget* parent)
    : QListWidget(parent), m_delegate(new controls::ItemHeightDelegate(this)) {
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemSelectionChanged, this, &TFileListBox::onSelectionChanged);
    // The current folder is read once the mask is set or the list is first shown: a form
    // sets the mask right after making the list, and reading a big folder for a mask
    // about to change would double the cost of starting in it.
    m_directory = controls::cleanFolder(controls::currentFolder());
    m_unread = true;
}

void TFileListBox::readUnread() {
    m_unread = false;
    if (!controls::runReportingErrors(
            [this] { fill(controls::listMatchingFiles(m_directory, m_mask)); }))
        m_directory.clear();
}

bool TFileListBox::event(QEvent* event) {
    if (event->type() == QEvent::Polish && m_unread)
        readUnread();
    return QListWidget::event(event);
}

void TFileListBox::setDirectory(const QString& folder) {
    const QString clean = controls::cleanFolder(folder);
    const QStringList names = controls::listMatchingFiles(clean, m_mask);
    m_directory = clean;
    m_unread = false;
    fill(names);
}

void TFileListBox::ApplyFilePath(const QString& folder) {
    if (controls::cleanFolder(folder) != m_directory)
        setDirectory(folder);
}

void TFileListBox::Refresh() {
    setDirectory(m_directory);
}

void TFileListBox::setMask(const QString& mask) {
    if (mask == m_mask)
        return;
    m_mask = mask;
    if (m_unread)
        readUnread();
    else if (!m_directory.isEmpty())
        fill(controls::listMatchingFiles(m_directory, m_mask));
}

int TFileListBox::ItemHeight() const {
    return m_delegate->itemHeight();
}

void TFileListBox::setItemHeight(int height) {
    m_delegate->setItemHeight(height);
    doItemsLayout();
}

bool TFileListBox::MultiSelect() const {
    return selectionMode() == ExtendedSelection;
}

void TFileListBox::setMultiSelect(bool on) {
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

QString TFileListBox::FileName() const {
    const QListWidgetItem* focused = currentItem();
    if (!focused || !focused->isSelected())
        return QString();
    return controls::joinPath(m_directory, nameOf(focused));
}

int TFileListBox::SelCount() const {
    return int(selectedItems().size());
}

QString TFileListBox::Item(int i) const {
    return nameOf(item(i));
}

bool TFileListBox::Selected(int i) const {
    return item(i)->isSelected();
}

void TFileListBox::setSelected(int i, bool selected) {
    ++m_programmatic;
    item(i)->setSelected(selected);
    --m_programmatic;
}

void TFileListBox::setItemIndex(int i) {
    ++m_programmatic;
    setCurrentRow(i, QItemSelectionModel::NoUpdate);
    --m_programmatic;
}

void TFileListBox::fill(const QStringList& names) {
    ++m_programmatic;
    setUpdatesEnabled(false);
    clear();
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names)
        shown << controls::shownName(name);
    // One insertion for the whole list; the few names shown otherwise than on disk keep theirs.
    addItems(shown);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (shown[i] != names[i])
            item(int(i))->setData(NameRole, names[i]);
    }
    // A new list starts at its top, not where the one before was scrolled to.
    scrollToTop();
    m_fresh = true;
    setUpdatesEnabled(true);
    --m_programmatic;
}

void TFileListBox::onSelectionChanged() {
    if (selectionModel()->hasSelection())
        m_fresh = false;
    if (m_programmatic)
        return;
    ++m_selectionChanges;
    emit Click();
}

// A click on an item always counts as a choice, even when the selection stays as it
// was (clicking the one selected file opens it again). Qt may change the selection on
// the press or, for an item already selected, on the release: count the whole click.
void TFileListBox::mousePressEvent(QMouseEvent* event) {
    const bool onItem = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
    m_changesAtPress = onItem ? m_selectionChanges : -1;
    QListWidget::mousePressEvent(event);
}

void TFileListBox::mouseReleaseEvent(QMouseEvent* event) {
    const int atPress = m_changesAtPress;
    m_changesAtPress = -1;
    QListWidget::mouseReleaseEvent(event);
    if (atPress >= 0 && m_selectionChanges == atPress && event->button() == Qt::LeftButton)
        emit Click();
}

// Taking the focus makes the first file current without selecting it; the first Down in a
// fresh list selects that file rather than passing over it to the second.
void TFileListBox::keyPressEvent(QKeyEvent* event) {
    QListWidgetItem* current = currentItem();
    if (m_fresh && event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier &&
        current && !current->isSelected()) {
        setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
        return;
    }
    QListWidget::keyPressEvent(event);
}

// An empty list has no item to mark: the focus is shown round the whole list instead.
void TFileListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (hasFocus() && !currentIndex().isValid()) {
        QPainter painter(viewport());
        controls::drawItemFocusMark(painter, viewport()->rect(), palette().color(QPalette::Text));
    }
}
