// Draws docs/contact-editor.png and docs/receive-group.png: the contact list editor over a small
// list, and a group another user sends. Not a test; run it on a display with a window manager,
// so the pictures show the windows framed as on a desktop:
//   cmake --build build --target contact_editor_screens
//   Xvfb :99 -screen 0 1024x768x24 & DISPLAY=:99 openbox &
//   DISPLAY=:99 build/bin/contact_editor_screens docs

#include "EditorFixtures.h"

#include "contacts/ContactList.h"
#include "contacts/editor/ContactEditor.h"
#include "contacts/widgets/ContactEditTree.h"
#include "contacts/widgets/ContactListDlg.h"
#include "contacts/widgets/ReceiveGroupDlg.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

struct NoEdits : IGroupEditHandler
{
    bool OnGroupOk(const QString&, const QList<GroupMember>&) override { return true; }
    void OnGroupCancel() override {}
};

// The window with its frame, as the desktop shows it.
bool Save(QWidget* w, const QString& path)
{
    w->show();
    w->raise();
    w->activateWindow();
    QTest::qWait(500); // let the window manager frame it and the window draw
    const QRect frame = w->frameGeometry();
    return w->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    CContactList list;
    list.SetState(2);
    const QList<std::pair<const char*, QList<std::pair<const char*, const char*>>>> groups = {
        {"Family", {{"mum@example.org", "Mum"}, {"sam@example.org", "Sam"}}},
        {"Friends",
         {{"bob@example.org", "Bob"}, {"carol@example.org", "Carol"}, {"dave@example.org", "Dave"}}},
        {"Work", {{"erin@example.org", "Erin"}, {"frank@example.org", "Frank"}}},
    };
    for (const auto& [group, members] : groups) {
        list.AddGroup(QString::fromLatin1(group), true);
        for (const auto& [email, nickname] : members)
            list.AddContact(QString::fromLatin1(group), QString::fromLatin1(email),
                            QString::fromLatin1(nickname));
    }

    CContactEditor editor(list.GetGroupSnapshots());
    RecordingEditorHost host;
    CContactListDlg dlg(editor, host);
    dlg.move(80, 60);
    dlg.GroupItem(QStringLiteral("Friends"))->setExpanded(true);
    dlg.GroupItem(QStringLiteral("Work"))->setExpanded(true);
    dlg.SelectItem(dlg.NameItem(QStringLiteral("Friends"), QStringLiteral("carol@example.org")));
    bool ok = Save(&dlg, out + QStringLiteral("/contact-editor.png"));
    dlg.hide();

    NoEdits handler;
    CReceiveGroupDlg receive({QStringLiteral("bob@example.org"), QStringLiteral("Climbing"),
                              {{QStringLiteral("gina@example.org"), QStringLiteral("Gina")},
                               {QStringLiteral("hal@example.org"), QStringLiteral("Hal")},
                               {QStringLiteral("ivy@example.org"), QStringLiteral("Ivy")}}},
                             handler);
    receive.move(80, 60);
    ok = Save(&receive, out + QStringLiteral("/receive-group.png")) && ok;
    return ok ? 0 : 1;
}
