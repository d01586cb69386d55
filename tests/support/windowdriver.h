#pragma once

#include "mediaplayer.h"

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class TFileListBox;

// Drives the player window's controls on the offscreen platform as a user does: real mouse
// clicks on the lists and the button bar, modal windows answered as they come up.
namespace testdriver {

// A message box as the user saw it.
struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qint64 shownAfterMs = 0; // since startAction()
};

// Answers modal windows as a user would. A modal window runs its own loop inside the handler
// that opened it, so it is answered from a timer that keeps polling while it is up. Message
// boxes are noted in boxes and closed with OK. Other modal windows go to onOther, which
// answers whether it has closed the window; without onOther they are noted in others and
// closed.
class ModalAnswerer {
public:
    ModalAnswerer();

    // Marks the start of a user action: the times of the boxes are measured from here.
    void startAction() { m_clock.start(); }

    QList<Box> boxes;
    QList<QString> others; // class names of the modal windows that were not message boxes
    std::function<bool(QWidget*)> onOther;

private:
    void poll();

    QTimer m_timer;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_answered;
};

// Clicks the item named name of the file list (scrolled into view first), with modifiers;
// false when the list has no such item.
bool clickFile(TFileListBox* list, const QString& name,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks button on the bar with the mouse.
void pressButton(TMediaPlayer* bar, TMPBtnType button);

} // namespace testdriver
