#pragma once

// A pop-up menu whose items the client draws itself: each item shows an icon (or the space for
// one) before its text. Colours and font are the platform's, read when the menu is made.
// Keyboard navigation, mnemonics, check marks and disabled items behave as in any QMenu.

#include "ui/IconStore.h"
#include "ui/ReadableColour.h"

#include <QtWidgets/qtwidgetsglobal.h>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMenu>

class QStyleOptionMenuItem;

class CIconMenu : public QMenu
{
    Q_OBJECT

public:
    explicit CIconMenu(QWidget* parent = nullptr);
    explicit CIconMenu(const QString& strTitle, QWidget* parent = nullptr);

    // Reads the platform's menu colours, font and item height again.
    void Make();
    void SetIconSize(int nWidth, int nHeight);
    QSize IconSize() const { return m_sizeIcon; }

    // An item with its normal icon and the icon shown while it is selected (IconId::None or a
    // null icon for none). With no selected icon, the normal one is shown when selected too.
    QAction* AddItem(const QString& strText, IconId normal = IconId::None,
                     IconId selected = IconId::None);
    QAction* AddItem(const QString& strText, const QIcon& normal, const QIcon& selected = QIcon());
    static void SetItemIcons(QAction* action, const QIcon& normal, const QIcon& selected = QIcon());

    // Width: characters x average character width + icon width + 10 (never less than the
    // text needs); height: the larger of the menu height + 1 and the icon height.
    QSize MeasureItem(const QStyleOptionMenuItem& option) const;
    void DrawItem(QPainter& painter, const QStyleOptionMenuItem& option) const;

    int MenuHeight() const { return m_nMenuHeight; }
    // An item's text colour and its fill: the highlight's when selected, the menu's otherwise,
    // the grey text when disabled, the text kept readable on the fill.
    TextLook ItemLook(bool bSelected, bool bEnabled) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    // A change of the desktop's colours or fonts is taken over at once.
    void changeEvent(QEvent* event) override;

private:
    QColor m_crText;
    QColor m_crBackground;
    QColor m_crHighlight;
    QColor m_crHighlightText;
    QColor m_crGreyText;
    QColor m_crLight;
    QColor m_crShadow;
    QFont m_font;
    int m_nMenuHeight = 20;
    QSize m_sizeIcon{16, 16};
};
