// The advanced settings dialog in the running program: its HTTP page against the frame's real
// HTTP server, and the hidden record-server page.
#include "common/FreePort.h"
#include "e2e/StartupFixture.h"
#include "foundation/DesktopSeams.h"
#include "foundation/TextTable.h"
#include "shell/dialogs/CDlgPath.h"
#include "shell/dialogs/TDlgAdvancedParam.h"
#include "shell/dialogs/TDlgFileServer.h"
#include "shell/dialogs/TDlgHttpServer.h"
#include "shell/frame/TChildView.h"
#include "shell/http/HttpServer.h"
#include "shell/http/WebServerConfig.h"
#include "shell/HttpServerTestClient.h"
#include "sdk/ferrimo/CKVFileServer.h"
#include "trees/CTreeCtrlBT.h"

#include <QtNetwork/QTcpServer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

class AdvancedServerPagesTest : public StartupFixture {
protected:
    // The base fixture goes first because the program is built on its Seams(). The home folder is
    // created here so that tests which switch the server on have an existing one to name.
    void SetUp() override {
        StartupFixture::SetUp();
        app = std::make_unique<CVantrelApp>(Seams());
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
        QDir().mkpath(dir.file("web home"));
    }
    // The program is closed before the base fixture is taken down. The folder answer is reset
    // because a test may have installed a lambda that refers to its own local variables.
    void TearDown() override {
        CloseProgram(app, frame);
        SetFolderAnswer({});
        StartupFixture::TearDown();
    }
    // Reads the stored row afresh on each call. Comparing it with the frame's m_webServerConfig
    // therefore tells a change in the database from one in the copy held in memory.
    static WebServerConfig Row() {
        WebServerConfig row;
        row.Load();
        return row;
    }
    // OK pressed on a fresh dialog after `change`; true when the dialog closed.
    bool PressOk(const std::function<void(TDlgAdvancedParam&)>& change) {
        // A new dialog starts with result() at Rejected, so a refused OK, which leaves it open,
        // yields false. Boxes are cleared after the change, leaving only those that OK itself
        // brought up.
        TDlgAdvancedParam dialog(*frame);
        change(dialog);
        boxes.clear();
        dialog.OkButton()->click();
        return dialog.result() == QDialog::Accepted;
    }
    static void SetHttp(TDlgAdvancedParam& d, bool enable, const QString& port, const QString& home) {
        d.HttpPage()->EnableCheck()->setChecked(enable);
        d.HttpPage()->PortEdit()->setText(port);
        d.HttpPage()->HomeEdit()->setText(home);
    }
    // The frame may have no server object yet, which counts as not running.
    bool Running() const { return frame->WebServer() && frame->WebServer()->IsRunning(); }
    QString LastBox() const { return boxes.empty() ? QString() : boxes.back().message; }
    static QString Text(int id) { return GetLangText(id); }

    // Owns the program; frame below is borrowed from it and must not be used once CloseProgram has
    // run.
    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(AdvancedServerPagesTest, TreeListsTheHttpPageAndShowsItOnClick) {
    TDlgAdvancedParam dialog(*frame);
    EXPECT_EQ(dialog.windowTitle(), Text(10513));
    ASSERT_EQ(dialog.Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = dialog.Tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), Text(10513));
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0), dialog.HttpItem());
    EXPECT_EQ(dialog.HttpItem()->text(0), Text(11138));
    EXPECT_TRUE(dialog.Tree()->HasExpandButtons());
    EXPECT_TRUE(dialog.HttpPage()->isHidden());
    // The root is chosen first to show that an item without a page brings none up, before the HTTP
    // item does.
    dialog.SelectPage(root);  // no page of its own
    EXPECT_TRUE(dialog.HttpPage()->isHidden());
    dialog.SelectPage(dialog.HttpItem());
    EXPECT_FALSE(dialog.HttpPage()->isHidden());
    EXPECT_TRUE(dialog.FilePage()->isHidden());
    dialog.show();
    // Lets the pending show and layout events run, so that the grabbed picture has the dialog's
    // final shape.
    QApplication::processEvents();
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog.grab().save(folder + "advanced_http_page.png"));
    // The page shows the frame's values.
    EXPECT_EQ(dialog.HttpPage()->PortEdit()->text(), QString::number(frame->m_webServerConfig.ListenPort));
    EXPECT_EQ(dialog.HttpPage()->AddressList()->currentText(), frame->m_webServerConfig.HttpSvrIP);
}

