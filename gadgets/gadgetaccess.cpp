/*
 * Connects range controls to Qt accessibility. The factory, installed once, wraps each widget
 * whose class name is TRangeControl in a slider interface that reads Position, Min and Max and
 * writes through SetPosition. interface_cast hands out the value interface so assistive tools can
 * both read and set the value.
 */
#include "gadgetaccess.h"

#include "mmgadget.h"

#include <algorithm>
#include <limits>

namespace gadgetaccess {

namespace {

QAccessibleInterface* factory(const QString& className, QObject* object) {
    // Matched on the class name Qt reports; only widgets are wrapped, since the interface is built
    // on QAccessibleWidget.
    if (className == QLatin1String("TRangeControl") && object && object->isWidgetType())
        return new RangeControlAccessible(static_cast<TRangeControl*>(object));
    return nullptr;
}

} // namespace

void install() {
    // The static initializer runs installFactory only on the first call, so repeated install()
    // calls register nothing more.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

RangeControlAccessible::RangeControlAccessible(TRangeControl* control)
    : QAccessibleWidget(control, QAccessible::Slider) {}

TRangeControl* RangeControlAccessible::control() const {
    return static_cast<TRangeControl*>(widget());
}

QString RangeControlAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name:
        return widget()->accessibleName().isEmpty() ? QStringLiteral("Knob")
                                                    : widget()->accessibleName();
    case QAccessible::Value:
        return QString::number(control()->Position());
    default:
        return QAccessibleWidget::text(t);
    }
}

void* RangeControlAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant RangeControlAccessible::currentValue() const {
    return int(control()->Position());
}

void RangeControlAccessible::setCurrentValue(const QVariant& value) {
    // Rounded and brought into 16 bits here; the control itself keeps it within its bounds.
    const double wanted = std::clamp(value.toDouble(), double(std::numeric_limits<qint16>::min()),
                                     double(std::numeric_limits<qint16>::max()));
    // For example, 40000.0 clamps to 32767, and 12.5 rounds to 13 through qRound.
    control()->SetPosition(static_cast<qint16>(qRound(wanted)));
}

QVariant RangeControlAccessible::maximumValue() const {
    return int(control()->Max());
}

QVariant RangeControlAccessible::minimumValue() const {
    return int(control()->Min());
}

QVariant RangeControlAccessible::minimumStepSize() const {
    return 1;
}

} // namespace gadgetaccess
