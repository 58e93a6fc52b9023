#pragma once

// The editor's questions and messages as message boxes over a window.

#include <QtWidgets/qtwidgetsglobal.h>

#include "contacts/editor/EditorHost.h"

#include <QPointer>
#include <QWidget>

class CEditorPrompts : public IEditorPrompts
{
public:
    explicit CEditorPrompts(QWidget* owner = nullptr) : m_pOwner(owner) {}
    void SetOwner(QWidget* owner) { m_pOwner = owner; }

    bool AskYesNo(const QString& text, bool bQuestionIcon = true) override;
    void ShowMessage(const QString& text) override;

    // The texts keep the line breaks of the system's own texts ("\r\n"); a box shows "\n".
    static QString ForDisplay(const QString& text);

private:
    QWidget* Owner() const;

    QPointer<QWidget> m_pOwner;
};
