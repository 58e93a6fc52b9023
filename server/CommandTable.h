#pragma once

// The incoming vocabulary of the server: command word (upper case) -> handler, with the
// number of parameters the handler needs and whether it may run before sign-on. Each area of
// the server (sign-on, contacts, messaging, profile, and later conferences and file transfer)
// adds its own words.

#include <QHash>
#include <QString>

#include <functional>

class CClientConnection;
class Packet;

using CommandHandler = std::function<void(CClientConnection&, const Packet&)>;

struct CCommandDef
{
    CommandHandler m_handler;
    int m_nMinParams = 0;
    bool m_bBeforeSignOn = false;
};

class CCommandTable
{
public:
    void Add(const char* word, int minParams, CommandHandler handler, bool beforeSignOn = false)
    {
        m_map.insert(QString::fromLatin1(word),
                     CCommandDef{std::move(handler), minParams, beforeSignOn});
    }
    const CCommandDef* Find(const QString& upperWord) const
    {
        const auto it = m_map.constFind(upperWord);
        return it == m_map.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<QString, CCommandDef> m_map;
};
