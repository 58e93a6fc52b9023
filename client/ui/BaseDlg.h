#pragma once

// The common base of the client's dialogs: the program's icon, a one-time initialisation hook,
// where the window opens, and a drain of the socket thread's mailbox whenever the dialog moves
// or is resized, so that incoming commands keep being handled whatever the user does with the
// window.
//
// Placement: a window opens at its stored frame position (StoredFramePosition), at the place
// its opener gave (PlaceFrameAt), or else centred over the window it belongs to (its parent's
// window, else the program window the user used last); in every case whole on one screen. The
// frame is only known once the window manager has framed the window, so the place is checked
// again then.

#include <QtWidgets/qtwidgetsglobal.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class CBaseDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CBaseDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Set once by the application: drains the session's mailbox. Run from the event loop
    // after a move or resize (never inside the code that moved the window), and not again
    // while it runs.
    static void SetMailboxDrain(std::function<void()> drain);

    // The program window the user opened or activated last, if it is still on screen: the
    // window that waits when a request starts, the one a window without a parent opens over.
    static QWidget* RecentWindow();
    static void NoteRecentWindow(QWidget* window);

    // Whether OnInitDialog has run.
    bool IsInitialised() const { return m_bInitialised; }

    // Opens (or puts) the window with its frame's top-left corner at frameTopLeft, kept on
    // screen.
    void PlaceFrameAt(const QPoint& frameTopLeft);

protected:
    // Runs once, just before the dialog is first shown: derived dialogs fill their controls here.
    virtual void OnInitDialog() {}
    // A frame position the window opens at on every showing (a saved one); none by default.
    virtual std::optional<QPoint> StoredFramePosition() const { return std::nullopt; }

    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Placement
    {
        std::optional<QPoint> frameTopLeft; // else centred over the owner
        QPointer<QWidget> owner;
    };

    static void DrainMailbox();
    void PlaceForShow();
    void Settle();

    bool m_bInitialised = false;
    std::optional<Placement> m_placement; // until the frame is known
    QTimer m_timerSettle;
    int m_nSettleChecks = 0;
};
