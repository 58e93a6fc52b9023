/*
 * Edits the main window's font and behaviour, the sign-on boxes and the list of event sounds. Load
 * and Defaults both fill the widgets through Show, and Current gathers them again for IsChanged,
 * Save and Defaults. The font lives in m_strFont and m_nFontSize, with the labels only displaying
 * it, while each sound row carries its event name and enabled flag in item data. Mouse presses on
 * the list pass through an event filter, so that a click on a row's icon switches the sound. Font
 * and sound edits emit changed themselves, because those widgets are not given to Watch.
 */
#include "prefs/widgets/WindowPage.h"

#include "prefs/PrefsController.h"
#include "prefs/PrefsTexts.h"
#include "ui/IconStore.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using PrefsRules::NumberField;

namespace {

// Used for drawing the icons, for the column width and for the click area in IconRect, which have
// to agree.
constexpr int kIconSize = 16;
constexpr int kSoundColumnWidth = 120;
constexpr int kPathColumnWidth = 250;

} // namespace

CWindowPage::CWindowPage(CPrefsController& prefs, bool signedOn, QWidget* parent)
    : CPrefPage(prefs, parent), m_bSignedOn(signedOn)
{
    m_pMainWindowBox = new QGroupBox(tr("Main Window"), this);
    auto* fontLabel = new QLabel(tr("Font:"), m_pMainWindowBox);
    m_pFontName = new QLabel(m_pMainWindowBox);
    m_pChoose = new QPushButton(tr("C&hoose..."), m_pMainWindowBox);
    connect(m_pChoose, &QPushButton::clicked, this, &CWindowPage::OnChooseFont);
    auto* sizeLabel = new QLabel(tr("Font Size:"), m_pMainWindowBox);
    m_pFontSize = new QLabel(m_pMainWindowBox);
    m_pOnTop = new QCheckBox(tr("Main window always on &top"), m_pMainWindowBox);
    auto* idleLabel = new QLabel(tr("&Idle Timeout (min):"), m_pMainWindowBox);
    m_pIdle = MakeNumberEdit(m_pMainWindowBox);
    // A grid layout does not tie labels to fields as a form layout does, so the label's Alt
    // shortcut needs the buddy set by hand.
    idleLabel->setBuddy(m_pIdle);
    auto* mainLayout = new QGridLayout(m_pMainWindowBox);
    mainLayout->addWidget(fontLabel, 0, 0);
    mainLayout->addWidget(m_pFontName, 0, 1);
    mainLayout->addWidget(m_pChoose, 0, 2);
    mainLayout->addWidget(sizeLabel, 1, 0);
    mainLayout->addWidget(m_pFontSize, 1, 1);
    mainLayout->addWidget(m_pOnTop, 2, 0, 1, 3);
    mainLayout->addWidget(idleLabel, 3, 0);
    mainLayout->addWidget(m_pIdle, 3, 1);
    mainLayout->setColumnStretch(1, 1);
    // Signed off there is no server to keep these: the whole group is greyed.
    m_pMainWindowBox->setEnabled(signedOn);

    auto* loginBox = new QGroupBox(tr("Login"), this);
    m_pSavePassword = new QCheckBox(tr("&Save Password"), loginBox);
    m_pAutoLogon = new QCheckBox(tr("&Auto logon"), loginBox);
    auto* loginLayout = new QHBoxLayout(loginBox);
    loginLayout->addWidget(m_pSavePassword);
    loginLayout->addWidget(m_pAutoLogon);
    loginLayout->addStretch(1);
    // Uses clicked rather than toggled, so that the setChecked calls in OnLoginBoxClicked do not
    // call the handler again.
    connect(m_pSavePassword, &QCheckBox::clicked, this, [this] { OnLoginBoxClicked(true); });
    connect(m_pAutoLogon, &QCheckBox::clicked, this, [this] { OnLoginBoxClicked(false); });

    auto* soundsBox = new QGroupBox(tr("Sounds"), this);
    m_pSounds = new QTreeWidget(soundsBox);
    m_pSounds->setAccessibleName(tr("Sounds"));
    m_pSounds->setColumnCount(2);
    m_pSounds->setHeaderHidden(true);
    m_pSounds->setRootIsDecorated(false);
    m_pSounds->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pSounds->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pSounds->setIconSize(QSize(kIconSize, kIconSize));
    m_pSounds->setColumnWidth(kColumnSound, kSoundColumnWidth);
    m_pSounds->setColumnWidth(kColumnPath, kPathColumnWidth);
    // With sorting on, a row's position depends on its displayed name and may shift as rows are
    // filled in, so look rows up by kNameRole and not by index.
    m_pSounds->setSortingEnabled(true);
    m_pSounds->sortByColumn(kColumnSound, Qt::AscendingOrder);
    // An item view receives its mouse events on the viewport; a filter on the tree widget itself
    // would not see them.
    m_pSounds->viewport()->installEventFilter(this);
    m_pTest = new QPushButton(tr("Test Sound. . ."), soundsBox);
    m_pDisable = new QPushButton(PrefsText::DisableCaption(true), soundsBox);
    m_pBrowse = new QPushButton(tr("Browse. . ."), soundsBox);
    connect(m_pTest, &QPushButton::clicked, this, &CWindowPage::OnTestSound);
    connect(m_pDisable, &QPushButton::clicked, this, &CWindowPage::OnDisable);
    connect(m_pBrowse, &QPushButton::clicked, this, &CWindowPage::OnBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pTest);
    buttons->addWidget(m_pDisable);
    buttons->addWidget(m_pBrowse);
    buttons->addStretch(1);
    auto* soundsLayout = new QVBoxLayout(soundsBox);
    soundsLayout->addWidget(m_pSounds);
    soundsLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pMainWindowBox);
    layout->addWidget(loginBox);
    layout->addWidget(soundsBox, 1);

    Watch(m_pOnTop);
    Watch(m_pIdle);
    Watch(m_pSavePassword);
    Watch(m_pAutoLogon);
}

