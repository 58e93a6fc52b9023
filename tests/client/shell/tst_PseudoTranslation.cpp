// Every window under the pseudo-translation, where each text the program translates is
// bracketed and about a third longer: a text without brackets did not go through the
// translator, and a label or button narrower than its text would cut a longer language off.

#include "EveryWindow.h"
#include "app/Translations.h"
#include "ui/IconButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// The people, rooms and messages the windows are opened with: the user's data, shown as it is.
const QStringList kData = {QStringLiteral("Bob"),  QStringLiteral("bob@example.com"),
                           QStringLiteral("Room"), QStringLiteral("hello"),
                           QStringLiteral("at lunch"), QStringLiteral("Friends"), QStringLiteral("Carol"),
                           QStringLiteral("pw"),   QStringLiteral("?"),
                           // the program's name and the font the contact list is drawn in
                           QStringLiteral("Quorvantis"), QStringLiteral("Arial")};

// What a user reads of a label: rich text as its plain words.
QString Shown(const QLabel* label)
{
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// Words are left once the translated parts and the user's data are taken out.
bool Untranslated(QString text)
{
    static const QRegularExpression translated(QStringLiteral("\\[[^\\[\\]]*\\]"));
    text.remove(translated);
    static const QRegularExpression address(QStringLiteral("https?://\\S*"));
    text.remove(address);
    // A message's time is written the same in every language ("18 Dec 2026 - 10:26 PM").
    static const QRegularExpression time(QStringLiteral(
        "\\d+ (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d+ - \\d+:\\d+ [AP]M"));
    text.remove(time);
    for (const QString& data : kData)
        text.remove(data);
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    return text.contains(letter);
}

QString Where(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) +
           (w->objectName().isEmpty() ? QString() : QLatin1Char(' ') + w->objectName());
}

struct Finding
{
    QStringList untranslated;
    QStringList clipped;
};

void CheckText(Finding& f, const QWidget* w, const QString& text)
{
    if (Untranslated(text))
        f.untranslated << Where(w) + QStringLiteral(": \"") + text + QLatin1Char('"');
}

void CheckFits(Finding& f, const QWidget* w, const QString& text, bool wraps)
{
    const QSize hint = w->sizeHint();
    const bool tooNarrow = wraps ? w->heightForWidth(w->width()) > w->height()
                                 : hint.width() > w->width();
    if (tooNarrow)
        f.clipped << Where(w) + QStringLiteral(" \"") + text + QStringLiteral("\" needs ") +
                         QString::number(hint.width()) + QLatin1Char('x') +
                         QString::number(wraps ? w->heightForWidth(w->width()) : hint.height()) +
                         QStringLiteral(", has ") + QString::number(w->width()) +
                         QLatin1Char('x') + QString::number(w->height());
}

Finding Inspect(QWidget* window)
{
    Finding f;
    CheckText(f, window, window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            CheckText(f, w, Shown(label));
            CheckFits(f, w, Shown(label), label->wordWrap());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w);
                   button && !button->text().isEmpty()) {
            CheckText(f, w, button->text());
            if (auto* icon = qobject_cast<CIconButton*>(w)) {
                // Drawn by the program, beside or under its icon.
                if (!icon->CaptionFits())
                    f.clipped << Where(w) + QStringLiteral(" \"") + button->text() +
                                     QStringLiteral("\" cut off at ") +
                                     QString::number(w->width()) + QLatin1Char('x') +
                                     QString::number(w->height());
            } else {
                CheckFits(f, w, button->text(), false);
            }
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            CheckText(f, w, box->title());
        } else if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model()) {
            for (int i = 0; i < header->count(); ++i)
                CheckText(f, w, header->model()->headerData(i, header->orientation()).toString());
        }
        if (!w->toolTip().isEmpty())
            CheckText(f, w, w->toolTip());
        if (!w->accessibleName().isEmpty())
            CheckText(f, w, w->accessibleName());
    }
    return f;
}

} // namespace

class TestPseudoTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Translations::Install(QStringLiteral("pseudo")));
        // Texts from the core's tables come through the catalogue too.
        QCOMPARE(QCoreApplication::translate("SessionTexts", "Not connected.").front(),
                 QLatin1Char('['));
        QVERIFY(!Translations::Install(QStringLiteral("xx_NOWHERE")));
    }

    void everyWindow_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString& name : Desktop::Names())
            QTest::newRow(name.toUtf8().constData()) << name;
    }

    void everyWindow()
    {
        QFETCH(QString, window);
        Desktop desktop;
        QVERIFY(desktop.SignOn());
        QWidget* w = desktop.Open(window);
        QVERIFY2(w, "the window did not open");
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (w->layout())
            w->layout()->activate();
        QCoreApplication::processEvents();
        const Finding f = Inspect(w);
        QVERIFY2(f.untranslated.isEmpty(), qPrintable(f.untranslated.join(QLatin1String("\n"))));
        QVERIFY2(f.clipped.isEmpty(), qPrintable(f.clipped.join(QLatin1String("\n"))));
    }
};

QTEST_MAIN(TestPseudoTranslation)
#include "tst_PseudoTranslation.moc"
