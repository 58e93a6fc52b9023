#pragma once

// A list of contacts with a check box each. A click (or Space) on an entry toggles it and
// reports the entry with its state after the click; setting a check from code reports
// nothing. Each line keeps the contact it stands for (its key: "nickname (email)"). A right
// click opens "View Info for nickname (email)" over a line and a disabled "empty" elsewhere.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/ComposerRules.h"

#include <QListWidget>

#include <memory>

class QMenu;

class CContactCheckList : public QListWidget
{
    Q_OBJECT

public:
    explicit CContactCheckList(QWidget* parent = nullptr);

    void SetContacts(const RecipientList& contacts);
    void SetChecked(int index, bool bChecked);
    bool IsChecked(int index) const;

    // By contact: every line of that address; the checked contacts in list order; the
    // address at a line (empty for none).
    void SetChecked(const QString& email, bool bChecked);
    void GetChecked(QStringList& emails, QStringList& nicknames) const;
    QString EmailAt(int line) const;
    static QString KeyOf(const QString& nickname, const QString& email);

    // The menu a right click at pos opens; run by the list itself.
    std::unique_ptr<QMenu> MakeMenu(const QPoint& pos);

Q_SIGNALS:
    void entryClicked(int index, bool bChecked);
    // "View Info for ..." chosen for an entry.
    void viewInfoRequested(const QString& email, const QString& nickname);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Toggle(QListWidgetItem* item);
};
