/*
 * Samples the pointer position and whether a key is in use, by one of two ways fixed in the
 * constructor. With an X display Sample asks for the keys held down at that moment; without one an
 * event filter on the application notes key presses until the next Sample.
 */
#include "app/widgets/DesktopIdleSampler.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

#ifdef QV_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
// Xlib names that clash with Qt's.
#undef KeyPress
#undef KeyRelease
#undef None
#endif

CDesktopIdleSampler::CDesktopIdleSampler(QObject* parent) : QObject(parent)
{
#ifdef QV_HAVE_X11
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        Display* display = x11->display();
        if (!display || QGuiApplication::platformName() != QLatin1String("xcb"))
            display = nullptr;
        m_pDisplay = display;
        // The key symbols of the digits and of the letters run without gaps. A symbol without a
        // key on this keyboard gives code 0, which Sample skips.
        for (KeySym sym = XK_0; display && sym <= XK_9; ++sym)
            m_keys.push_back(XKeysymToKeycode(display, sym));
        for (KeySym sym = XK_a; display && sym <= XK_z; ++sym)
            m_keys.push_back(XKeysymToKeycode(display, sym));
    }
#endif
    if (!m_pDisplay && qGuiApp)
        qGuiApp->installEventFilter(this);
}

CDesktopIdleSampler::~CDesktopIdleSampler() = default;

IdleSample CDesktopIdleSampler::Sample()
{
    IdleSample sample;
    sample.pointer = QCursor::pos();
#ifdef QV_HAVE_X11
    if (m_pDisplay) {
        // One bit for each of 256 key codes: code 38 is bit 6 of byte 4.
        char map[32] = {};
        XQueryKeymap(static_cast<Display*>(m_pDisplay), map);
        for (unsigned char code : m_keys) {
            if (code != 0 && (map[code / 8] & (1 << (code % 8)))) {
                sample.keyActivity = true;
                break;
            }
        }
        return sample;
    }
#endif
    sample.keyActivity = m_bOwnKeyPressed;
    // Cleared on reading, so a press counts for one sample.
    m_bOwnKeyPressed = false;
    return sample;
}

bool CDesktopIdleSampler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        m_bOwnKeyPressed = true;
    return QObject::eventFilter(watched, event);
}
