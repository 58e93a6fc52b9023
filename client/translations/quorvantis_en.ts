<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Quorvantis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please send your questions and problem reports to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorvantis Version 3.00 - build 09281999</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAddNamesDlg</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAlertDlg</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAniGIF</name>
    <message>
        <source>Advertisement</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAwayConfirmDlg</name>
    <message>
        <source>Are You Sure?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you still want to send a message?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>seems to be away. The reason given is as follows:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Away message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CBlockPage</name>
    <message>
        <source>This list stops communication between you and the listed emails. Neither party can send messages to each other and they will not be able to monitor your network status.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blocked addresses</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CChangePasswordDlg</name>
    <message>
        <source>Change Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Old Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New Password:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CConferenceCenterDlg</name>
    <message>
        <source>Pick A Conference. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Join</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public Conferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CConferenceDlg</name>
    <message>
        <source>ZIRV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>People</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join / Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Conference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Invite...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Join. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always on &amp;Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Flash on New Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring to &amp;Foreground on New Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Send with Ctrl-Enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show T&amp;imestamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play Sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Contact List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Private Conference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Punt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ban</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel Invite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log files (*.log);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CConferenceInviteDlg</name>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CContactList</name>
    <message>
        <source>Offline Users</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CContactListCtrl</name>
    <message>
        <source>Contacts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collapses or expands the group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sends a message to the contact</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CContactListDlg</name>
    <message>
        <source>Add names...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add group...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CCreateConferenceDlg</name>
    <message>
        <source>Create Conference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Public</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Private</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conference Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password (not required):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDesktopNotices</name>
    <message>
        <source>is online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>invites you to the conference &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>offers you the file &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDesktopNotifier</name>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CFindDlg</name>
    <message>
        <source>Email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nickname:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parts of words find every user whose entry holds them; * stands for any run of characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lookup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CGroupMembersDlg</name>
    <message>
        <source>Group Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group Members:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CIncomingPage</name>
    <message>
        <source>&amp;Messages popup on arrival</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close message on reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;hoose...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Message Placement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Top Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top &amp;Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;enter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Bottom Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B&amp;ottom Right</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CLogDlg</name>
    <message>
        <source>Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CLoginDlg</name>
    <message>
        <source>Quorvantis Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorvantis Network Logon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Auto logon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New User...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMainDlg</name>
    <message>
        <source>Quorvantis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Away</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login &amp;New User...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Logoff</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Register...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hide Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add A Friend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find A Friend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse Online Users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Join / Create Conference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entire &amp;Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Popup &amp;Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Change Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Online Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login New User...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Present</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMessageDlg</name>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMessagePage</name>
    <message>
        <source>Personal Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Away Message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMiscPage</name>
    <message>
        <source>Show my name in &quot;Who&apos;s Online&quot; list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show my IP address to others</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always accept incoming conference invitations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask to save when closing a conference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask me if I want to quit before exiting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CNewUserDlg</name>
    <message>
        <source>New User Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In order to use Quorvantis, you need to sign up for a free account. Your email address is used to identify you on the network and your nickname will be displayed on your friends&apos; lists.<byte value="xd"/>
<byte value="xd"/>
NOTE: If you already have an account click the Cancel button.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Nickname:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Age:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;City:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ompany:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Co&amp;unty:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;First Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Male</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Female</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Gender:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Last Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;State:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Home Page:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Su&amp;bmit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>COnlineUsersDlg</name>
    <message>
        <source>Nickname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Contact List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Private Conference</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPickNamesDlg</name>
    <message>
        <source>Pick Names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPrefPage</name>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPrefSheet</name>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CProxyPage</name>
    <message>
        <source>Use &amp;Public Server (recommended)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default &amp;Server:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;ort:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Use Proxy:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pro&amp;xy:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Po&amp;rt:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy &amp;Timeout:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CQuorvantisApp</name>
    <message>
        <source>Quorvantis Hidden Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorvantis</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRememberedPassword</name>
    <message>
        <source>Your password cannot be remembered on this computer because no keyring is available. You will be asked for it when you sign on.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSelectGroupDlg</name>
    <message>
        <source>Add group...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSendMessageDlg</name>
    <message>
        <source>To:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quoted text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contacts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send If Offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send (Ctrl+Enter)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CStatusLine</name>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CUserInfoDlg</name>
    <message>
        <source>User Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nickname:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gender:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Age:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>City:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Country:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Company:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home Page:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GO!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logged off at </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Currently logged on since </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Away message:<byte value="xd"/>
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CUserPage</name>
    <message>
        <source>Required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Email:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Nickname:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Personal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;First Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Last Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Gender:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Age:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Home Page:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ompany:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;City:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;State:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Co&amp;untry:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWaitDlg</name>
    <message>
        <source>Quorvantis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Communicating with Quorvantis server. . .</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWelcomeDlg</name>
    <message>
        <source>Welcome!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome to Quorvantis! We hope you enjoy this quick and reliable instant messenger. Before you begin you must configure Quorvantis for your network and then sign up if you are a new user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Below are the detected proxy settings. Quorvantis uses an HTTP proxy to connect to its server outside your firewall. Make sure these settings match those of your web browser. If you are not sure if you have a proxy, check with your network administrator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NOTE: Most people connecting via ISPs such as AOL or Netcom do not have a proxy setting. Those from within a corporation most likely do.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Use Proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTTP Proxy &amp;Server:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTTP Proxy &amp;Port:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWindowPage</name>
    <message>
        <source>Main Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;hoose...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main window always on &amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Idle Timeout (min):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Auto logon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Sound. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wave Files (*.wav)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desktop Notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Messages waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Conference invitations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File offers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contacts coming &amp;online</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Quorvantis - an instant messenger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help and quit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version and quit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use this server for this run only (port %1 when none is given), without looking for one; the settings are left as they are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>host[:port]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the settings (and the remembered password&apos;s entry) in this folder instead of the usual one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a server address: &quot;%1&quot; (expected host or host:port)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The profile folder is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the program in this language (such as de or pt_BR; pseudo shows every text bracketed and longer) instead of the desktop&apos;s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>language</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConferenceText</name>
    <message>
        <source> (Inviting...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (Public)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (Private)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>) joined the conference. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>) left the conference. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inviting </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>) will not be joining us today. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>) is away. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>) is back. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your connection has been lost!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info for </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conference Invitation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would you like to conference with </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>)?
