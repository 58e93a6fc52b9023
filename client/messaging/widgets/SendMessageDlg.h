#pragma once

// The window in which the user writes one message to one or more users. It draws the
// composer (CComposer) and forwards the user's actions to it: the check list of contacts,
// the recipients from outside the list, "Send If Offline", OK (or Ctrl+Enter) and Cancel.
// Its position and size are remembered after every send.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/Composer.h"
#include "ui/BaseDlg.h"

#include <memory>

class CContactCheckList;
class CIconButton;
class CImageButton;
class CMessagingWindows;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CSendMessageDlg : public CBaseDlg, private IComposerUi
{
    Q_OBJECT

public:
    // text: a forwarded message; quotedText: "In response to:\r\n..." of a reply.
    CSendMessageDlg(CMessagingWindows& windows, const QString& text = {},
                    const QString& quotedText = {}, QWidget* parent = nullptr);
    ~CSendMessageDlg() override;

    // Adds a recipient; it hears at once that a message is being written.
    void AddRecipient(const QString& email, const QString& nickname);

    const CComposer& Composer() const { return *m_pComposer; }
    QPlainTextEdit* MessageEdit() const { return m_pMessage; }
    QPlainTextEdit* QuotedBox() const { return m_pQuoted; }
    QLineEdit* RecipientLine() const { return m_pRecipients; }
    QCheckBox* SendIfOfflineBox() const { return m_pSendIfOffline; }
    CContactCheckList* CheckList() const { return m_pCheckList; }
    CImageButton* OkButton() const { return m_pOk; }
    CIconButton* CancelButton() const { return m_pCancel; }

public Q_SLOTS:
    void accept() override; // OK
    void reject() override; // Cancel, and Escape once the user agreed to drop the text

protected:
    void showEvent(QShowEvent* event) override;
    std::optional<QPoint> StoredFramePosition() const override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The composer's boxes.
    void Warn(const QString& caption, const QString& text) override;
    bool AskSendOffline(const QString& nickname, const QString& email) override;

    void LayOut();
    void SyncChecks();
    void OnTextChanged();
    void SaveGeometry();

    CMessagingWindows& m_windows;
    std::unique_ptr<CComposer> m_pComposer;
    QPlainTextEdit* m_pMessage = nullptr;
    QPlainTextEdit* m_pQuoted = nullptr;
    CContactCheckList* m_pCheckList = nullptr;
    QLabel* m_pToLabel = nullptr;
    QLineEdit* m_pRecipients = nullptr;
    QCheckBox* m_pSendIfOffline = nullptr;
    CImageButton* m_pOk = nullptr;
    CIconButton* m_pCancel = nullptr;
    QString m_strLastText;    // the text before a change that went past the limit
    bool m_bFinished = false; // sent or cancelled
    bool m_bWarning = false;
};
