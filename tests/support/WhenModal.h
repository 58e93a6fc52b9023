#pragma once

// For widget tests: acts on a modal window that code under test opens and waits in.

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

// Runs action on the next modal window of type T once it is up (and outside the timer's own
// slot, so the action may open further modal windows).
template <class T> void WhenModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        T* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<T> target(w);
        QTimer::singleShot(0, qApp, [target, action] {
            if (target)
                action(target);
        });
    });
    timer->start();
}
