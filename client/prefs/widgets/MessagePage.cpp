/*
 * Edits the three texts others see and holds the personal and away messages to kMaxTextLength; the
 * comment has no limit here. Load() stores the texts in m_loaded and fills the edits, and
 * Current() reads them back for IsChanged() and Save(). The line edit enforces its limit itself,
 * while LimitAwayMessage() does so for the away message after each change.
 */
#include "prefs/widgets/MessagePage.h"

#include "prefs/PrefsController.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* MakeTextEdit(QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    // Tab moves on to the next control instead of entering a tab character.
    edit->setTabChangesFocus(true);
    return edit;
}

} // namespace

CMessagePage::CMessagePage(CPrefsController& prefs, QWidget* parent) : CPrefPage(prefs, parent)
{
    auto* personalBox = new QGroupBox(tr("Personal Message"), this);
    m_pPersonal = new QLineEdit(personalBox);
    m_pPersonal->setMaxLength(kMaxTextLength);
    m_pPersonal->setAccessibleName(tr("Personal Message"));
    (new QVBoxLayout(personalBox))->addWidget(m_pPersonal);

    auto* commentBox = new QGroupBox(tr("Comment"), this);
    m_pComment = MakeTextEdit(commentBox);
    m_pComment->setAccessibleName(tr("Comment"));
    (new QVBoxLayout(commentBox))->addWidget(m_pComment);

    auto* awayBox = new QGroupBox(tr("Away Message"), this);
    m_pAway = MakeTextEdit(awayBox);
    m_pAway->setAccessibleName(tr("Away Message"));
    (new QVBoxLayout(awayBox))->addWidget(m_pAway);
    // Connected before Watch() below: slots run in connection order, so the text is already cut
    // when changed() goes out.
    connect(m_pAway, &QPlainTextEdit::textChanged, this, &CMessagePage::LimitAwayMessage);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(personalBox);
    layout->addWidget(commentBox, 1);
    layout->addWidget(awayBox, 1);

    Watch(m_pPersonal);
    Watch(m_pComment);
    Watch(m_pAway);
}

void CMessagePage::Load()
{
    m_loaded = m_prefs.LoadPersonal();
    // The loaded copy is cut like the edits. Otherwise a stored text of 1100 characters would
    // differ from the 1024 shown, and the page would count as changed before the user touched it.
    m_loaded.personalMessage.truncate(kMaxTextLength);
    m_loaded.awayMessage.truncate(kMaxTextLength);
    m_pPersonal->setText(m_loaded.personalMessage);
    m_pComment->setPlainText(m_loaded.comment);
    m_pAway->setPlainText(m_loaded.awayMessage);
}

void CMessagePage::LimitAwayMessage()
{
    // A multi-line edit has no length limit of its own: text beyond it (typed or pasted) is
    // cut off where the limit falls, and the cursor stays at the end of what remains.
    const QString text = m_pAway->toPlainText();
    if (text.size() <= kMaxTextLength)
        return;
    // Keeps setPlainText() from calling this slot again. It also silences Watch()'s connection,
    // hence the explicit changed() below.
    const QSignalBlocker block(m_pAway);
    m_pAway->setPlainText(text.left(kMaxTextLength));
    m_pAway->moveCursor(QTextCursor::End);
    emit changed();
}

PersonalFields CMessagePage::Current() const
{
    // The order must match PersonalFields; all three are strings, so a swap would still compile.
    return {m_pPersonal->text(), m_pComment->toPlainText(), m_pAway->toPlainText()};
}

void CMessagePage::Save(PrefPackets& packets)
{
    m_prefs.SavePersonal(Current(), packets);
}
