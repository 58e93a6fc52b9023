#pragma once

// The window of one received message: who sent it and when, the sender's personal message,
// the text with its links, the quoted text, and the buttons to answer, forward, block or
// close it. Closing it (or answering) tells the sender the message was read.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/MessagingController.h"
#include "ui/BaseDlg.h"

#include <QPointer>

class CIconButton;
class CMessageTextView;
class CMessagingWindows;
class QLabel;
class QPlainTextEdit;

class CMessageDlg : public CBaseDlg
{
    Q_OBJECT

public:
    CMessageDlg(CMessagingWindows& windows, const MessageWindowData& data,
                QWidget* parent = nullptr);
    ~CMessageDlg() override;

    // Shows the window where its placement says (or centred on another window): arrived
    // messages come up on top without taking the keyboard, requested ones activated.
    void ShowPlaced(QWidget* centreOn = nullptr);

    const MessageWindowData& Data() const { return m_data; }
    CMessageTextView* TextView() const { return m_pView; }
    QPlainTextEdit* QuotedBox() const { return m_pQuoted; }
    QLabel* TimeLabel() const { return m_pTime; }
    CIconButton* Button(const QString& caption) const;
    int LineHeight() const { return m_nLineHeight; }

public Q_SLOTS:
    void OnClose();
    void OnReply();
    void OnForward();
    void OnConference();
    void OnBlock();
    void OnAdd();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitSize();
    void LayOut();
    // The buttons' width: their own, or what the longest caption needs.
    int ButtonWidth() const;
    void SendReadOnce();
    CIconButton* MakeButton(const QString& caption, int normal, int over);

    CMessagingWindows& m_windows;
    MessageWindowData m_data;
    QLabel* m_pTopLine = nullptr;
    CMessageTextView* m_pView = nullptr;
    QPlainTextEdit* m_pQuoted = nullptr;
    QLabel* m_pTime = nullptr;
    QList<CIconButton*> m_listButtons; // Conf, Add, Block, Forw, Reply, Close
    int m_nLineHeight = 0;
    bool m_bReadSent = false;
};
