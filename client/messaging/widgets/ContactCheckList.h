#pragma once

// A list of contacts with a check box each. A click (or Space) on an entry toggles it and
// reports the entry with its state after the click; setting a check from code reports
// nothing.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/ComposerRules.h"

#include <QListWidget>

class CContactCheckList : public QListWidget
{
    Q_OBJECT

public:
    explicit CContactCheckList(QWidget* parent = nullptr);

    void SetContacts(const RecipientList& contacts);
    void SetChecked(int index, bool bChecked);
    bool IsChecked(int index) const;

Q_SIGNALS:
    void entryClicked(int index, bool bChecked);
    // A right click on an entry.
    void entryMenuRequested(int index, const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Toggle(QListWidgetItem* item);
};
