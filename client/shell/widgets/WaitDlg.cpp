/*
 * Puts a spinner, a line of text and a Cancel button in a dialog and ties the spinner's timer to
 * the dialog's visibility: showEvent starts it and hideEvent stops it, so a hidden dialog has no
 * timer running. Each tick advances a step, from which the painting derives the brightness of the
 * strokes.
 */
#include "shell/widgets/WaitDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// A small spinner of twelve strokes, the brightest one going round.
class CWaitAnimation : public QWidget
{
public:
    explicit CWaitAnimation(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(48, 48);
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Twelve steps of 80 ms make one turn in 960 ms.
            m_nStep = (m_nStep + 1) % kStrokes;
            update();
        });
    }
    void Start() { m_timer.start(); }
    void Stop() { m_timer.stop(); }
    bool IsRunning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const QColor base = palette().color(QPalette::Highlight);
        for (int i = 0; i < kStrokes; ++i) {
            QColor c = base;
            // The stroke at m_nStep is the faintest and the one just before it the brightest. At
            // step 3, stroke 3 gets 0.15 and stroke 2 gets 0.15 + 0.85 * 11 / 12, about 0.93.
            // Adding kStrokes keeps the remainder from going negative.
            c.setAlphaF(0.15 + 0.85 * double((i - m_nStep + kStrokes) % kStrokes) / kStrokes);
            p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -12), QPointF(0, -20));
            // The rotation adds up, so the same upright line lands 30 degrees further on each
            // pass.
            p.rotate(360.0 / kStrokes);
        }
    }

private:
    static constexpr int kStrokes = 12;
    QTimer m_timer;
    int m_nStep = 0;
};

CWaitDlg::CWaitDlg(QWidget* parent) : CBaseDlg(parent)
{
    setWindowTitle(tr("Quorvantis"));
    auto* layout = new QVBoxLayout(this);
    m_pAnimation = new CWaitAnimation(this);
    layout->addWidget(m_pAnimation, 0, Qt::AlignHCenter);
    auto* text = new QLabel(tr("Communicating with Quorvantis server. . ."), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool CWaitDlg::IsAnimating() const
{
    return m_pAnimation->IsRunning();
}

void CWaitDlg::showEvent(QShowEvent* event)
{
    CBaseDlg::showEvent(event);
    m_pAnimation->Start();
}

void CWaitDlg::hideEvent(QHideEvent* event)
{
    m_pAnimation->Stop();
    CBaseDlg::hideEvent(event);
}
