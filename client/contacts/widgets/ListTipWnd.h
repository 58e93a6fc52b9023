#pragma once

#include <QtWidgets/qtwidgetsglobal.h>

#include <QFont>
#include <QWidget>

// The pane's one tooltip: a borderless pop-up that never takes the focus, its text centred on
// one line in Arial 10 points.
class CListTipWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CListTipWnd(QWidget* parent);
    void ShowAt(const QString& text, const QPoint& globalPointer, int cursorHeight);
    QString Text() const { return m_strText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
    QFont m_font;
};
