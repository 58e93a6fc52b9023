#pragma once

// "General": the main window's font, layer and idle timeout (server preferences, while signed
// on), the sign-on boxes and the event sounds (local settings, always).

#include "prefs/widgets/PrefPage.h"

#include "prefs/PrefsValues.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CWindowPage : public CPrefPage
{
    Q_OBJECT
public:
    enum Column
    {
        kColumnSound,
        kColumnPath,
    };
    static constexpr int kEnabledRole = Qt::UserRole;  // a row's enabled flag
    static constexpr int kNameRole = Qt::UserRole + 1; // its event's name, untranslated

    // signedOn: the state when the sheet opened; signed off, the main-window group is greyed
    // and nothing goes to the server.
    CWindowPage(CPrefsController& prefs, bool signedOn, QWidget* parent = nullptr);

    std::optional<Invalid> Validate() const override;
    void Save(PrefPackets& packets) override;
    bool IsChanged() const override { return Current() != m_loaded; }
    bool HasDefaults() const override { return true; }
    void Defaults() override;

    GeneralValues Current() const;
    QGroupBox* MainWindowGroup() const { return m_pMainWindowBox; }
    QLabel* FontLabel() const { return m_pFontName; }
    QLabel* FontSizeLabel() const { return m_pFontSize; }
    QPushButton* ChooseButton() const { return m_pChoose; }
    QCheckBox* OnTopBox() const { return m_pOnTop; }
    QLineEdit* IdleTimeoutEdit() const { return m_pIdle; }
    QCheckBox* SavePasswordBox() const { return m_pSavePassword; }
    QCheckBox* AutoLogonBox() const { return m_pAutoLogon; }
    QTreeWidget* SoundList() const { return m_pSounds; }
    QPushButton* TestButton() const { return m_pTest; }
    QPushButton* DisableButton() const { return m_pDisable; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    // The row of a sound event by its text ("Message", ...).
    QTreeWidgetItem* SoundRowItem(const QString& name) const;
    // Where a click hits a row's enabled icon (for the list's mouse handling and tests).
    QRect IconRect(const QTreeWidgetItem* item) const;

public Q_SLOTS:
    void OnTestSound();
    void OnDisable();
    void OnBrowse();

protected:
    void Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const GeneralValues& v);
    void ShowRowState(QTreeWidgetItem* item, bool enabled);
    void FlipRow(QTreeWidgetItem* item);
    void OnListPress(const QPoint& pos, bool doubleClick);
    void OnLoginBoxClicked(bool savePasswordBox);
    void OnChooseFont();
    bool NeedSelection(); // false, after telling the user, when no row is selected

    const bool m_bSignedOn;
    QGroupBox* m_pMainWindowBox = nullptr;
    QLabel* m_pFontName = nullptr;
    QLabel* m_pFontSize = nullptr;
    QPushButton* m_pChoose = nullptr;
    QCheckBox* m_pOnTop = nullptr;
    QLineEdit* m_pIdle = nullptr;
    QCheckBox* m_pSavePassword = nullptr;
    QCheckBox* m_pAutoLogon = nullptr;
    QTreeWidget* m_pSounds = nullptr;
    QPushButton* m_pTest = nullptr;
    QPushButton* m_pDisable = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QString m_strFont;
    qint32 m_nFontSize = 0;
    GeneralValues m_loaded;
};