Description: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always accept conference invitations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would you like to save this session?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the names of people who you would like to invite into this conference.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ContactCommands</name>
    <message>
        <source>Send Offline Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Nickname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unblock User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message Entire Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group Conference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure?<byte value="xd"/>
This will remove this user from all your groups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ContactListLayout</name>
    <message>
        <source>(Click to Log In)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online: %1 / Offline: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can&apos;t send files to yourself.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditorText</name>
    <message>
        <source>Contact List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the list of people you would like to communicate with here. Select one of the buttons below or use the list to the left.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have already added this name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove this entire group?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove this name?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To which group would you like to add names?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the new group name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the emails of your contacts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a valid email address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have already entered this email.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notify Friends</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Friends:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These are the people that have not yet registered to use Quorvantis and thus are unable to communicate with you. By selecting their name and clicking ok, Quorvantis will send them an email inviting them to join you online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user %1 (%2) is already in your Contact List.<byte value="xd"/>
Would you like to update their information?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select who to send the group to from the list below:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must select someone to send the group to.

Would you like to try again?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorvantis Send Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the group to send.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must have a Group Name.

Would you like to try again?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorvantis Receive Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the group being received.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must select a group name.

Would you like to try again?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That group name is already exists.<byte value="xd"/>
Would you like to add these names to it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2) is sending you
a group called %3

Do you want to accept it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is sending you
a group called %2.

Do you want to accept it?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileTransfer</name>
    <message>
        <source>Nickname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size (K)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time (sec)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rate (K/sec)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>% Completed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileTransferText</name>
    <message>
        <source>File Transfer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SERVER CANCELLED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Save all files here)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is sending you a file called %2. Do you want to accept it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is sending you %2 files. Do you want to accept them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1 could not be opened and will not be sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: %1 is larger than 2 GB and will not be sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cancelled the transfer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing to %1 failed.
Please choose another location.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 sent more of %2 than was asked for, so the transfer was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 stopped sending %2 before the whole file arrived, so the transfer was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading %1 failed, so its transfer was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writing to %1 failed, so its transfer was stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unnamed file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to the server was lost, so the file transfers under way were cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finished</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 % Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel File Transfer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Limits</name>
    <message>
        <source>(shortened)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Messaging</name>
    <message>
        <source>Send Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message Alert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You may not send a blank message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You did not pick any recipients.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are not connected to the Quorvantis server, so your message was not sent. It stays here: sign on, then press OK again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>) is not online.<byte value="xd"/>
Would you like to send an offline message?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorvantis Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your message is too long. Please reduce it to 1500 characters or fewer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard the message you are writing?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Info for </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to block this person?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log for </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entire Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must enter a search string.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart at the top?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error opening file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to permanently delete these entries from your log?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online Users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must enter some search criteria.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>) is already in your Contact List.<byte value="xd"/>
Would you like to update their information?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This user is already in your contact list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sender</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NoticeTexts</name>
    <message>
        <source>1 unread message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 unread messages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrefsText</name>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incoming Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Personal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Misc</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a valid email address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must select an item first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter an integer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter an integer between %1 and %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Size: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This run uses the server given on the command line (%1); the settings below apply from the next start without it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SessionTexts</name>
    <message>
        <source>Not connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finding a server. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error finding a server.
Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One message you sent could not be delivered, because the connection to the Quorvantis server was lost before it went out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 messages you sent could not be delivered, because the connection to the Quorvantis server was lost before they went out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verifying identity. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receiving preferences. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for offline messages...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not in DB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are not registered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging off. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not connect to a server.<byte value="xd"/>
Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnecting. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A Quorvantis server could not be contacted. Please try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> logged in. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> logged out. . .</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Away</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorvantis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> - </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShellTexts</name>
    <message>
        <source>Are you sure you want to quit?<byte value="xd"/>
You will no longer receive Quorvantis messages.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please make sure you have entered an email address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please make sure you have entered a nickname.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please make sure you have entered a password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please use a valid email address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error finding a server.<byte value="xd"/>
Please make sure your proxy settings are correct or try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You did not enter the correct old password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You did not enter a new password.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SoundEvent</name>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conference Invite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conference Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Transfer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
