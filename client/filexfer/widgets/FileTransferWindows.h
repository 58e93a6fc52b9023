#pragma once

// The transfer controller's screen: the one transfer window, made when a transfer first needs
// it, the offer's question, the save dialog and the boxes. The tray hears of waiting offers
// through its signals. It is made before the controller (which draws through it) and attached
// to it once it stands.

#include <QtWidgets/qtwidgetsglobal.h>

#include "filexfer/FileTransferController.h"

#include <QObject>
#include <QPointer>

class CFileTransferDlg;
class QWidget;

class CFileTransferWindows : public QObject, public IFileTransferUi
{
    Q_OBJECT

public:
    explicit CFileTransferWindows(QObject* parent = nullptr);
    ~CFileTransferWindows() override;

    // The controller the window shows (not owned; it outlives the windows), and the window the
    // questions and boxes stand over while the transfer window is not up.
    void Attach(CFileTransferController& transfers);
    void SetOwner(QWidget* owner) { m_pOwner = owner; }

    // The transfer window, null while there is none.
    CFileTransferDlg* Window() const;
    // Closes the transfer window, which cancels every transfer (the user signs off).
    void CloseWindow();

    // IFileTransferUi
    void ShowTransferWindow() override;
    bool AskAcceptOffer(const QString& question) override;
    QString ChooseSavePath(const QString& folder, const QString& proposedName,
                           bool askOverwrite) override;
    void ShowWarning(const QString& caption, const QString& text) override;
    void ShowMessage(const QString& text) override;
    void NoteFileOffer(const QString& id) override { emit fileOfferNoted(id); }
    void ClearFileOffer(const QString& id) override { emit fileOfferCleared(id); }

Q_SIGNALS:
    // The tray blinks while an offer waits for its answer.
    void fileOfferNoted(const QString& id);
    void fileOfferCleared(const QString& id);

private:
    QWidget* Owner() const;

    CFileTransferController* m_pTransfers = nullptr;
    QPointer<CFileTransferDlg> m_pWindow;
    QPointer<QWidget> m_pOwner;
};
