// The conference transcript at 10 000 lines, drawn offscreen: reading the chat markup of one
// line; filling a transcript with 1 000 and 10 000 message lines (timestamps on, a few formats per
// line, the markup read and inserted, the layout done and the end in view, as a window that
// has been open all evening); one more line at the end of such a transcript with its
// scrolling and the repaint of the view; and a full repaint of the visible part.

#include "conference/ChatMarkup.h"
#include "conference/widgets/ChatView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;
constexpr QSize kViewSize(470, 280); // the transcript of a 600 x 400 conference window

const ChatColour kColours[] = {ChatColour::FromRgb(255, 0, 0), ChatColour::FromRgb(0, 128, 255),
                               ChatColour::FromRgb(0, 128, 128), ChatColour::FromRgb(0, 64, 128)};

// What people write: mostly plain lines, some bold or italic words, now and then a size step
// or another face.
QString Markup(int i)
{
    switch (i % 4) {
    case 0:
        return QStringLiteral("line %1: did anyone see the match last night?").arg(i);
    case 1:
        return QStringLiteral("<B>yes</B>, what a finish <I>%1</I> to go").arg(i % 90);
    case 2:
        return QStringLiteral("<SIZE=+2>w<SIZE=+2>o<SIZE=+2>w</SIZE> the keeper, line %1").arg(i);
    default:
        return QStringLiteral("<FONT=Courier New></SIZE>code %1<FONT=Arial></SIZE> o<U>k</U>")
            .arg(i);
    }
}

void Append(CChatView& view, int i)
{
    view.AppendMessage(QStringLiteral("member%1").arg(i % 4), QTime(21, 0).addSecs(i),
                       kColours[i % 4], Markup(i));
}

void Paint(CChatView& view, QImage& image)
{
    view.render(&image);
}

std::unique_ptr<CChatView> FullView()
{
    auto view = std::make_unique<CChatView>();
    view->resize(kViewSize);
    view->SetTimestamp(true);
    for (int i = 0; i < kLines; ++i)
        Append(*view, i);
    view->document()->documentLayout()->documentSize();
    return view;
}

void BM_ReadOneLine(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        ChatRuns runs = ChatMarkup::MessageLine(QStringLiteral("member"), QTime(21, 0),
                                                kColours[0], Markup(i++), true);
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(BM_ReadOneLine)->Unit(benchmark::kMicrosecond);

void BM_FillLines(benchmark::State& state)
{
    const int lines = int(state.range(0));
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        CChatView view;
        view.resize(kViewSize);
        view.SetTimestamp(true);
        for (int i = 0; i < lines; ++i)
            Append(view, i);
        // Laid out whole, scrolled to the end and drawn once.
        view.document()->documentLayout()->documentSize();
        Paint(view, image);
        if (view.verticalScrollBar()->value() != view.verticalScrollBar()->maximum())
            state.SkipWithError("the transcript did not follow its end");
    }
    state.counters["us_per_line"] = benchmark::Counter(
        double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillLines)->Arg(1000)->Arg(kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OneMoreLineAt10000(benchmark::State& state)
{
    const std::unique_ptr<CChatView> view = FullView();
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    int i = kLines;
    for (auto _ : state) {
        Append(*view, i++);
        view->document()->documentLayout()->documentSize();
        Paint(*view, image);
    }
}
BENCHMARK(BM_OneMoreLineAt10000)->Unit(benchmark::kMicrosecond);

void BM_RepaintAt10000(benchmark::State& state)
{
    const std::unique_ptr<CChatView> view = FullView();
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Paint(*view, image);
}
BENCHMARK(BM_RepaintAt10000)->Unit(benchmark::kMicrosecond);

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
