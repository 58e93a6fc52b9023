#pragma once

// The one window of the session's file transfers: a row per file, sending and receiving, with
// its progress, and a menu to cancel a file. It shows what the transfer controller holds and
// forwards the user's actions to it. Closing it (close box or Escape) cancels every transfer;
// the window then deletes itself and the next transfer opens a new, empty one.

#include "ui/BaseDlg.h"

class CFileTransferController;
class CIconMenu;
class QAction;
class QTreeWidget;

class CFileTransferDlg : public CBaseDlg
{
    Q_OBJECT

public:
    enum Column
    {
        kNickname,
        kFileName,
        kSize,
        kTime,
        kRate,
        kStatus,
        kColumnCount
    };

    explicit CFileTransferDlg(CFileTransferController& transfers, QWidget* parent = nullptr);
    ~CFileTransferDlg() override;

    QTreeWidget* List() const { return m_pList; } // 1078
    CIconMenu* Menu() const { return m_pMenu; }
    QAction* CancelAction() const { return m_pCancel; } // 1099
    // The row chosen by the last menu request, -1 when none.
    int MenuRow() const { return m_nMenuRow; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnRowAdded(int row);
    void OnRowsChanged(const QList<int>& rows);
    void OnRowsCleared();
    void WriteProgress(int row);
    void OnMenuRequested(const QPoint& pos);
    void OnCancelChosen();
    void PlaceList();

    CFileTransferController& m_transfers;
    QTreeWidget* m_pList = nullptr;
    CIconMenu* m_pMenu = nullptr;
    QAction* m_pCancel = nullptr;
    int m_nMenuRow = -1;
    bool m_bClosed = false;
};
