/*
 * Shows the message window preferences and reads them back as one IncomingValues. Load() keeps the
 * stored values in m_loaded and passes them to Show(), which Defaults() also uses, leaving
 * m_loaded alone so that IsChanged() still compares with what was stored. Current() collects the
 * fields again for both the comparison and Save(). m_loaded also supplies the width or location
 * when the controls yield none, so a stored value that the page cannot represent survives a save.
 */
#include "prefs/widgets/IncomingPage.h"

#include "prefs/PrefsController.h"
#include "prefs/PrefsTexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using PrefsRules::NumberField;

CIncomingPage::CIncomingPage(CPrefsController& prefs, QWidget* parent) : CPrefPage(prefs, parent)
{
    m_pPopup = new QCheckBox(tr("&Messages popup on arrival"), this);
    m_pCloseOnReply = new QCheckBox(tr("&Close message on reply"), this);

    auto* fontBox = new QGroupBox(tr("Message Font"), this);
    m_pFontName = new QLabel(fontBox);
    m_pFontSize = new QLabel(fontBox);
    m_pChoose = new QPushButton(tr("C&hoose..."), fontBox);
    connect(m_pChoose, &QPushButton::clicked, this, &CIncomingPage::OnChooseFont);
    auto* fontLayout = new QGridLayout(fontBox);
    fontLayout->addWidget(m_pFontName, 0, 0);
    fontLayout->addWidget(m_pChoose, 0, 1);
    fontLayout->addWidget(m_pFontSize, 1, 0);
    fontLayout->setColumnStretch(0, 1);

    auto* widthRow = new QHBoxLayout;
    auto* widthLabel = new QLabel(tr("&Width:"), this);
    m_pWidth = MakeNumberEdit(this);
    widthLabel->setBuddy(m_pWidth);
    widthRow->addWidget(widthLabel);
    widthRow->addWidget(m_pWidth);
    widthRow->addStretch(1);

    auto* placement = new QGroupBox(tr("New Message Placement"), this);
    m_pPlacementGroup = new QButtonGroup(this);
    auto* placementLayout = new QGridLayout(placement);
    const QStringList captions{tr("&Top Left"), tr("Top &Right"), tr("C&enter"),
                               tr("&Bottom Left"), tr("B&ottom Right")};
    // Corners at the corners, the centre between them.
    const int rows[] = {0, 0, 1, 2, 2};
    const int columns[] = {0, 2, 1, 0, 2};
    // The index serves as the button's group id, its place in m_listPlacement and its grid cell,
    // so the captions, rows and columns must keep the same order. Index 2, "Center", lands in row
    // 1, column 1; index 4, "Bottom Right", in row 2, column 2.
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), placement);
        m_pPlacementGroup->addButton(button, i);
        placementLayout->addWidget(button, rows[i], columns[i]);
        m_listPlacement.append(button);
        Watch(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPopup);
    layout->addWidget(m_pCloseOnReply);
    layout->addWidget(fontBox);
    layout->addLayout(widthRow);
    layout->addWidget(placement);
    layout->addStretch(1);

    Watch(m_pPopup);
    Watch(m_pCloseOnReply);
    Watch(m_pWidth);
}

void CIncomingPage::Load()
{
    m_loaded = m_prefs.LoadIncoming();
    Show(m_loaded);
}

void CIncomingPage::Show(const IncomingValues& v)
{
    m_pPopup->setChecked(v.popupMessages);
    m_pCloseOnReply->setChecked(v.closeOnReply);
    // The font is kept in these two members because the labels are for display only: the size
    // label holds a translated sentence, not a number. Current() reads the members.
    m_strFont = v.font;
    m_nFontSize = v.fontSize;
    m_pFontName->setText(v.font);
    m_pFontSize->setText(PrefsText::FontSize(v.fontSize));
    m_pWidth->setText(QString::number(v.width));
    const int button = PrefsRules::LocationButtonIndex(v.location);
    // A stored value no button stands for checks none and stays unless the user picks one.
    m_pPlacementGroup->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for this
    // loop and restored before the matching button is checked.
    for (QRadioButton* b : m_listPlacement)
        b->setChecked(false);
    m_pPlacementGroup->setExclusive(true);
    if (button >= 0)
        m_listPlacement.at(button)->setChecked(true);
}

void CIncomingPage::Defaults()
{
    Show(CPrefsController::DefaultIncoming());
    // Setting the width from code does not emit textEdited, and the font has no watched control,
    // so the signal is sent here explicitly.
    emit changed();
}

void CIncomingPage::OnChooseFont()
{
    // On Cancel both members are untouched, so the labels still match them.
    if (!ChooseFont(m_strFont, m_nFontSize))
        return;
    m_pFontName->setText(m_strFont);
    m_pFontSize->setText(PrefsText::FontSize(m_nFontSize));
    emit changed();
}

std::optional<CPrefPage::Invalid> CIncomingPage::Validate() const
{
    return CheckNumber(m_pWidth, NumberField::MessageWidth, m_loaded.width);
}

IncomingValues CIncomingPage::Current() const
{
    IncomingValues v;
    v.popupMessages = m_pPopup->isChecked();
    v.closeOnReply = m_pCloseOnReply->isChecked();
    v.font = m_strFont;
    v.fontSize = m_nFontSize;
    v.width = NumberIn(m_pWidth, NumberField::MessageWidth, m_loaded.width);
    const int button = m_pPlacementGroup->checkedId();
    // With no button checked checkedId() is -1, and the loaded location is written back: a stored
    // 7 stays 7. Otherwise the id picks the stored value, id 3 taking the fourth entry of
    // LocationButtonValues().
    v.location = button >= 0 ? PrefsRules::LocationButtonValues().at(button) : m_loaded.location;
    return v;
}

void CIncomingPage::Save(PrefPackets& packets)
{
    m_prefs.SaveIncoming(Current(), packets);
}
