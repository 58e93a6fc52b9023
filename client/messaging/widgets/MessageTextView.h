#pragma once

// The read-only text of a message window. Links are coloured and underlined; a double click
// on one opens it in the browser (a link marked twice opens twice). Ctrl+C copies, Ctrl+X
// asks the window to close, every other key leaves the text as it is.

#include <QtWidgets/qtwidgetsglobal.h>

#include "messaging/LinkMarker.h"

#include <QTextEdit>

#include <limits>

class IBrowserLauncher;

class CMessageTextView : public QTextEdit
{
    Q_OBJECT

public:
    explicit CMessageTextView(IBrowserLauncher& browser, QWidget* parent = nullptr);

    // The text in the given font, as the whole text's and the default format.
    void SetMessage(const QString& text, const QFont& font);
    // Colours the links again and records their ranges.
    void MarkLinks();
    const QList<LinkRange>& Links() const { return m_listLinks; }
    // Blue, or a lighter blue where the view's background is too dark for it.
    QColor LinkColour() const;
    // Lines the text takes at a width, wrapped lines counted, up to nAtMost: lines past it
    // are not laid out, so sizing the window costs the same for any length of text.
    int LineCountAt(int nWidth, int nAtMost = std::numeric_limits<int>::max()) const;

Q_SIGNALS:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A new background takes the links' colour along.
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    IBrowserLauncher& m_browser;
    QList<LinkRange> m_listLinks;
};
