/*
 * Drives a range of simulated users from one thread, each with its own socket and a small state
 * machine from connecting to signed on. Connect wires the socket's signals, OnPacket reacts to the
 * server's answers, and SignOnFinished records each outcome and lets StartNext open another
 * connection. Contact set-up and traffic need signed-on users, so SignOnAll has to have run first.
 * SendTick then paces messages by the clock, and arrivals feed the counters and latencies in
 * m_stats. Each phase ends with a signal, which is how the owner learns that the next request can
 * be made.
 */
#include "LoadWorker.h"

#include "Packet.h"

#include <QHostAddress>

#include <chrono>

namespace {
// The clock's zero point is arbitrary, so only differences mean anything. Send and arrival times
// can be compared across workers because all threads of the process share this clock.
qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const QString kServer = QStringLiteral("SERVER");
constexpr int kMaxBurstPerTick = 5000; // one timer tick never sends more than this
} // namespace

// A first sign-on goes Connecting, Registering, Announcing, SignedOn; a reconnection skips
// Registering. Failed can be reached from any step before SignedOn. The socket lambdas hold a
// reference to the User, so a User must stay at its address; m_users therefore stores pointers and
// never drops one.
struct CLoadWorker::User
{
    // Number over the whole run, not the position in m_users: in a worker that starts at user 25,
    // position 0 has index 25.
    int m_nIndex = 0;
    QString m_strEmail;
    QTcpSocket* m_pSocket = nullptr; // child of the worker
    PacketFramer m_framer;
    enum class State
    {
        Connecting,
        Registering,
        Announcing,
        SignedOn,
        Failed,
    } m_state = State::Connecting;
};

CLoadWorker::CLoadWorker(const CLoadOptions& options, CSignedOnSet& signedOn, int firstUser,
                         int endUser)
    : m_options(options), m_signedOn(signedOn), m_nFirst(firstUser), m_nEnd(endUser), m_sendTimer(this),
      m_random(unsigned(firstUser) + 1)
{
    // SendTick works out from the clock how many messages are due, so a late tick makes the next
    // burst larger but does not lower the rate. The timer is a child of the worker and so moves to
    // the worker's thread with it, which it must, since a timer can only be started from its own
    // thread.
    m_sendTimer.setInterval(1);
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sendTimer, &QTimer::timeout, this, &CLoadWorker::SendTick);
}

// Defined here because User is complete only in this file, and destroying m_users needs the
// complete type.
CLoadWorker::~CLoadWorker() = default;

QString CLoadWorker::Email(const CLoadOptions& options, int index)
{
    return QStringLiteral("%1%2@load.example").arg(options.m_strPrefix).arg(index);
}

void CLoadWorker::SendPacket(User& user, const Packet& packet)
{
    QByteArray wire;
    packet.MakeBuffer(wire);
    user.m_pSocket->write(wire);
}

void CLoadWorker::SignOnAll()
{
    for (int i = m_nFirst; i < m_nEnd; ++i) {
        auto user = std::make_unique<User>();
        user->m_nIndex = i;
        user->m_strEmail = Email(m_options, i);
        m_users.push_back(std::move(user));
    }
    StartNext();
}

// Starts the count again from zero over the same users, so SignedOn is emitted a second time with
// the result of the reconnection alone. m_bReconnecting stays set and changes both what Connect
// sends and which answers OnPacket takes as success.
void CLoadWorker::ReconnectAll()
{
    m_bReconnecting = true;
    m_nSignedOn = 0;
    m_nFailed = 0;
    m_mapFailures.clear();
    m_nNextToStart = 0;
    m_nInFlight = 0;
    for (auto& user : m_users) {
        // Other workers stop choosing this user as a recipient until it is back.
        m_signedOn.Set(user->m_nIndex, false);
        if (user->m_pSocket) {
            // Disconnecting first keeps the old socket's signals from reaching a User that is
            // already reset for its next connection.
            user->m_pSocket->disconnect(this);
            user->m_pSocket->abort();
            user->m_pSocket->deleteLater();
            user->m_pSocket = nullptr;
        }
        // Bytes left from the cut connection must not be joined to the start of the new stream.
        user->m_framer = PacketFramer();
        user->m_state = User::State::Connecting;
    }
    StartNext();
}

