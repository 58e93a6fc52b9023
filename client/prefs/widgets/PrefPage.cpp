/*
 * Gives the pages their shared load-once guard, number checks, font chooser and change
 * notification. CheckNumber() and NumberIn() work as a pair: the first decides whether a field
 * blocks saving, the second reads it, and both take the loaded value so that an untouched field
 * passes.
 */
#include "prefs/widgets/PrefPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

CPrefPage::CPrefPage(CPrefsController& prefs, QWidget* parent) : QWidget(parent), m_prefs(prefs) {}

void CPrefPage::EnsureLoaded()
{
    if (m_bLoaded)
        return;
    // Set before Load(), so a nested call during loading returns at once.
    m_bLoaded = true;
    Load();
}

std::optional<CPrefPage::Invalid> CPrefPage::CheckNumber(QLineEdit* edit,
                                                         PrefsRules::NumberField field,
                                                         qint32 loaded)
{
    // A stored 5000 passes as long as the text is still "5000", even if the field's range excludes
    // it; NumberIn() then falls back to the same 5000.
    if (edit->text() == QString::number(loaded))
        return std::nullopt;
    const PrefsRules::NumberCheck check = PrefsRules::CheckNumber(field, edit->text());
    if (check.value)
        return std::nullopt;
    return Invalid{edit, check.message};
}

qint32 CPrefPage::NumberIn(const QLineEdit* edit, PrefsRules::NumberField field, qint32 loaded)
{
    return PrefsRules::CheckNumber(field, edit->text()).value.value_or(loaded);
}

bool CPrefPage::ChooseFont(QString& face, qint32& size)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, QFont(face, size), this, tr("Font"),
                                              QFontDialog::DontUseNativeDialog);
    if (!ok)
        return false;
    face = chosen.family();
    size = PrefsRules::WholePoints(chosen.pointSizeF());
    return true;
}

QLineEdit* CPrefPage::MakeNumberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // The pattern also accepts empty text, so emptiness is left to CheckNumber(). The edit owns
    // the validator.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

void CPrefPage::Watch(QWidget* control)
{
    // textEdited and activated report user input only, whereas textChanged and toggled also fire
    // when code sets the value, so loading a page can emit changed(). Other widget types are
    // ignored.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textEdited, this, &CPrefPage::changed);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        connect(text, &QPlainTextEdit::textChanged, this, &CPrefPage::changed);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::toggled, this, &CPrefPage::changed);
    else if (auto* box = qobject_cast<QComboBox*>(control))
        connect(box, &QComboBox::activated, this, &CPrefPage::changed);
}
