#pragma once

// The server's connection to NATS (libnats, the C client): connect to a list of servers,
// publish, subscribe. libnats calls back on threads of its own; the bus queues what arrives
// (bounded) and hands it over on the thread the bus lives on, after one posted wake-up, so the
// server's state is only ever touched from its own thread. libnats reconnects by itself; the
// bus reports losing and regaining the connection the same way.

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

struct __natsConnection;
struct __natsSubscription;
struct __natsOptions;
struct __natsMsg;

class CClusterBus : public QObject
{
    Q_OBJECT
public:
    // Received data waiting for the owner's thread is capped; past the cap, the newest is
    // dropped with a log line.
    static constexpr qint64 kMaxWaitingBytes = 64 * 1024 * 1024;

    using MessageHandler = std::function<void(const QByteArray& subject, const QByteArray& data)>;
    using StateHandler = std::function<void(bool connected)>;

    explicit CClusterBus(QObject* parent = nullptr);
    ~CClusterBus() override;

    // "nats://host:port[,nats://host:port…]" into a list; empty when any entry is not one.
    static QStringList ParseUrls(const QString& text);

    void SetMessageHandler(MessageHandler handler) { m_fnMessage = std::move(handler); }
    void SetStateHandler(StateHandler handler) { m_fnState = std::move(handler); }

    // Starts connecting; when no server answers yet it goes on trying in the background and
    // reports the connection when it comes. False (with the reason) on a bad list or option.
    bool Connect(const QStringList& urls, const QString& name, QString* error);
    bool Subscribe(const QByteArray& subject);
    bool Publish(const QByteArray& subject, const QByteArray& data);
    bool IsConnected() const;
    // Waits (bounded) until the server has seen everything published so far.
    bool Flush(int timeoutMs);

protected:
    bool event(QEvent* e) override;

private:
    struct Item
    {
        enum class Kind
        {
            Message,
            Connected,
            Disconnected,
        } m_eKind;
        QByteArray m_baSubject;
        QByteArray m_baData;
    };
    void Push(Item item); // any thread
    static void OnMessage(__natsConnection*, __natsSubscription*, __natsMsg* msg, void* closure);
    static void OnConnected(__natsConnection*, void* closure);
    static void OnDisconnected(__natsConnection*, void* closure);
    static void OnClosed(__natsConnection*, void* closure);
    static void OnSubscriptionDone(void* closure);

    MessageHandler m_fnMessage;
    StateHandler m_fnState;
    __natsOptions* m_pOptions = nullptr;
    __natsConnection* m_pConn = nullptr;
    std::vector<__natsSubscription*> m_subs;

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_done;
    std::deque<Item> m_inbox;
    qint64 m_nWaitingBytes = 0;
    bool m_bDropping = false; // over the cap; logged once per run of drops
    int m_nLiveSubscriptions = 0;
    bool m_bClosed = false;
};