namespace {
// The local address of a user when none are given: 127.block.x.y, y never 0 or 255.
QString SourceOf(const CLoadOptions& o, int index)
{
    // Given addresses are handed out in turn: with two of them, even users get the first and odd
    // users the second.
    if (!o.m_listSources.isEmpty())
        return o.m_listSources[index % o.m_listSources.size()];
    // Index 300 with block setting 2 gives host 47, mid 1 and block 3, so 127.3.1.47. After 254 *
    // 256 = 65024 users host and mid start over and the block moves up by one, which keeps the
    // addresses distinct.
    const int host = index % 254 + 1;
    const int mid = (index / 254) % 256;
    const int block = (o.m_nSourceBlock + index / (254 * 256)) % 254 + 1;
    return QStringLiteral("127.%1.%2.%3").arg(block).arg(mid).arg(host);
}
} // namespace

void CLoadWorker::StartNext()
{
    // Keeps at most m_nConnectWindow sign-ons open at once. SignOnFinished frees a place and calls
    // this again, so the window slides over m_users until all have been started.
    while (m_nInFlight < m_options.m_nConnectWindow && m_nNextToStart < int(m_users.size())) {
        User& user = *m_users[size_t(m_nNextToStart++)];
        ++m_nInFlight;
        Connect(user);
    }
}

void CLoadWorker::Connect(User& user)
{
    user.m_pSocket = new QTcpSocket(this);
    user.m_pSocket->bind(QHostAddress(SourceOf(m_options, user.m_nIndex)), 0);
    connect(user.m_pSocket, &QTcpSocket::connected, this, [this, &user] {
        // Sends small packets at once; letting the system hold them back to merge them would show
        // up as latency.
        user.m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Packet p;
        if (m_bReconnecting) {
            // As a client after a network cut: the password and the contacts it asks about.
            user.m_state = User::State::Announcing;
            p.AddHeader(kServer, QStringLiteral("RECONNECT"), user.m_strEmail);
            p.AddStringParam(m_options.m_strPassword);
            for (int k = 1; k <= m_options.m_nContacts; ++k)
                p.AddStringParam(Email(m_options, (user.m_nIndex + k) % m_options.m_nUsers));
        } else {
            user.m_state = User::State::Registering;
            p.AddHeader(kServer, QStringLiteral("REGISTER"), user.m_strEmail);
            p.AddStringParam(user.m_strEmail);
            p.AddStringParam(QStringLiteral("User %1").arg(user.m_nIndex));
            p.AddStringParam(m_options.m_strPassword);
            p.AddLongParam(30);
            for (int f = 0; f < 8; ++f)
                p.AddStringParam(QString());
        }
        SendPacket(user, p);
    });
    connect(user.m_pSocket, &QTcpSocket::readyRead, this, [this, &user] {
        // TCP keeps no packet boundaries, so the bytes go through the user's own framer, which
        // calls OnPacket for the packets it finds.
        const QByteArray bytes = user.m_pSocket->readAll();
        user.m_framer.feed(bytes, [this, &user](std::unique_ptr<Packet> packet) {
            OnPacket(user, std::move(packet));
        });
    });
    // What an error means depends on the state. A signed-on user merely stops being a recipient, a
    // sign-on under way is counted as failed, and a user already failed is left alone, so a server
    // that closes after refusing is not counted twice.
    connect(user.m_pSocket, &QTcpSocket::errorOccurred, this, [this, &user] {
        if (user.m_state == User::State::SignedOn)
            m_signedOn.Set(user.m_nIndex, false);
        else if (user.m_state != User::State::Failed)
            SignOnFinished(user, false, user.m_pSocket->errorString());
    });
    user.m_pSocket->connectToHost(m_options.m_strHost, m_options.m_nPort);
}

