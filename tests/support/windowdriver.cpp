/*
 * Drives the user interface the way a person would. ModalAnswerer polls on a timer for the active
 * modal widget and answers each one once: message boxes are recorded and accepted, anything else
 * goes to onOther if it is set, and otherwise is recorded by class name and closed. clickFile and
 * pressButton send real mouse clicks to the centre of a list item or a player button.
 */
#include "windowdriver.h"

#include "filelistbox.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace testdriver {

ModalAnswerer::ModalAnswerer() {
    m_clock.start();
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

void ModalAnswerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // m_answered stops a dialog that is still closing from being handled again on the next 10 ms
    // tick.
    if (!modal || modal == m_answered)
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        m_answered = box;
        boxes.append({box->windowTitle(), box->text(), box->icon(), m_clock.elapsed()});
        box->button(QMessageBox::Ok)->click();
    } else if (onOther) {
        // When onOther returns false the widget is not marked, so it is offered again on the next
        // poll.
        if (onOther(modal))
            m_answered = modal;
    } else {
        m_answered = modal;
        others.append(QString::fromLatin1(modal->metaObject()->className()));
        modal->close();
    }
}

bool clickFile(TFileListBox* list, const QString& name, Qt::KeyboardModifiers modifiers) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->Item(i) != name)
            continue;
        // The item is scrolled into view first so its rectangle lies inside the viewport that
        // receives the click.
        list->scrollToItem(list->item(i));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(i)).center());
        return true;
    }
    return false;
}

void pressButton(TMediaPlayer* bar, TMPBtnType button) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      mpButtonRect(button, bar->size()).center());
}

} // namespace testdriver
