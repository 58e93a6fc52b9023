/*
 * Swaps itself in for the virtual object that Qt's bridge registered on the accessibility
 * connection, and puts that object back when destroyed. Activation queues TakeOver, which
 * remembers the bridge in m_pBridge; from then on messages for the object tree arrive in
 * handleMessage. That method checks property calls, answers GetAll through AllProperties and
 * passes the rest to the bridge. AllProperties reads the live accessibility objects at each call,
 * with InterfaceAt and PathOf translating between bus paths and objects.
 */
#include "app/widgets/AtSpiGuard.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcAtSpi, "qv.atspi", QtWarningMsg)

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
const QString kApplication = QStringLiteral("org.a11y.atspi.Application");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kValue = QStringLiteral("org.a11y.atspi.Value");

// An object on the bus as AT-SPI names it: the owner's bus name and the object's path.
struct AtSpiObjectRef
{
    QString m_strService;
    QDBusObjectPath m_path;
};

// Writes the pair as one D-Bus structure, signature (so). The reading operator below must take the
// fields in the same order.
QDBusArgument& operator<<(QDBusArgument& arg, const AtSpiObjectRef& ref)
{
    arg.beginStructure();
    arg << ref.m_strService << ref.m_path;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, AtSpiObjectRef& ref)
{
    arg.beginStructure();
    arg >> ref.m_strService >> ref.m_path;
    arg.endStructure();
    return arg;
}

// Looks up an existing connection by name and opens none. Before Qt has made it, the result is a
// disconnected object, so callers test isConnected first.
QDBusConnection AccessibilityBus()
{
    return QDBusConnection(QString::fromLatin1(CAtSpiGuard::kBusName));
}

QString RootPath()
{
    return QLatin1String(CAtSpiGuard::kObjectPath) + QLatin1String("/root");
}

// Finds the object behind a bus path. The part after the prefix must be a plain number: ".../42"
// gives id 42, while ".../42/x" fails in toUInt and gives null. An id that is no longer known, or
// whose object is no longer valid, gives null too.
QAccessibleInterface* InterfaceAt(const QString& path)
{
    if (path == RootPath())
        return QAccessible::queryAccessibleInterface(qApp);
    const QString prefix = QLatin1String(CAtSpiGuard::kObjectPath) + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return nullptr;
    bool ok = false;
    const QAccessible::Id id = path.mid(prefix.size()).toUInt(&ok);
    if (!ok)
        return nullptr;
    QAccessibleInterface* iface = QAccessible::accessibleInterface(id);
    return iface && iface->isValid() ? iface : nullptr;
}

// The reverse of InterfaceAt. An absent object, such as the parent of the application, gets
// AT-SPI's null path, because a D-Bus object path may not be empty. The application is told by its
// role and gets the root path instead of a number, which keeps both directions in step.
QString PathOf(QAccessibleInterface* iface)
{
    if (!iface)
        return QStringLiteral("/org/a11y/atspi/null");
    if (iface->role() == QAccessible::Application)
        return RootPath();
    return QLatin1String(CAtSpiGuard::kObjectPath) + QLatin1Char('/') +
           QString::number(QAccessible::uniqueId(iface));
}

} // namespace

Q_DECLARE_METATYPE(AtSpiObjectRef)

CAtSpiGuard::CAtSpiGuard()
{
    // Qt D-Bus can only send a custom type inside a variant once it is registered; the Parent
    // property in AllProperties depends on this.
    qDBusRegisterMetaType<AtSpiObjectRef>();
    QAccessible::installActivationObserver(this);
}

CAtSpiGuard::~CAtSpiGuard()
{
    QAccessible::removeActivationObserver(this);
    if (IsInFront()) {
        // Leave the bridge reachable, as it was before.
        QDBusConnection bus = AccessibilityBus();
        // The path has to be freed first, since Qt refuses to register a second object on an
        // occupied one. m_pBridge is a QPointer, so a bridge that was deleted earlier reads as
        // null and is not put back.
        bus.unregisterObject(QLatin1String(kObjectPath), QDBusConnection::UnregisterTree);
        if (m_pBridge)
            bus.registerVirtualObject(QLatin1String(kObjectPath), m_pBridge,
                                      QDBusConnection::SubPath);
    }
}

// Only switching on matters here; when accessibility goes off the guard stays where it is. A call
// still queued when the guard is destroyed is dropped by Qt.
void CAtSpiGuard::accessibilityActiveChanged(bool active)
{
    // The bridge tells accessibility it is on just before it registers its object, within the
    // same call: the guard steps in on the next turn of the event loop, long before a tool
    // that learns of the program from that registration can send its first question.
    if (active)
        QMetaObject::invokeMethod(this, &CAtSpiGuard::TakeOver, Qt::QueuedConnection);
}

// Asks the connection itself instead of keeping a flag, so the answer stays right if something
// else has replaced the registration.
bool CAtSpiGuard::IsInFront() const
{
    const QDBusConnection bus = AccessibilityBus();
    return bus.isConnected() && bus.objectRegisteredAt(QLatin1String(kObjectPath)) == this;
}

