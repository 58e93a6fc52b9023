// qvserverd: the Quorvantis message server.

#include "MessageServer.h"
#include "PasswordHasher.h"
#include "ResourceLimits.h"
#include "ServerOptions.h"
#include "WebServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Read end at 0, write end at 1. It is global because a signal handler is given nothing but the
// signal number.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    // write() may be called inside a signal handler and Qt functions may not, so the handler sends
    // one byte and leaves the quitting to the event loop.
    const char byte = 1;
    [[maybe_unused]] const auto n = write(g_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the last turn is committed before exit.
void InstallQuitSignals(QCoreApplication& app)
{
    if (pipe(g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // The handlers go in after the pipe exists and the notifier watches it, so OnSignal has a
    // valid descriptor to write to.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Writing to a peer that has gone then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

QString HostText(const QHostAddress& address)
{
    // A wildcard address says where to listen and is no address to connect to, so localhost is
    // shown instead.
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4 ||
        address == QHostAddress::AnyIPv6)
        return QStringLiteral("localhost");
    // Brackets keep the colons of an IPv6 address apart from the port appended by main: ::1
    // becomes [::1].
    return address.protocol() == QAbstractSocket::IPv6Protocol
               ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
               : address.toString();
}
} // namespace

int main(int argc, char** argv)
{
    // Qt's own event dispatcher registers and drops socket notifiers in constant time; the
    // GLib one walks a list, which costs with thousands of connections.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvserverd"));

    CServerOptions options;
    QString message;
    int exitCode = 0;
    // False means stop here, even without a mistake: exit code 0 sends the text to stdout, another
    // code sends it to stderr.
    if (!options.Parse(app.arguments(), &message, &exitCode)) {
        std::fputs(message.toLocal8Bit().constData(), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }
    if (!CPasswordHasher::Initialise()) {
        std::fputs("qvserverd: libsodium cannot be initialised\n", stderr);
        return 1;
    }
    RaiseOpenFileLimit(200000);
    InstallQuitSignals(app);

    CMessageServer server(options);
    QString error;
    // Start can fail in two ways, by returning false with a text or by throwing; both end with
    // exit code 1.
    try {
        if (!server.Start(&error)) {
            std::fprintf(stderr, "qvserverd: cannot start on port %u: %s\n", options.m_nPort,
                         error.toLocal8Bit().constData());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvserverd: %s\n", e.what());
        return 1;
    }
    const QString host = HostText(options.m_listenAddress);
    std::printf("listening on %s:%u\n", host.toLocal8Bit().constData(), server.Port());

    std::unique_ptr<CWebServer> web;
    // Zero leaves the web server off. A negative value is passed on as port 0, which by socket
    // convention lets the system choose.
    if (options.m_nWebPort != 0) {
        const QString guide = options.m_strGuideAddress.isEmpty()
                                  ? host + QLatin1Char(':') + QString::number(server.Port())
                                  : options.m_strGuideAddress;
        web = std::make_unique<CWebServer>(guide);
        const quint16 webPort = options.m_nWebPort < 0 ? 0 : quint16(options.m_nWebPort);
        if (!web->Listen(options.m_listenAddress, webPort, &error)) {
            std::fprintf(stderr, "qvserverd: cannot listen on web port %d: %s\n",
                         options.m_nWebPort, error.toLocal8Bit().constData());
            return 1;
        }
        std::printf("web listening on %s:%u\n", host.toLocal8Bit().constData(), web->Port());
    }
    // Output to a pipe is block buffered, so without the flush a parent process waiting for these
    // lines would not see them while the loop runs.
    std::fflush(stdout);
    return app.exec();
}
