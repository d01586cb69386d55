#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TGauge;
class TPanel;

// What assistive technology sees of the drawn controls among the platform's: the gauge is a
// progress bar whose value is its whole percentage, and a panel is a pane of the controls on
// it or, holding none, a text that reads its caption.
namespace controlaccess {

// Installs the factory for these controls; once is enough.
void install();

class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(TGauge* gauge);

    // Value: the percentage as the gauge shows it, "37%".
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    // A progress bar is read, not set.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    TGauge* gauge() const;
};

class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(TPanel* panel);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
};

} // namespace controlaccess