void CWindowPage::Load()
{
    m_loaded = m_prefs.LoadGeneral();
    Show(m_loaded);
}

void CWindowPage::Show(const GeneralValues& v)
{
    // These two members, not the labels, are what Current returns and what the font dialog starts
    // from.
    m_strFont = v.font;
    m_nFontSize = v.fontSize;
    m_pFontName->setText(v.font);
    m_pFontSize->setText(QString::number(v.fontSize));
    m_pOnTop->setChecked(v.alwaysOnTop);
    m_pIdle->setText(QString::number(v.idleTimeout));
    m_pSavePassword->setChecked(v.savePassword);
    m_pAutoLogon->setChecked(v.autoLogon);

    // Deletes the old items, so any item pointer kept from before is invalid and the selection is
    // gone.
    m_pSounds->clear();
    for (const SoundRow& row : v.sounds) {
        auto* item = new QTreeWidgetItem(m_pSounds);
        item->setText(kColumnSound, PrefsText::SoundName(row.name));
        // Keeps the event's own name beside the displayed one, so that SoundRowItem and Current do
        // not depend on the translated text.
        item->setData(kColumnSound, kNameRole, row.name);
        item->setText(kColumnPath, row.path);
        ShowRowState(item, row.enabled);
    }
    // At least the usual width, wide enough for the longest event name beside its icon.
    int soundWidth = kSoundColumnWidth;
    // Example: a name 110 pixels wide needs 110 + 16 + 16 = 142 and widens the column; one of 80
    // needs 112, so the usual 120 stays.
    for (int i = 0; i < m_pSounds->topLevelItemCount(); ++i)
        soundWidth = qMax(soundWidth, m_pSounds->fontMetrics().horizontalAdvance(
                                          m_pSounds->topLevelItem(i)->text(kColumnSound)) +
                                          kIconSize + 16);
    m_pSounds->setColumnWidth(kColumnSound, soundWidth);
}

// Compares the untranslated name exactly and returns null when no row carries it.
QTreeWidgetItem* CWindowPage::SoundRowItem(const QString& name) const
{
    for (int i = 0; i < m_pSounds->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pSounds->topLevelItem(i);
        if (item->data(kColumnSound, kNameRole).toString() == name)
            return item;
    }
    return nullptr;
}

// Sets flag and icon together; change a row's state through here so that the two cannot disagree.
void CWindowPage::ShowRowState(QTreeWidgetItem* item, bool enabled)
{
    item->setData(kColumnSound, kEnabledRole, enabled);
    item->setIcon(kColumnSound, CIconStore::Icon(enabled ? IconId::SoundOn : IconId::SoundOff));
}

void CWindowPage::FlipRow(QTreeWidgetItem* item)
{
    ShowRowState(item, !item->data(kColumnSound, kEnabledRole).toBool());
    // Reads the flag after the flip, so the button's caption matches the row's new state.
    m_pDisable->setText(PrefsText::DisableCaption(item->data(kColumnSound, kEnabledRole).toBool()));
    emit changed();
}

QRect CWindowPage::IconRect(const QTreeWidgetItem* item) const
{
    const QRect cell = m_pSounds->visualItemRect(item);
    // The icon sits at the left of the first column, after the item's margin.
    const int margin = m_pSounds->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    // Covers the full height of the row, so a click just above or below the icon counts too. With
    // a style margin of 2, margin is 3 and the area is 3 * 2 + 16 = 22 pixels wide.
    return QRect(cell.left(), cell.top(), margin * 2 + kIconSize, cell.height());
}

// Looks at presses before the list handles them but does not consume them: the base class's result
// is returned, so the list still does its normal selecting.
bool CWindowPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pSounds->viewport() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnListPress(mouse->position().toPoint(),
                        event->type() == QEvent::MouseButtonDblClick);
    }
    return CPrefPage::eventFilter(watched, event);
}

