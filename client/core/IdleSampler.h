#pragma once

// Global user activity, sampled by the session four times a second for the automatic away.

#include <QPoint>

struct IdleSample
{
    QPoint pointer;           // global pointer position now
    bool keyActivity = false; // a digit or letter key is down, or was pressed since the last sample
};

class IIdleSampler
{
public:
    virtual ~IIdleSampler() = default;
    virtual IdleSample Sample() = 0;
};
