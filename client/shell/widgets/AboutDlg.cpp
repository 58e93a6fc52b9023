/*
 * Builds the whole dialog in the constructor, with the picture on the left and the texts beside
 * it. The web and mail addresses both derive from AppInfo::publicHost(), so they change together.
 */
#include "shell/widgets/AboutDlg.h"

#include "core/AppInfo.h"
#include "ui/IconStore.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : CBaseDlg(parent)
{
    setWindowTitle(tr("About Quorvantis"));
    auto* layout = new QVBoxLayout(this);
    // Created without a parent; addLayout below hands ownership to the outer layout.
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(CIconStore::Pixmap(IconId::Application, QSize(64, 64)));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(VersionText(), this));
    const QString home = QStringLiteral("http://") + AppInfo::publicHost() + QLatin1Char('/');
    // The address is escaped once and fills both the link target and the visible text.
    auto* web = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(home.toHtmlEscaped()), this);
    // Without this QLabel would only emit linkActivated and open nothing.
    web->setOpenExternalLinks(true);
    texts->addWidget(web);
    texts->addWidget(new QLabel(tr("Please send your questions and problem reports to %1.")
                                    .arg(QStringLiteral("support@") + AppInfo::publicHost()),
                                this));
    row->addLayout(texts);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Static, so the version can be read without creating a dialog.
QString CAboutDlg::VersionText()
{
    return tr("Quorvantis Version 3.00 - build 09281999");
}
