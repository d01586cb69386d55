#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TRangeControl;

// What assistive technology sees of the gadget controls: a range control is a slider whose
// value is its Position, set through SetPosition, so the control's own rules (bounds, one
// change per distinct value) apply to it as to the mouse and the keys.
namespace gadgetaccess {

// Installs the factory that gives range controls this interface; once is enough, later
// calls do nothing.
void install();

class RangeControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit RangeControlAccessible(TRangeControl* control);

    // Name: the accessible name when one is set, else "Knob"; Value: the position.
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TRangeControl* control() const;
};

} // namespace gadgetaccess
