#pragma once

#include "systemfacts.h"

#include <QObject>
#include <QString>
#include <cstdint>

// A non-visual component offering an About box: four product strings and Execute, which
// shows them in a fresh About window together with facts about the running system.
class TAboutBoxDlg : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ProductName MEMBER ProductName)
    Q_PROPERTY(QString Version MEMBER Version)
    Q_PROPERTY(QString Copyright MEMBER Copyright)
    Q_PROPERTY(QString Comments MEMBER Comments)
public:
    explicit TAboutBoxDlg(QObject* owner = nullptr);

    // Shows the About window modally, with the application's icon, and blocks until it is
    // closed. True when it was closed with OK, false for its Close command or Escape.
    bool Execute();

    // Where Execute reads the system facts: this machine unless a stand-in is set.
    void setSystemFacts(sys::SystemFacts* facts) { m_facts = facts; }

    QString ProductName; // also forms the window caption
    QString Version;
    QString Copyright;
    QString Comments;

private:
    QString nameBufferText() const;

    sys::SystemFacts* m_facts;

    // Working storage of Execute.
    std::uint16_t UserModule = 0;
    char NameBuffer[30] = {};
    std::uint16_t WinVersionWord = 0;
    std::uint16_t DosVersionWord = 0;
    std::uint32_t WinFlags = 0;
};
