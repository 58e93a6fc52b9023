#include "ui/BaseDlg.h"

#include "ui/IconStore.h"

namespace {

std::function<void()>& Drain()
{
    static std::function<void()> drain;
    return drain;
}

bool g_bDraining = false;

} // namespace

CBaseDlg::CBaseDlg(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // The one program icon carries the large and the small picture (scalable).
    setWindowIcon(CIconStore::ApplicationIcon());
}

void CBaseDlg::SetMailboxDrain(std::function<void()> drain)
{
    Drain() = std::move(drain);
}

void CBaseDlg::DrainMailbox()
{
    if (g_bDraining || !Drain()) {
        return;
    }
    g_bDraining = true;
    Drain()();
    g_bDraining = false;
}

void CBaseDlg::showEvent(QShowEvent* event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CBaseDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    DrainMailbox();
}

void CBaseDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    DrainMailbox();
}
