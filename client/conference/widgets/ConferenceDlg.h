#pragma once

// The window of one open conference: the transcript, the people list, the format bar, the
// input box and the send button, with its menus. It owns its conference (CConference), which
// holds every rule; closing the window leaves the conference.

#include <QtWidgets/qtwidgetsglobal.h>

#include "conference/Conference.h"
#include "ui/BaseDlg.h"

#include <QTimer>

#include <memory>

class CChatInputEdit;
class CChatView;
class CConferencePeopleList;
class CIconButton;
class CImageButton;
class CSettingsStore;
class IConferenceDesk;
class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QTextCharFormat;
class QWidget;

class CConferenceDlg : public CBaseDlg, private IConferenceView
{
    Q_OBJECT

public:
    // Laid out by hand, as the window's design gives it.
    static constexpr int kFormatButtonSize = 24;
    static constexpr int kInputHeight = 48;
    static constexpr int kSendSize = 32;
    static constexpr int kFontBoxWidth = 150;
    static constexpr int kSizeBoxWidth = 44;
    static constexpr int kMinPeopleWidth = 100;
    static constexpr int kMaxPeopleWidth = 300;
    static constexpr int kFlashMs = 1000;

    CConferenceDlg(std::unique_ptr<CConference> conference, IConferenceDesk& desk,
                   const CSettingsStore& settings, QWidget* parent = nullptr);
    ~CConferenceDlg() override;

    CConference& Conference() { return *m_pConference; }

    // "&Save...": false when cancelled or the file could not be written.
    bool SaveTranscript();
    // The people list's width follows a drag of the band to this x (window coordinates);
    // the end of the drag stores it as "ChatNamesWidth".
    void DragSplitterTo(int x);
    void EndSplitterDrag();
    QWidget* SplitterBand() const { return m_pSplitter; }
    int PeopleWidth() const { return m_nPeopleWidth; }

    // The controls, for the tests and the pictures.
    CChatView* Transcript() const { return m_pTranscript; }
    CConferencePeopleList* PeopleList() const { return m_pPeople; }
    CChatInputEdit* Input() const { return m_pInput; }
    CImageButton* SendButton() const { return m_pSend; }
    CIconButton* FormatButton(int index) const { return m_formatButtons[index]; } // B, I, U
    CIconButton* JoinButton() const { return m_pJoin; }
    QComboBox* FontBox() const { return m_pFontBox; }
    QComboBox* SizeBox() const { return m_pSizeBox; }
    QAction* ToggleAction(ConferenceToggle toggle) const
    {
        return m_toggleActions[std::size_t(toggle)];
    }
    QMenu* ConferenceMenu() const { return m_pConferenceMenu; }
    QMenu* PreferencesMenu() const { return m_pPreferencesMenu; }
    QMenu* MemberMenu() const { return m_pMemberMenu; }
    QMenu* InvitedMenu() const { return m_pInvitedMenu; }
    QAction* MemberAction(int index) const; // Info, Add, Send, Private, Punt, Ban
    QAction* CancelInviteAction() const { return m_pCancelInvite; }
    const QString& SelectedEmail() const { return m_strSelectedEmail; }
    bool IsFlashing() const { return m_timerFlash.isActive(); }

    // A right click on a row of the people list (the list calls it; tests too). Returns the
    // menu that was prepared, without showing it when bShow is false.
    QMenu* PrepareMenu(const QString& email, const QString& nickname, bool bInvited);
    void Send();
    void OpenInvite(); // "&Invite..."

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    // IConferenceView
    void ShowMessageLine(const QString& nickname, const QTime& arrival, ChatColour colour,
                         const QString& markup) override;
    void ShowSystemLine(const QString& text, ChatColour colour) override;
    void ApplyToggle(ConferenceToggle toggle, bool bOn) override;
    void FlashUnlessActive() override;
    void BringToForeground() override;
    void EndConference() override;

    void BuildMenus();
    void BuildFormatBar();
    void LayOut();
    void FlipFormat(int index);
    void ShowFormatButton(int index);
    void ApplyToInput(const QTextCharFormat& format);
    void ResetInputFormat();
    void OnCaretFormat(bool bBold, bool bItalic, bool bUnderline, const QString& face);
    void OnFlashTick();
    void StopFlashing();

    std::unique_ptr<CConference> m_pConference;
    IConferenceDesk& m_desk;
    const CSettingsStore& m_settings;

    QMenuBar* m_pMenuBar = nullptr;
    QMenu* m_pConferenceMenu = nullptr;
    QMenu* m_pPreferencesMenu = nullptr;
    std::array<QAction*, kConferenceToggleCount> m_toggleActions{};
    QMenu* m_pMemberMenu = nullptr;
    QMenu* m_pInvitedMenu = nullptr;
    QList<QAction*> m_listMemberActions;
    QAction* m_pInvitedInfo = nullptr;
    QAction* m_pCancelInvite = nullptr;

    CChatView* m_pTranscript = nullptr;
    CConferencePeopleList* m_pPeople = nullptr;
    QWidget* m_pSplitter = nullptr;
    std::array<CIconButton*, 3> m_formatButtons{};
    std::array<bool, 3> m_formatStates{}; // bold, italic, underline
    QComboBox* m_pFontBox = nullptr;
    QComboBox* m_pSizeBox = nullptr;
    CIconButton* m_pJoin = nullptr;
    CChatInputEdit* m_pInput = nullptr;
    CImageButton* m_pSend = nullptr;

    int m_nPeopleWidth = 125;
    QString m_strSelectedEmail;
    QString m_strSelectedNickname;
    QTimer m_timerFlash;
    bool m_bFlashPhase = false;
};
