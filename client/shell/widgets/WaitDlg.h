#pragma once

// "Communicating with Quorvantis server. . .": shown modally while the client waits for the
// server's answer to a request. Ends as accepted when the main window's CloseWaitDialog asks
// it to, as rejected when the user presses Cancel.

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

#include <QTimer>

class CWaitAnimation;

class CWaitDlg : public CBaseDlg
{
    Q_OBJECT
public:
    explicit CWaitDlg(QWidget* parent = nullptr);

    bool IsAnimating() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CWaitAnimation* m_pAnimation = nullptr;
};
