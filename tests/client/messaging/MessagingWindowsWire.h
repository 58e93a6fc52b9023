#pragma once

// The real messaging windows over a signed-on session and the fake server, with the server's
// scripted answers and a browser that records what it was asked to open.

#include "MessagingWire.h"

#include "messaging/MessagingWindows.h"
#include "shell/BrowserLauncher.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class RecordingBrowser : public IBrowserLauncher
{
public:
    bool OpenUrl(const QUrl& url) override
    {
        m_listOpened << url.toString();
        return true;
    }
    QStringList m_listOpened;
};

struct WindowsWire : SignedOnSession
{
    RecordingBrowser browser;
    CMessagingWindows windows{{h.Session(), h.m_ui, h.m_sounds, *h.m_pSettings, browser}};

    ~WindowsWire()
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }

    // Scripted answers of the fake server to the requests the windows make.
    void Answer(const QString& request, std::function<std::unique_ptr<Packet>()> reply)
    {
        QObject::connect(&server, &FakeServer::packetReceived, &server, [=, this](int index) {
            if (server.PacketAt(index)->m_strCommand.toUpper() != request)
                return;
            std::shared_ptr<Packet> p = reply();
            QMetaObject::invokeMethod(
                &server, [this, p] { server.Send(*p); }, Qt::QueuedConnection);
        });
    }
};
