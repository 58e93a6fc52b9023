#pragma once

// The conference center, "Pick A Conference. . .": the public conferences, the users of the
// one clicked, and Join, Create and Close. It owns its CConferenceCenter; the lists stay as
// they were when the user cancels a wait.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/ConferenceCenter.h"
#include "ui/BaseDlg.h"

#include <memory>

class CSettingsStore;
class QMenuBar;
class QPushButton;
class QTreeWidget;

class CConferenceCenterDlg : public CBaseDlg
{
    Q_OBJECT

public:
    static constexpr int kPublicColumnWidth = 125;

    CConferenceCenterDlg(std::unique_ptr<CConferenceCenter> center, const CSettingsStore& settings,
                         QWidget* parent = nullptr);
    ~CConferenceCenterDlg() override;

    CConferenceCenter& Center() { return *m_pCenter; }
    QTreeWidget* PublicList() const { return m_pPublic; }
    QTreeWidget* UsersList() const { return m_pUsers; }
    QPushButton* JoinButton() const { return m_pJoin; }
    QPushButton* CreateButton() const { return m_pCreate; }
    QPushButton* CloseButton() const { return m_pClose; }
    QString SelectedName() const;

    void Join();
    void Create();

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override { close(); }

private:
    void FillPublic();
    void FillUsers();
    void OnSelectionChanged();
    void LayOut();

    std::unique_ptr<CConferenceCenter> m_pCenter;
    const CSettingsStore& m_settings;
    QMenuBar* m_pMenuBar = nullptr;
    QTreeWidget* m_pPublic = nullptr;
    QTreeWidget* m_pUsers = nullptr;
    QPushButton* m_pJoin = nullptr;
    QPushButton* m_pCreate = nullptr;
    QPushButton* m_pClose = nullptr;
    bool m_bFilling = false;
};
