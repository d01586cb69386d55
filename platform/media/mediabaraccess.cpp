/*
 * Presents the media-player widget to assistive technology as a tool bar, with a push-button
 * interface for each of its buttons. A factory installed once maps each TMediaPlayer widget to a
 * MediaBarAccessible. That interface creates the button interfaces lazily, registers them in Qt's
 * accessibility cache and deletes them when it is destroyed. Button interfaces hold a guarded
 * pointer to the bar, so once the bar is gone they report invalid and act on nothing. The free
 * functions send state and focus events only while assistive technology is active.
 */
#include "mediabaraccess.h"

#include <QWindow>

namespace mediaaccess {

namespace {

// Only widgets whose class name is TMediaPlayer get this interface; returning null lets Qt fall
// back to its other factories.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TMediaPlayer") && object && object->isWidgetType())
        return new MediaBarAccessible(static_cast<TMediaPlayer*>(object));
    return nullptr;
}

} // namespace

void install() {
    // The static's initializer runs only once however often install is called, so the factory is
    // registered a single time.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

QString buttonName(TMPBtnType button) {
    // Indexed by TMPBtnType, so the entries must stay in the enum's order.
    static const char* const names[kMediaButtonCount] = {
        "Play", "Pause", "Stop", "Next", "Previous", "Step", "Back", "Record", "Eject"};
    return QString::fromLatin1(names[button]);
}

void buttonsChanged(TMediaPlayer* bar, const MediaButtonSet& before, const MediaButtonSet& after) {
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // Only the disabled flag is marked as changed. One event goes out for each button whose
    // membership differs between the two sets, and its child index equals the button's enum value.
    changed.disabled = true;
    for (int b = 0; b < kMediaButtonCount; ++b) {
        if (before.contains(TMPBtnType(b)) == after.contains(TMPBtnType(b)))
            continue;
        QAccessibleStateChangeEvent event(bar, changed);
        event.setChild(b);
        QAccessible::updateAccessibility(&event);
    }
}

void focusMoved(TMediaPlayer* bar) {
    if (!QAccessible::isActive() || !bar->hasFocus())
        return;
    QAccessibleEvent event(bar, QAccessible::Focus);
    // The child index is the focused button's enum value, the same index that child() uses.
    event.setChild(bar->focusedButton());
    QAccessible::updateAccessibility(&event);
}

MediaBarAccessible::MediaBarAccessible(TMediaPlayer* bar)
    : QAccessibleWidget(bar, QAccessible::ToolBar) {}

MediaBarAccessible::~MediaBarAccessible() {
    // Only ids that child() registered are nonzero; those interfaces leave Qt's cache together
    // with the bar.
    for (QAccessible::Id id : m_buttons) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

QString MediaBarAccessible::text(QAccessible::Text t) const {
    // A name set on the widget takes precedence; the fallback applies only when none is set.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return QStringLiteral("Media player");
    return QAccessibleWidget::text(t);
}

int MediaBarAccessible::childCount() const {
    return kMediaButtonCount;
}

QAccessibleInterface* MediaBarAccessible::child(int index) const {
    if (index < 0 || index >= kMediaButtonCount)
        return nullptr;
    // This is a reference into the mutable array, so the first lookup of a button records its id
    // and later lookups reuse the same interface.
    QAccessible::Id& id = m_buttons[std::size_t(index)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(
            new MediaButtonAccessible(bar(), TMPBtnType(index)));
    return QAccessible::accessibleInterface(id);
}

int MediaBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int b = 0; b < kMediaButtonCount; ++b) {
        // Buttons never registered are skipped, so an interface never asked for cannot match; -1
        // means the child is not one of this bar's.
        if (m_buttons[std::size_t(b)] &&
            QAccessible::accessibleInterface(m_buttons[std::size_t(b)]) == child)
            return b;
    }
    return -1;
}

QAccessibleInterface* MediaBarAccessible::childAt(int x, int y) const {
    // Global screen coordinates are mapped into the bar and the button layout finds the hit; a
    // negative result gives no child.
    const int b = mpButtonAt(bar()->mapFromGlobal(QPoint(x, y)), bar()->size());
    return b < 0 ? nullptr : child(b);
}

QAccessibleInterface* MediaBarAccessible::focusChild() const {
    return bar()->hasFocus() ? child(bar()->focusedButton()) : nullptr;
}

MediaButtonAccessible::MediaButtonAccessible(TMediaPlayer* bar, TMPBtnType button)
    : m_bar(bar), m_button(button) {}

bool MediaButtonAccessible::isValid() const {
    // Valid only while the bar widget lives; QPointer turns null when the bar is destroyed.
    return m_bar;
}

QWindow* MediaButtonAccessible::window() const {
    return m_bar ? m_bar->window()->windowHandle() : nullptr;
}

QAccessibleInterface* MediaButtonAccessible::parent() const {
    return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
}

QString MediaButtonAccessible::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? buttonName(m_button) : QString();
}

QRect MediaButtonAccessible::rect() const {
    if (!m_bar)
        return {};
    const QRect local = mpButtonRect(m_button, m_bar->size());
    // The button's rectangle in bar coordinates, moved to screen coordinates with its size kept.
    return QRect(m_bar->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State MediaButtonAccessible::state() const {
    QAccessible::State state;
    if (!m_bar) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    // A button reads as disabled when the whole bar is disabled, as well as when it is missing
    // from the enabled set.
    state.disabled = !m_bar->isEnabled() || !m_bar->enabledButtons().contains(m_button);
    state.focused = m_bar->hasFocus() && m_bar->focusedButton() == m_button;
    state.invisible = !m_bar->isVisible();
    return state;
}

// Only the action interface is offered; requests for any other interface get null.
void* MediaButtonAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList MediaButtonAccessible::actionNames() const {
    return {pressAction()};
}

void MediaButtonAccessible::doAction(const QString& actionName) {
    // Later, from the event loop, as a click comes: the press may open a message box, which
    // must not hold up the caller's answer.
    if (m_bar && actionName == pressAction())
        QMetaObject::invokeMethod(
            m_bar, [bar = m_bar, button = m_button] { bar->click(button); }, Qt::QueuedConnection);
}

} // namespace mediaaccess
