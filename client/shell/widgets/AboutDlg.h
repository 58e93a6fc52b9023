#pragma once

// "About Quorvantis": the picture, the version, the web address and where to write.

#include <QtWidgets/qtwidgetsglobal.h>

#include "ui/BaseDlg.h"

class CAboutDlg : public CBaseDlg
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static QString VersionText();
};
