#pragma once

// "Personal": the personal message, the comment and the away message (NEWUSERINFO with every
// other field left as it is).

#include "prefs/widgets/PrefPage.h"

#include "prefs/PrefsValues.h"

class QLineEdit;
class QPlainTextEdit;

class CMessagePage : public CPrefPage
{
    Q_OBJECT
public:
    static constexpr int kMaxTextLength = 1024; // personal and away message

    explicit CMessagePage(CPrefsController& prefs, QWidget* parent = nullptr);

    void Save(PrefPackets& packets) override;
    bool IsChanged() const override { return Current() != m_loaded; }

    PersonalFields Current() const;
    QLineEdit* PersonalMessageEdit() const { return m_pPersonal; }
    QPlainTextEdit* CommentEdit() const { return m_pComment; }
    QPlainTextEdit* AwayMessageEdit() const { return m_pAway; }

protected:
    void Load() override;

private:
    void LimitAwayMessage();

    QLineEdit* m_pPersonal = nullptr;
    QPlainTextEdit* m_pComment = nullptr;
    QPlainTextEdit* m_pAway = nullptr;
    PersonalFields m_loaded;
};
