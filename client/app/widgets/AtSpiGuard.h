#pragma once

// Stands in front of Qt's AT-SPI bridge on the accessibility bus. Qt 6.4's bridge reads the
// second argument of every org.freedesktop.DBus.Properties call without looking whether it is
// there, so an assistive tool asking for all properties at once (GetAll, one argument) brings
// the whole program down. Once the bridge has put its object on the bus, the guard takes that
// place: it answers GetAll itself from the accessibility interfaces, turns away property calls
// with missing arguments, and hands everything else to the bridge unchanged.

#include <QAccessible>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>

class QDBusConnection;
class QDBusMessage;

class CAtSpiGuard : public QDBusVirtualObject, public QAccessible::ActivationObserver
{
    Q_OBJECT

public:
    // The bridge's objects: the application at ".../root", every other object at
    // ".../<QAccessible::Id>".
    static constexpr const char* kObjectPath = "/org/a11y/atspi/accessible";
    static constexpr const char* kBusName = "a11y"; // Qt's name for its accessibility connection

    CAtSpiGuard();
    ~CAtSpiGuard() override;

    // Takes the bridge's place if it is on the bus and this guard is not there yet; also runs
    // by itself whenever accessibility comes on. True while the guard stands in front.
    bool TakeOver();
    bool IsInFront() const;

    // What GetAll answers for one interface of the object at path; none when the object or
    // the interface is unknown there. service is the program's own name on the bus (the
    // parent is given as a bus name and a path).
    static std::optional<QVariantMap> AllProperties(const QString& path, const QString& iface,
                                                    const QString& service);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    void accessibilityActiveChanged(bool active) override;

private:
    QPointer<QDBusVirtualObject> m_pBridge;
};