void CLoadWorker::SignOnFinished(User& user, bool ok, const QString& why)
{
    // Equal reasons share one entry, so the map stays short however many users fail.
    if (!ok)
        ++m_mapFailures[why];
    user.m_state = ok ? User::State::SignedOn : User::State::Failed;
    m_signedOn.Set(user.m_nIndex, ok);
    ok ? ++m_nSignedOn : ++m_nFailed;
    // The place must be free before StartNext looks at the window. The phase is over once
    // successes and failures together reach the number of users, whatever the mix.
    --m_nInFlight;
    StartNext();
    if (m_nSignedOn + m_nFailed == int(m_users.size()))
        emit SignedOn(m_nSignedOn, m_nFailed, m_mapFailures);
}

void CLoadWorker::OnPacket(User& user, std::unique_ptr<Packet> packet)
{
    const QString& command = packet->m_strCommand;
    if (command == QLatin1String("message")) {
        // Parameter 2 is the send time that SendTick wrote. Text that is not a number reads as 0
        // and adds no latency, but the message still counts as received.
        const qint64 sentNs = packet->GetStringAtIndex(2).toLongLong();
        if (sentNs > 0)
            m_stats.m_latencies.push_back(NowNs() - sentNs);
        ++m_stats.m_nReceived;
        if (m_options.m_bReceipts) {
            Packet receipt;
            receipt.AddHeader(packet->m_strFrom, QStringLiteral("MESSAGERECEIVED"),
                              user.m_strEmail);
            // Parameter 0 is the message id, returned to the sender so that the receipt names its
            // message.
            receipt.AddStringParam(packet->GetStringAtIndex(0));
            SendPacket(user, receipt);
        }
    } else if (command == QLatin1String("messagereceived")) {
        ++m_stats.m_nReceipts;
    } else if (command == QLatin1String("registerresponse")) {
        // An account left from an earlier run is as good as a new one.
        user.m_state = User::State::Announcing;
        Packet p;
        p.AddHeader(kServer, QStringLiteral("NETANNOUNCE"), user.m_strEmail);
        p.AddStringParam(m_options.m_strPassword);
        SendPacket(user, p);
    } else if (command == QLatin1String("accept") ||
               (command == QLatin1String("loggedon") && m_bReconnecting &&
                user.m_state == User::State::Announcing)) {
        SignOnFinished(user, true);
    } else if (command == QLatin1String("wrongpassword") ||
               command == QLatin1String("notregistered") || command == QLatin1String("kill")) {
        // A user who is already signed on is not turned into a failure by these commands. The
        // reason joins the command and at most 60 characters of the server's text.
        if (user.m_state != User::State::SignedOn)
            SignOnFinished(user, false,
                           command + QLatin1Char(' ') + packet->GetStringAtIndex(0).left(60));
    } else if (command == QLatin1String("nextpref")) {
        // Each nextpref is taken as the answer to one ADDNAMES; the last one outstanding ends the
        // phase. The test for a positive count ignores any that come when none is awaited.
        if (m_nContactsPending > 0 && --m_nContactsPending == 0)
            emit ContactsAdded(int(m_users.size()));
    } else if (command == QLatin1String("error")) {
        ++m_stats.m_nErrors;
    }
}

