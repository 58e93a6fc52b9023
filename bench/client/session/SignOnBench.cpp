// Sign-on against qvserverd on loopback: the time from ACCEPT to a fully loaded contact list
// (LOGGEDON handled) for a user with many contacts in many groups.
//
// Run from the build folder: QV_BUILD_BIN=bin bin/bench_session_signon

#include "ServerProcess.h"
#include "ServerTestClient.h"
#include "SessionFixture.h"

#include "Packet.h"
#include "session/SessionTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("bench pass");

// Notes the moments the status line says the two ends of the measured stretch.
class TimingUi : public RecordingUi
{
public:
    void SetStatus(const QString& text, bool scroll, int revertMs) override
    {
        RecordingUi::SetStatus(text, scroll, revertMs);
        // The accept time is stored only while it is still negative, so a repeat of that text
        // cannot move the start. The loaded time is overwritten by each later match, and its
        // change from -1 is what ends the wait in the benchmark loop.
        if (text == SessionTexts::ReceivingPreferences() && m_nAcceptNs < 0)
            m_nAcceptNs = m_clock.nsecsElapsed();
        else if (text == SessionTexts::CheckingOfflineMessages())
            m_nLoadedNs = m_clock.nsecsElapsed();
    }
    QElapsedTimer m_clock;
    qint64 m_nAcceptNs = -1;
    qint64 m_nLoadedNs = -1;
};

struct Fixture
{
    ServerProcess server;
    QString email;
    bool ready = false;
};

// Stores the contact list through a client of its own, one ADDNAMES packet per group, and waits
// for NEXTPREF before it sends the next. The division drops a remainder and groups must not be
// zero: 1000 contacts in 20 groups give 50 each, so group 3 holds contacts 150 to 199.
bool PrepareUser(Fixture& f, int contacts, int groups)
{
    f.email = QStringLiteral("bench%1x%2@example.org").arg(contacts).arg(groups);
    ServerTestClient client(f.email);
    if (!client.connectTo(f.server.port()) ||
        client.registerUser(QStringLiteral("bench"), kPassword) != QLatin1String("OK") ||
        !client.signOn(kPassword))
        return false;
    const int perGroup = contacts / groups;
    for (int g = 0; g < groups; ++g) {
        Packet names;
        names.AddHeader(QStringLiteral("SERVER"), QStringLiteral("ADDNAMES"), f.email);
        for (int i = 0; i < perGroup; ++i) {
            const int n = g * perGroup + i;
            names.AddStringParam(QStringLiteral("contact%1@example.org").arg(n));
            names.AddStringParam(QStringLiteral("Contact %1").arg(n));
            names.AddStringParam(QStringLiteral("Group %1").arg(g, 2, 10, QLatin1Char('0')));
        }
        client.send(names);
        if (!client.waitFor(QStringLiteral("NEXTPREF")))
            return false;
    }
    return true;
}

// Started once, at the first run: the server with its user, and the application object the
// session's event handling needs.
Fixture& SharedFixture()
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as it does.
    // The application is built before the fixture and is therefore destroyed after it.
    static int argc = 1;
    static char name[] = "bench_session_signon";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Fixture fixture;
    static bool started = false;
    if (!started) {
        // Set before the attempt, so a failed setup is not tried again: ready stays false and
        // later runs are skipped.
        started = true;
        Packet::SetVersion(QStringLiteral("3.00"));
        fixture.ready = fixture.server.start() && PrepareUser(fixture, 1000, 20);
        if (!fixture.ready)
            std::fprintf(stderr, "setup failed: %s\n", qPrintable(fixture.server.errorString()));
    }
    return fixture;
}

void BM_SignOnToLoadedModel(benchmark::State& state)
{
    Fixture& f = SharedFixture();
    if (!f.ready) {
        state.SkipWithError("qvserverd not ready");
        return;
    }
    for (auto _ : state) {
        // Harness and ui are declared before the session, so they outlive it at the end of each
        // iteration.
        auto h = std::make_unique<SessionHarness>();
        TimingUi ui;
        CSessionWnd session(SessionServices{ui, h->m_contacts, *h->m_pSettings, h->m_password,
                                            h->m_sounds, h->m_sampler, h->m_clock},
                            SessionHarness::ManualTimings());
        h->UseServer(f.server.host(), f.server.port(), f.email, kPassword);
        // Both time stamps are read from this clock, so it has to run before SignOn can cause a
        // status text.
        ui.m_clock.start();
        session.SignOn(1, QString());
        QElapsedTimer limit;
        limit.start();
        while (ui.m_nLoadedNs < 0 && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (ui.m_nLoadedNs < 0) {
            state.SkipWithError("sign-on did not complete");
            return;
        }
        // Only the difference counts, which leaves out connecting and everything else before
        // ACCEPT. Stamps of 5,000,000 and 85,000,000 ns give 0.08 s, reported as 80 ms.
        state.SetIterationTime(double(ui.m_nLoadedNs - ui.m_nAcceptNs) / 1e9);
        state.counters["contacts"] = double(h->m_contacts.ContactCount());
        // Logs off outside the reported time, before the next iteration signs the same user on.
        session.LogOff();
    }
}
BENCHMARK(BM_SignOnToLoadedModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