TEST_F(AdvancedServerPagesTest, NothingChangedClosesWithoutStartStopOrWrite) {
    // Row and running state are compared with what they were, not with fixed values, so the test
    // holds whatever the program starts with.
    const WebServerConfig before = Row();
    const bool wasRunning = Running();
    EXPECT_TRUE(PressOk([](TDlgAdvancedParam&) {}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Row(), before);
    EXPECT_EQ(Running(), wasRunning);
}

TEST_F(AdvancedServerPagesTest, PortsOutsideTheRangeAreRefusedWithThePageShown) {
    const QString home = dir.file("web home");
    const struct {
        const char* port;
        bool refused;
    } cases[] = {{"0", true}, {"65536", true}, {"-1", true}, {"80abc", true}, {"1", false}, {"65535", false}};
    for (const auto& c : cases) {
        // Each case gets a fresh dialog, because an accepted port is stored and the dialog then
        // closes.
        TDlgAdvancedParam dialog(*frame);
        SetHttp(dialog, false, c.port, home);  // off: the range check alone decides
        boxes.clear();
        dialog.OkButton()->click();
        // One comparison serves both kinds of case: the range message must appear exactly when the
        // port is to be refused. 80abc is refused as a whole and not cut down to 80.
        EXPECT_EQ(LastBox() == Text(10062), c.refused) << c.port;
        if (c.refused) {
            EXPECT_EQ(boxes.back().caption, Text(10122)) << c.port;
            // The page starts out hidden, so being visible here means the refusal turned to it,
            // with its tree item selected to match.
            EXPECT_FALSE(dialog.HttpPage()->isHidden()) << c.port;
            EXPECT_EQ(dialog.Tree()->currentItem(), dialog.HttpItem()) << c.port;
        } else {
            EXPECT_EQ(Row().ListenPort, QString(c.port).toInt()) << c.port;
        }
    }
    TDlgAdvancedParam dialog(*frame);
    // The port is valid this time and the server switched on, so the empty home folder is what
    // gets refused, with a message of its own.
    SetHttp(dialog, true, "8080", QString());
    dialog.OkButton()->click();
    EXPECT_EQ(LastBox(), Text(11141));
}

TEST_F(AdvancedServerPagesTest, ATakenPortLeavesRowAndCopyAndASecondOkRetries) {
    const int port = FreePort();
    QTcpServer squatter;
    // Listening on every address makes sure the server cannot bind this port, whichever local
    // address it would use.
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, quint16(port)));
    const WebServerConfig before = Row();
    const QString home = dir.file("web home");

    TDlgAdvancedParam dialog(*frame);
    SetHttp(dialog, true, QString::number(port), home);
    dialog.OkButton()->click();
    EXPECT_EQ(LastBox(), Text(11142));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // A failed start must leave both the stored row and the frame's copy as they were. Were either
    // updated, the next OK could find nothing changed and skip the start.
    EXPECT_EQ(Row(), before);
    EXPECT_EQ(frame->m_webServerConfig, before);
    EXPECT_FALSE(Running());

    squatter.close();
    boxes.clear();
    // The same dialog is used again with its fields untouched, so the retry has to work from what
    // was typed before the failure.
    dialog.OkButton()->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(Running());
    EXPECT_EQ(Row().ListenPort, port);
    EXPECT_EQ(Row().EnableServer, 1);
    EXPECT_EQ(frame->m_webServerConfig, Row());
    // A plain client is answered on the new port.
    const std::string answer = HttpServerTestClient(port).Get("/vb.htm?paratest=authority");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the answer begins with an HTTP status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u) << answer;

    // Switched off: stopped, and the row says so.
    EXPECT_TRUE(PressOk([](TDlgAdvancedParam& d) { d.HttpPage()->EnableCheck()->setChecked(false); }));
    EXPECT_FALSE(Running());
    EXPECT_EQ(Row().EnableServer, 0);
    // The test client gives an empty string when nothing answers, which is how a closed port
    // shows.
    EXPECT_EQ(HttpServerTestClient(port).Get("/vb.htm?paratest=authority"), "");
}

