// Draws docs/prefs-general.png and docs/prefs-block-list.png: the "Preferences" sheet of a
// signed-on user on its "General" and "Block List" pages. Not a test; run it on a display with a
// window manager, so the pictures show the sheet as it stands on a desktop:
//   cmake --build build --target prefs_screens
//   Xvfb :99 -screen 0 1024x768x24 & DISPLAY=:99 openbox &
//   DISPLAY=:99 build/bin/prefs_screens docs

#include "ClientFakes.h"

#include "contacts/ContactList.h"
#include "core/SettingsStore.h"
#include "prefs/PrefsController.h"
#include "prefs/widgets/BlockPage.h"
#include "prefs/widgets/PrefSheet.h"
#include "prefs/widgets/WindowPage.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

bool Save(QWidget* w, const QString& path)
{
    w->raise();
    w->activateWindow();
    QTest::qWait(500); // let the window manager frame it and the window draw
    const QRect frame = w->frameGeometry();
    const QPixmap shot =
        w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return shot.save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    QTemporaryDir dir;
    CSettingsStore settings(dir.filePath(QStringLiteral("quorvantis.ini")));
    settings.Set(SettingKey::MakeConfMsgSound, 0);
    RecordingSessionLink session;
    session.m_prefs.Set(LongPref::IdleTimeout, 10);
    CContactList contacts;
    for (const char* blocked : {"spam@example.net", "eve@example.org", "mallory@example.com"})
        contacts.BlockContact(QLatin1String(blocked), false);
    RecordingSoundPlayer sounds;
    RecordingPrefsUi ui;
    ui.m_look = {QStringLiteral("Arial"), 10, false};
    CPrefsController prefs({session, contacts, settings, sounds, ui});

    CPrefSheet sheet(prefs);
    sheet.resize(sheet.sizeHint().expandedTo(QSize(480, 0)));
    sheet.show();
    if (!QTest::qWaitForWindowExposed(&sheet))
        return 1;
    auto* general = sheet.PageAs<CWindowPage>(PrefsRules::PrefPage::General);
    general->SoundList()->setCurrentItem(general->SoundRowItem(QStringLiteral("Message")));
    if (!Save(&sheet, out + QStringLiteral("/prefs-general.png")))
        return 1;

    sheet.ShowPage(PrefsRules::PrefPage::BlockList);
    auto* block = sheet.PageAs<CBlockPage>(PrefsRules::PrefPage::BlockList);
    block->EmailEdit()->setText(QStringLiteral("troll@example.com"));
    block->OnAdd();
    block->List()->setCurrentRow(1);
    if (!Save(&sheet, out + QStringLiteral("/prefs-block-list.png")))
        return 1;
    return 0;
}
