/*
 * Gives gauges and panels accessible interfaces: a factory checks the class name of each widget Qt
 * asks about and builds a GaugeAccessible or PanelAccessible, which read the gauge's percentage
 * and the panel's caption from the widget they wrap.
 */
#include "controlaccess.h"

#include "gauge.h"
#include "panel.h"

namespace controlaccess {

namespace {

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Both wrapped classes are widgets, so any other object is refused before its class name is
    // compared.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("TGauge"))
        return new GaugeAccessible(static_cast<TGauge*>(object));
    if (className == QLatin1String("TPanel"))
        return new PanelAccessible(static_cast<TPanel*>(object));
    return nullptr;
}

} // namespace

void install() {
    // The function-local static's initialiser runs once, so the factory is registered a single
    // time however often install is called.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

GaugeAccessible::GaugeAccessible(TGauge* gauge)
    : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

TGauge* GaugeAccessible::gauge() const {
    return static_cast<TGauge*>(widget());
}

QString GaugeAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name:
        return widget()->accessibleName().isEmpty() ? QStringLiteral("Progress")
                                                    : widget()->accessibleName();
    case QAccessible::Value:
        return gauge()->PercentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

void* GaugeAccessible::interface_cast(QAccessible::InterfaceType t) {
    // Answering the value interface lets assistive technology read currentValue within the range 0
    // to 100.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant GaugeAccessible::currentValue() const {
    return gauge()->PercentDone();
}

PanelAccessible::PanelAccessible(TPanel* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}

QAccessible::Role PanelAccessible::role() const {
    // A panel holding child widgets is a pane; an empty one is announced as static text named by
    // its caption.
    return childCount() > 0 ? QAccessible::Pane : QAccessible::StaticText;
}

QString PanelAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return static_cast<TPanel*>(widget())->Caption();
    return QAccessibleWidget::text(t);
}

} // namespace controlaccess
