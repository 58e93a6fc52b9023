#pragma once

// The real messaging windows over a signed-on session and the fake server, with the server's
// scripted answers and a browser that records what it was asked to open.

#include "MessagingWire.h"

#include "messaging/widgets/MessagingWindows.h"
#include "core/BrowserLauncher.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

struct WindowsWire : SignedOnSession
{
    RecordingBrowser browser;
    CMessagingWindows windows{{*h.m_pSettings, browser}};
    CMessagingController controller{
        {h.Session(), h.m_contacts, h.m_ui, windows, h.m_sounds, *h.m_pSettings}};

    WindowsWire() { windows.Attach(controller, h.Session()); }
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
