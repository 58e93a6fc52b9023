#pragma once

// Wall-clock time in whole seconds, injected so that idle detection can be tested.

#include <QDateTime>

class ISessionClock
{
public:
    virtual ~ISessionClock() = default;
    virtual qint64 NowSecs() const = 0;
};

class CSystemClock final : public ISessionClock
{
public:
    qint64 NowSecs() const override { return QDateTime::currentSecsSinceEpoch(); }
};