void CWindowPage::OnListPress(const QPoint& pos, bool doubleClick)
{
    QTreeWidgetItem* item = m_pSounds->itemAt(pos);
    if (!item) {
        // A press on the empty area belongs to no row, so the button gets the caption for a
        // disabled sound.
        m_pDisable->setText(PrefsText::DisableCaption(false));
        return;
    }
    if (IconRect(item).contains(pos)) {
        // Qt sends a press and then a double-click event for a double click, so double-clicking an
        // icon flips the row twice and leaves it as it was.
        FlipRow(item);
        return;
    }
    m_pDisable->setText(PrefsText::DisableCaption(item->data(kColumnSound, kEnabledRole).toBool()));
    if (doubleClick) {
        // The filter runs before the list has handled this event, so the row is made current here;
        // OnBrowse works on the selected row.
        m_pSounds->setCurrentItem(item);
        OnBrowse();
    }
}

// Callers must stop on false, because they go on to take the first selected item, which an empty
// selection does not have.
bool CWindowPage::NeedSelection()
{
    if (!m_pSounds->selectedItems().isEmpty())
        return true;
    QMessageBox::information(this, PrefsText::SheetCaption(), PrefsText::SelectItemFirst());
    return false;
}

void CWindowPage::OnTestSound()
{
    // Takes the path shown in the row, so a file just picked with Browse can be tried before the
    // sheet is saved.
    if (NeedSelection())
        m_prefs.TestSound(m_pSounds->selectedItems().first()->text(kColumnPath));
}

void CWindowPage::OnDisable()
{
    if (NeedSelection())
        FlipRow(m_pSounds->selectedItems().first());
}

void CWindowPage::OnBrowse()
{
    if (!NeedSelection())
        return;
    QTreeWidgetItem* item = m_pSounds->selectedItems().first();
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Browse"), item->text(kColumnPath), tr("Wave Files (*.wav)"), nullptr,
        QFileDialog::DontUseNativeDialog);
    // An empty name means the file dialog was cancelled; the row keeps its path and no change is
    // reported.
    if (chosen.isEmpty())
        return;
    item->setText(kColumnPath, chosen);
    emit changed();
}

// Both boxes already show their state after the click. The argument tells the linking rule which
// one the user touched, so that it can settle the other to match.
void CWindowPage::OnLoginBoxClicked(bool savePasswordBox)
{
    const PrefsRules::LoginBoxes linked = PrefsRules::LinkLoginBoxes(
        {m_pSavePassword->isChecked(), m_pAutoLogon->isChecked()},
        savePasswordBox ? PrefsRules::LoginBox::SavePassword : PrefsRules::LoginBox::AutoLogon);
    m_pSavePassword->setChecked(linked.savePassword);
    m_pAutoLogon->setChecked(linked.autoLogon);
}

void CWindowPage::OnChooseFont()
{
    // On false nothing was chosen, so the labels stay and changed is not emitted. Otherwise the
    // labels are refreshed from the two members passed in.
    if (!ChooseFont(m_strFont, m_nFontSize))
        return;
    m_pFontName->setText(m_strFont);
    m_pFontSize->setText(QString::number(m_nFontSize));
    emit changed();
}

void CWindowPage::Defaults()
{
    // The current values and the sign-on state go into the choice of defaults. Show then rebuilds
    // the sound rows, and m_loaded stays as it was, so IsChanged compares the defaults with the
    // loaded values.
    Show(CPrefsController::DefaultGeneral(Current(), m_bSignedOn));
    emit changed();
}

std::optional<CPrefPage::Invalid> CWindowPage::Validate() const
{
    if (!m_bSignedOn)
        return std::nullopt; // the greyed field is neither read nor sent
    // The idle timeout is the page's only typed number; the other values come from boxes, the font
    // dialog and the sound rows.
    return CheckNumber(m_pIdle, NumberField::IdleTimeout, m_loaded.idleTimeout);
}

GeneralValues CWindowPage::Current() const
{
    GeneralValues v;
    v.font = m_strFont;
    v.fontSize = m_nFontSize;
    v.alwaysOnTop = m_pOnTop->isChecked();
    v.idleTimeout = NumberIn(m_pIdle, NumberField::IdleTimeout, m_loaded.idleTimeout);
    v.savePassword = m_pSavePassword->isChecked();
    v.autoLogon = m_pAutoLogon->isChecked();
    // In the order the page loaded them, so that an unchanged list compares equal.
    for (const SoundRow& loaded : m_loaded.sounds) {
        // Example: sounds loaded as B, A are listed as A, B but read back here as B, A. A loaded
        // name without a row is left out.
        if (const QTreeWidgetItem* item = SoundRowItem(loaded.name))
            v.sounds.append({loaded.name, item->text(kColumnPath),
                             item->data(kColumnSound, kEnabledRole).toBool()});
    }
    return v;
}

void CWindowPage::Save(PrefPackets& packets)
{
    // The sign-on state is the one from when the page was created, the same that decided whether
    // the main window group was enabled.
    m_prefs.SaveGeneral(Current(), m_bSignedOn, packets);
}
