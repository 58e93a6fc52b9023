#pragma once

// Global user activity for the automatic away: the pointer position, and on X11 the keyboard
// map of the whole display (digits and letters). Elsewhere key presses are counted in this
// program's own windows only.

#include <QtGui/qtguiglobal.h>

#include "core/IdleSampler.h"

#include <QObject>

#include <vector>

class CDesktopIdleSampler : public QObject, public IIdleSampler
{
    Q_OBJECT
public:
    explicit CDesktopIdleSampler(QObject* parent = nullptr);
    ~CDesktopIdleSampler() override;

    IdleSample Sample() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void* m_pDisplay = nullptr;        // the X display, when there is one
    std::vector<unsigned char> m_keys; // X key codes of the digits and letters
    bool m_bOwnKeyPressed = false;
};
