#pragma once

// The common base of the client's dialogs: the program's icon, a one-time initialisation hook,
// and a drain of the socket thread's mailbox whenever the dialog moves or is resized, so that
// incoming commands keep being handled whatever the user does with the window.

#include <QtWidgets/qtwidgetsglobal.h>

#include <QDialog>

#include <functional>

class CBaseDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CBaseDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Set once by the application: drains the session's mailbox. Not called again while it
    // runs (a handler it calls may move a dialog).
    static void SetMailboxDrain(std::function<void()> drain);

    // Whether OnInitDialog has run.
    bool IsInitialised() const { return m_bInitialised; }

protected:
    // Runs once, just before the dialog is first shown: derived dialogs fill their controls here.
    virtual void OnInitDialog() {}

    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static void DrainMailbox();

    bool m_bInitialised = false;
};
