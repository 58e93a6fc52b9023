#pragma once

// "Incoming Messages": how message windows open and look ("Popup Messages" is sent at once, and
// all six values again in the sheet's batch).

#include "prefs/widgets/PrefPage.h"

#include "prefs/PrefsValues.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CIncomingPage : public CPrefPage
{
    Q_OBJECT
public:
    explicit CIncomingPage(CPrefsController& prefs, QWidget* parent = nullptr);

    std::optional<Invalid> Validate() const override;
    void Save(PrefPackets& packets) override;
    bool IsChanged() const override { return Current() != m_loaded; }
    bool HasDefaults() const override { return true; }
    void Defaults() override;

    IncomingValues Current() const;
    QCheckBox* PopupBox() const { return m_pPopup; }
    QCheckBox* CloseOnReplyBox() const { return m_pCloseOnReply; }
    QLabel* FontLabel() const { return m_pFontName; }
    QLabel* FontSizeLabel() const { return m_pFontSize; }
    QPushButton* ChooseButton() const { return m_pChoose; }
    QLineEdit* WidthEdit() const { return m_pWidth; }
    // In the order shown: "Top Left", "Top Right", "Center", "Bottom Left", "Bottom Right".
    QList<QRadioButton*> PlacementButtons() const { return m_listPlacement; }

protected:
    void Load() override;

private:
    void Show(const IncomingValues& v);
    void OnChooseFont();

    QCheckBox* m_pPopup = nullptr;
    QCheckBox* m_pCloseOnReply = nullptr;
    QLabel* m_pFontName = nullptr;
    QLabel* m_pFontSize = nullptr;
    QPushButton* m_pChoose = nullptr;
    QLineEdit* m_pWidth = nullptr;
    QButtonGroup* m_pPlacementGroup = nullptr;
    QList<QRadioButton*> m_listPlacement;
    QString m_strFont;
    qint32 m_nFontSize = 0;
    IncomingValues m_loaded;
};
