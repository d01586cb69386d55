/*
 * Registers a factory that gives each KVMarque widget a static-text accessible interface whose
 * name, unless one has been set, is the caption.
 */
#include "marqueaccess.h"

#include "marque.h"

namespace marqueaccess {

namespace {

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("KVMarque") && object && object->isWidgetType())
        return new MarqueAccessible(static_cast<KVMarque*>(object));
    return nullptr;
}

} // namespace

void install() {
    // The comma expression runs installFactory inside a function-local static's initialiser, so
    // repeated calls register the factory only once.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

MarqueAccessible::MarqueAccessible(KVMarque* marque)
    : QAccessibleWidget(marque, QAccessible::StaticText) {}

QString MarqueAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return static_cast<KVMarque*>(widget())->Caption();
    return QAccessibleWidget::text(t);
}

} // namespace marqueaccess
