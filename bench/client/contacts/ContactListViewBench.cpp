// The contact list pane at a heavy user's size (5 000 contacts in 50 groups), drawn offscreen:
// the sign-on (model filled, one layout, the first paint), a full layout and paint, one
// presence change (the row moves: one layout, one paint) and one indicator change (one row
// repainted, no layout).

#include "BenchRoster.h"
#include "ContactFixtures.h"
#include "contacts/widgets/ContactListCtrl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr QSize kPaneSize(220, 700);

struct View
{
    explicit View(const Roster& roster) : m_image(kPaneSize, QImage::Format_ARGB32_Premultiplied)
    {
        m_list.SetState(2);
        Fill(m_list, roster);
        m_pane = std::make_unique<CContactListCtrl>(&m_list, &m_commands);
        m_pane->resize(kPaneSize);
        Paint();
    }
    void Paint(const QRegion& region = {})
    {
        m_pane->CurrentLayout(); // what the paint event does first
        m_pane->render(&m_image, QPoint(), region);
    }

    RecordingSessionLink m_session;
    RecordingCommandUi m_ui;
    RecordingBrowser m_browser;
    CContactList m_list;
    CContactCommands m_commands{m_list, m_session, m_ui, m_browser};
    std::unique_ptr<CContactListCtrl> m_pane;
    QImage m_image;
};

// Sign-on: the list fills with the pane attached, then the first layout and paint.
void BM_PaneSignOn(benchmark::State& state)
{
    const Roster roster = MakeRoster(5000, 50);
    QImage image(kPaneSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        RecordingSessionLink session;
        RecordingCommandUi ui;
        RecordingBrowser browser;
        CContactList list;
        CContactCommands commands(list, session, ui, browser);
        CContactListCtrl pane(&list, &commands);
        pane.resize(kPaneSize);
        list.SetState(2);
        Fill(list, roster);
        pane.CurrentLayout();
        pane.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaneSignOn)->Unit(benchmark::kMillisecond);

// The whole list laid out again and the pane painted, with and without offline rows shown.
void BM_PaneLayoutAndPaint(benchmark::State& state)
{
    View view(MakeRoster(5000, 50));
    if (state.range(0))
        view.m_list.ToggleShowOffline();
    for (auto _ : state) {
        view.m_pane->SetListFont(QStringLiteral("Arial"), 10); // rebuilds fonts, lays out
        view.Paint();
    }
    state.counters["layouts"] = view.m_pane->LayoutCount();
}
BENCHMARK(BM_PaneLayoutAndPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One LOGIN / LOGOFF: the row moves between its groups and Offline Users.
void BM_PanePresenceChange(benchmark::State& state)
{
    View view(MakeRoster(5000, 50));
    const QString email = QStringLiteral("user4999@example.org");
    bool online = false;
    for (auto _ : state) {
        online = !online;
        online ? view.m_list.SetContactOnline(email, false) : view.m_list.SetContactOffline(email);
        view.Paint();
    }
}
BENCHMARK(BM_PanePresenceChange)->Unit(benchmark::kMicrosecond);

// One INCOMING in view: only that row is repainted, the layout stays.
void BM_PaneIndicatorChange(benchmark::State& state)
{
    View view(MakeRoster(5000, 50));
    const ContactEntry* shown =
        view.m_pane->CurrentLayout().m_listGroups.first().m_listRows.first().m_pEntry;
    const QString email = shown->m_strEmail;
    const int layouts = view.m_pane->LayoutCount();
    bool typing = false;
    for (auto _ : state) {
        typing = !typing;
        typing ? view.m_list.TypingStarted(email) : view.m_list.TypingStopped(email);
        QRegion dirty;
        for (const ContactEntry* e : view.m_list.EntriesOf(email))
            dirty += view.m_pane->RowRect(e);
        view.Paint(dirty);
    }
    state.counters["extra_layouts"] = view.m_pane->LayoutCount() - layouts;
}
BENCHMARK(BM_PaneIndicatorChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