// May be called repeatedly: once in front it returns true without touching the registration. That
// early return also keeps the guard from storing itself as m_pBridge, which would make
// handleMessage call itself without end.
bool CAtSpiGuard::TakeOver()
{
    QDBusConnection bus = AccessibilityBus();
    if (!bus.isConnected())
        return false;
    const QString path = QLatin1String(kObjectPath);
    QObject* there = bus.objectRegisteredAt(path);
    if (there == this)
        return true;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(there);
    if (!bridge)
        return false; // the bridge is not on the bus (yet)
    // Unregistering comes before registering because both use the same path. If the second step
    // fails, the bridge goes back at once so that the program stays reachable.
    bus.unregisterObject(path, QDBusConnection::UnregisterTree);
    if (!bus.registerVirtualObject(path, this, QDBusConnection::SubPath)) {
        qCWarning(lcAtSpi) << "could not stand in front of the accessibility bridge";
        bus.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
        return false;
    }
    // Set only after the registration has succeeded, so a failed attempt leaves the earlier value
    // alone.
    m_pBridge = bridge;
    qCDebug(lcAtSpi) << "in front of the accessibility bridge as" << bus.baseService();
    return true;
}

QString CAtSpiGuard::introspect(const QString& path) const
{
    return m_pBridge ? m_pBridge->introspect(path) : QString();
}

bool CAtSpiGuard::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() == kPropertiesInterface) {
        const QVariantList args = message.arguments();
        const QString member = message.member();
        // Get and Set name the interface and the property, Set also the value.
        const qsizetype needed = member == QLatin1String("GetAll") ? 1
                                 : member == QLatin1String("Set")  ? 3
                                                                   : 2;
        // A Get with one argument has 1 where 2 are needed and is refused here. The loop then
        // checks that the names are strings; for Set it stops after two, as the third argument is
        // the value and may have another type. Testing wellFormed first keeps the loop from
        // indexing a list that is too short.
        bool wellFormed = args.size() >= needed;
        for (qsizetype i = 0; wellFormed && i < std::min<qsizetype>(needed, 2); ++i)
            wellFormed = args[i].metaType() == QMetaType::fromType<QString>();
        if (!wellFormed) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("%1 needs the interface name%2")
                    .arg(member,
                         needed > 1 ? QStringLiteral(" and the property name") : QString())));
            // True tells Qt the message has been dealt with, here by an error reply, so it sends
            // no answer of its own.
            return true;
        }
        if (member == QLatin1String("GetAll")) {
            const QString iface = args[0].toString();
            const std::optional<QVariantMap> all =
                AllProperties(message.path(), iface, connection.baseService());
            if (all)
                connection.send(message.createReply(QVariant::fromValue(*all)));
            else
                connection.send(message.createErrorReply(
                    QDBusError::UnknownInterface,
                    QStringLiteral("No properties of %1 at %2").arg(iface, message.path())));
            return true;
        }
    }
    // Well-formed Get and Set calls come through here as well, along with the other interfaces.
    // When the bridge is gone the result is false, and Qt treats the message as not handled.
    return m_pBridge && m_pBridge->handleMessage(message, connection);
}

// Builds the whole map for one interface, or none if the object does not offer it. An empty
// optional becomes an error reply in handleMessage.
std::optional<QVariantMap> CAtSpiGuard::AllProperties(const QString& path, const QString& iface,
                                                      const QString& service)
{
    QAccessibleInterface* object = InterfaceAt(path);
    if (!object)
        return std::nullopt;
    QVariantMap all;
    if (iface == kAccessible) {
        all.insert(QStringLiteral("Name"), object->text(QAccessible::Name));
        all.insert(QStringLiteral("Description"), object->text(QAccessible::Description));
        // AT-SPI refers to an object by bus name and path together, so the parent carries this
        // program's own service name.
        const AtSpiObjectRef parent{service, QDBusObjectPath(PathOf(object->parent()))};
        all.insert(QStringLiteral("Parent"), QVariant::fromValue(parent));
        all.insert(QStringLiteral("ChildCount"), object->childCount());
        return all;
    }
    if (iface == kApplication && object->role() == QAccessible::Application) {
        all.insert(QStringLiteral("ToolkitName"), QStringLiteral("Qt"));
        all.insert(QStringLiteral("Version"), QString::fromLatin1(qVersion()));
        return all;
    }
    if (iface == kAction && object->actionInterface()) {
        // The cast fixes the D-Bus type at 32 bits; the list's own size type would travel as a
        // 64-bit number on 64-bit platforms.
        all.insert(QStringLiteral("NActions"),
                   int(object->actionInterface()->actionNames().size()));
        return all;
    }
    if (iface == kText && object->textInterface()) {
        all.insert(QStringLiteral("CharacterCount"), object->textInterface()->characterCount());
        all.insert(QStringLiteral("CaretOffset"), object->textInterface()->cursorPosition());
        return all;
    }
    if (iface == kValue && object->valueInterface()) {
        QAccessibleValueInterface* value = object->valueInterface();
        // The accessibility interface gives variants that may hold an int, for example from a
        // slider. Converting them gives the bus a double in each case; a variant that cannot be
        // converted becomes 0.
        all.insert(QStringLiteral("CurrentValue"), value->currentValue().toDouble());
        all.insert(QStringLiteral("MinimumValue"), value->minimumValue().toDouble());
        all.insert(QStringLiteral("MaximumValue"), value->maximumValue().toDouble());
        all.insert(QStringLiteral("MinimumIncrement"), value->minimumStepSize().toDouble());
        return all;
    }
    return std::nullopt;
}