TEST_F(AdvancedServerPagesTest, OnlyTheHomeFolderChangedWritesTheRowAndStartsAnEnabledServer) {
    const int port = FreePort();
    const QString home = dir.file("web home");
    // Enabled in the row but not running, as after a start that failed.
    WebServerConfig enabled = Row();
    enabled.EnableServer = 1;
    enabled.ListenPort = port;
    enabled.HttpHomePath = home;
    ASSERT_TRUE(enabled.Save());
    // Row and copy are set alike, so the home folder is the only difference the dialog can find
    // when OK is pressed.
    frame->m_webServerConfig = enabled;
    ASSERT_FALSE(Running());

    // Quotes and characters outside ASCII check that the path survives being written to the
    // database and read back.
    const QString other = dir.file("other home 'quoted' 目录");
    QDir().mkpath(other);
    // Stands in for the folder picker that OnBrowseHome would open, so the page receives this path
    // without anyone choosing it.
    SetFolderAnswer([&](const QString&) { return other; });
    EXPECT_TRUE(PressOk([](TDlgAdvancedParam& d) { d.HttpPage()->OnBrowseHome(); }));
    EXPECT_EQ(Row().HttpHomePath, other);
    EXPECT_TRUE(Running());
    EXPECT_EQ(frame->WebServer()->ListeningPort(), port);
}

TEST_F(AdvancedServerPagesTest, HiddenFilePageStoresThePortAsTypedAndShowsItsRefusal) {
    const int port = FreePort();
    // Two forms of the port are kept: with 5000abc typed, the frame holds the number 5000 while
    // the row holds the text 5000abc.
    EXPECT_TRUE(PressOk([&](TDlgAdvancedParam& d) { d.FilePage()->PortEdit()->setText(QString::number(port) + "abc"); }));
    EXPECT_EQ(frame->m_fileServerPort, port);
    // Reads the column directly, because the frame's integer could not show that the trailing
    // letters were stored.
    Recordset rs = OpenRecordset(QStringLiteral("select ListenPort from FILESERVER where ID = 1"));
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(VariantToString(rs.Field(QStringLiteral("ListenPort"))), QString::number(port) + "abc");

    // Enabled with an empty port: told, the dialog stays open.
    EXPECT_FALSE(PressOk([](TDlgAdvancedParam& d) {
        d.FilePage()->EnableCheck()->setChecked(true);
        d.FilePage()->PortEdit()->clear();
    }));
    EXPECT_EQ(LastBox(), Text(10910));
    EXPECT_EQ(boxes.back().caption, Text(10122));
    // The refused OK must not have switched the server on in the frame's values, though the box
    // was ticked in the dialog.
    EXPECT_EQ(frame->m_fileServerEnable, 0);

    // A port another listener holds: told, and the frame keeps its values for the next try.
    const int taken = FreePort();
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, quint16(taken)));
    EXPECT_FALSE(PressOk([&](TDlgAdvancedParam& d) {
        d.FilePage()->EnableCheck()->setChecked(true);
        d.FilePage()->PortEdit()->setText(QString::number(taken));
    }));
    EXPECT_EQ(LastBox(), Text(11111));
    EXPECT_EQ(frame->m_fileServerEnable, 0);
    // Still the port stored by the first OK: neither refused attempt has replaced it.
    EXPECT_EQ(frame->m_fileServerPort, port);
    EXPECT_FALSE(frame->FileServer().IsRunning());
    squatter.close();
    // With the port free again the same input goes through, so the earlier refusal came from the
    // listener alone.
    EXPECT_TRUE(PressOk([&](TDlgAdvancedParam& d) {
        d.FilePage()->EnableCheck()->setChecked(true);
        d.FilePage()->PortEdit()->setText(QString::number(taken));
    }));
    EXPECT_TRUE(frame->FileServer().IsRunning());
    EXPECT_EQ(frame->m_fileServerEnable, 1);
}