void CLoadWorker::AddContacts()
{
    // Answers are handled only after this method returns to the event loop, so the count is
    // complete before the first one lowers it.
    m_nContactsPending = 0;
    for (auto& user : m_users) {
        if (user->m_state != User::State::SignedOn)
            continue;
        Packet p;
        p.AddHeader(kServer, QStringLiteral("ADDNAMES"), user->m_strEmail);
        for (int k = 1; k <= m_options.m_nContacts; ++k) {
            // Numbers wrap at the end: of 100 users with 5 contacts each, user 98 gets 99, 0, 1, 2
            // and 3. Connect and SendTick use the same formula, so the names asked about and the
            // recipients chosen match this list.
            const int contact = (user->m_nIndex + k) % m_options.m_nUsers;
            p.AddStringParam(Email(m_options, contact));
            p.AddStringParam(QStringLiteral("User %1").arg(contact));
            p.AddStringParam(QStringLiteral("Load"));
        }
        SendPacket(*user, p);
        ++m_nContactsPending;
    }
    // With nobody signed on no answer will come, so the phase has to be ended here or the caller
    // would wait for its timeout.
    if (m_nContactsPending == 0)
        emit ContactsAdded(0);
}

void CLoadWorker::StartTraffic(double ratePerSecond, double seconds)
{
    m_dRate = ratePerSecond;
    m_nTrafficStartNs = NowNs();
    m_nTrafficEndNs = m_nTrafficStartNs + qint64(seconds * 1e9);
    // The count must start at zero with the clock, because SendTick compares it with the number
    // due since m_nTrafficStartNs.
    m_stats.m_nSent = 0;
    m_sendTimer.start();
}

void CLoadWorker::SendTick()
{
    const qint64 now = NowNs();
    // Time past the end earns no more messages. At 250 per second, 25 are due after 100 ms and
    // 2500 at the end of 10 s, however late the last tick is.
    const qint64 until = std::min(now, m_nTrafficEndNs);
    const qint64 due = qint64(double(until - m_nTrafficStartNs) * 1e-9 * m_dRate);
    std::uniform_int_distribution<size_t> pickUser(0, m_users.size() - 1);
    std::uniform_int_distribution<int> pickContact(1, std::max(1, m_options.m_nContacts));
    int burst = 0;
    // A pick that is skipped below also uses up a try, so the loop ends even when no pair of users
    // is signed on.
    while (m_stats.m_nSent < due && burst++ < kMaxBurstPerTick) {
        User& user = *m_users[pickUser(m_random)];
        const int contact = (user.m_nIndex + pickContact(m_random)) % m_options.m_nUsers;
        // Both ends must be there: a message to a user who failed to sign on would wait in
        // the store and look lost.
        if (user.m_state != User::State::SignedOn || !m_signedOn.Has(contact))
            continue;
        const QString id = QString::number(m_stats.m_nSent);
        Packet body;
        body.AddStringParam(id);
        body.AddStringParam(QString());
        // Stamped per message rather than per tick, so the time spent on earlier messages of the
        // burst is not counted as latency.
        body.AddStringParam(QString::number(NowNs()));
        body.AddStringParam(QString());
        QByteArray wire;
        body.MakeBuffer(wire);
        Packet p;
        p.AddHeader(kServer, QStringLiteral("SENDTOMANY"), user.m_strEmail);
        p.AddStringParam(Email(m_options, contact));
        p.AddParam("binary", qint32(wire.size()), wire.constData());
        SendPacket(user, p);
        ++m_stats.m_nSent;
    }
    // Uses the time read before the burst, so sending stops only after a tick that worked with the
    // full amount due.
    if (now >= m_nTrafficEndNs)
        StopTraffic();
}

void CLoadWorker::StopTraffic()
{
    // Makes a second call harmless: TrafficSent is emitted once per StartTraffic.
    if (!m_sendTimer.isActive())
        return;
    m_sendTimer.stop();
    emit TrafficSent();
}

void CLoadWorker::CloseAll()
{
    // Once the sockets are aborted no more packets arrive, so m_latencies no longer grows when
    // Closed is emitted.
    for (auto& user : m_users)
        if (user->m_pSocket)
            user->m_pSocket->abort();
    emit Closed();
}
