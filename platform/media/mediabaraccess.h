#pragma once

#include "mediaplayer.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>

#include <array>

// What assistive technology sees of the media-player button bar: a tool bar of nine push
// buttons named by their functions, each with its enabled state as the automatic enabling
// sets it and a press action that does what a click does.
namespace mediaaccess {

// Installs the factory that gives button bars this interface; once is enough.
void install();

// Tell assistive technology what changed on bar: the enabled buttons, or the button with the
// keyboard focus. Nothing is sent while no assistive technology listens.
void buttonsChanged(TMediaPlayer* bar, const MediaButtonSet& before, const MediaButtonSet& after);
void focusMoved(TMediaPlayer* bar);

// The name of button, as it is read: "Play", "Pause", ...
QString buttonName(TMPBtnType button);

class MediaBarAccessible : public QAccessibleWidget {
public:
    explicit MediaBarAccessible(TMediaPlayer* bar);
    ~MediaBarAccessible() override;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TMediaPlayer* bar() const { return static_cast<TMediaPlayer*>(widget()); }

    mutable std::array<QAccessible::Id, kMediaButtonCount> m_buttons{};
};

class MediaButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MediaButtonAccessible(TMediaPlayer* bar, TMPBtnType button);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TMediaPlayer> m_bar;
    TMPBtnType m_button;
};

} // namespace mediaaccess