TEST_F(AdvancedServerPagesTest, TheDialogNeedsTheLocalSettingsRight) {
    // Grants the low fifteen right bits except 0x800, leaving 0x77FF. The refusal can then only
    // come from that one missing bit.
    CurrentUser().userRight = 0x7FFF & ~0x800;
    frame->View()->TopBar().OnCommand(TopTool::kCmdAdvancedConfig);
    EXPECT_EQ(LastBox(), Text(10616));
    // The bar's entry and button reach the dialog through the page's opener.
    auto* opener = GetTopToolHooks().advancedConfig.target<void (*)()>();
    // target() gives null when the hook is empty or holds something other than a plain function
    // pointer, so this has to hold before the pointer is read below.
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(*opener, &CDlgPath::OpenAdvancedParam);
}

}  // namespace

namespace {
// The page reached as an operator reaches it: its tree item clicked, the port retyped, OK clicked.
void RetypePortAndOk(TDlgAdvancedParam& dialog, int port) {
    // The clicks need real geometry, so the dialog is shown first, and the item is scrolled into
    // view before its rectangle is used as the click position.
    dialog.show();
    QTreeWidgetItem* item = dialog.HttpItem();
    dialog.Tree()->scrollToItem(item);
    QTest::mouseClick(dialog.Tree()->viewport(), Qt::LeftButton, {}, dialog.Tree()->visualItemRect(item).center());
    // A failed assertion here leaves only this helper, not the calling test; the caller's own
    // check of the dialog's result then reports it too.
    ASSERT_TRUE(dialog.HttpPage()->isVisible());
    QLineEdit* edit = dialog.HttpPage()->PortEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    // The old port is selected and deleted first, otherwise the typed digits would be added to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::number(port));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
}
}  // namespace

// A new port for a running server is listened on at once; when the row cannot be written the
// server goes back to the port it had and nothing of the change stays.
TEST_F(AdvancedServerPagesTest, ANewPortRestartsTheServerAndARefusedRowPutsItBack) {
    const int first = FreePort();
    WebServerConfig running = Row();
    running.EnableServer = 1;
    running.ListenPort = first;
    running.HttpHomePath = dir.file("web home");
    ASSERT_TRUE(running.Save());
    // Row, copy and running server are brought into agreement on the first port, so the dialog
    // starts from a settled state.
    frame->m_webServerConfig = running;
    ASSERT_TRUE(frame->StartWebServer(running));
    // An empty reply counts as no answer; what the reply says does not matter here.
    const auto answers = [](int port) { return !HttpServerTestClient(port).Get("/vb.htm?paratest=authority").empty(); };
    ASSERT_TRUE(answers(first));

    const int second = FreePort();
    {
        TDlgAdvancedParam dialog(*frame);
        RetypePortAndOk(dialog, second);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(frame->WebServer()->ListeningPort(), second);
    EXPECT_TRUE(answers(second));
    // The old port must fall silent as well: the server moves to the new one rather than listening
    // on both.
    EXPECT_FALSE(answers(first));
    EXPECT_EQ(Row().ListenPort, second);

    // The trigger aborts updates of this table while reads still work, so the dialog can load the
    // row and fails only when it saves.
    ASSERT_TRUE(ExecuteSQL("create trigger refuse_http before update on HTTPSERVER "
                           "begin select raise(abort, 'attempt to write a readonly database'); end"));
    const WebServerConfig before = Row();
    const int third = FreePort();
    TDlgAdvancedParam dialog(*frame);
    RetypePortAndOk(dialog, third);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(Row(), before);
    EXPECT_EQ(frame->m_webServerConfig, before);
    // The server must be back on the second port after the refused save, and the request below
    // proves that it serves there and not merely reports the number.
    EXPECT_EQ(frame->WebServer()->ListeningPort(), second);
    EXPECT_TRUE(answers(second));
    EXPECT_FALSE(answers(third));
}
