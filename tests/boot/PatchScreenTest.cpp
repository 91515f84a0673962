// The update screen built from its template: the texts and buttons of each message, and
// pictures of its main states and of the log console drawn over it.
#include <SDL.h>

#include <cstdlib>

#include "BootTestSupport.h"
#include "boot/BootComponents.h"
#include "boot/ConsoleToScreen.h"
#include "boot/ImGuiLayer.h"
#include "boot/PatchUI.h"
#include "engine/assets/Template.h"
#include "engine/runtime/CoreComponents.h"
#include "engine/runtime/Display.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"
#include "support/LogCapture.h"

using namespace boottest;
using E = EventDefine;

namespace {

// Drives the update screen alone, with no patch operation behind it: a test sends boot messages,
// reads the labels, presses the button and compares the screen's answers with the list in sent.
// SetUp opens a headless display, builds the screen from its template and only then starts
// listening. Clicks and keys are queued and take effect in the frames run afterwards, so a press
// is followed by frames before its result is read. The listeners belong to the fixture's address
// and are dropped before the display closes.
class PatchScreenTest : public BootTest {
  protected:
    void SetUp() override {
        BootTest::SetUp();
        RegisterCoreComponents();
        RegisterBootComponents();
        Assets::SetProvider(std::make_unique<FolderAssetProvider>(Assets::DefaultRoot()));
        DisplayOptions options;
        options.headless = true;
        ASSERT_TRUE(display.Open(options));
        const Template* t = Assets::Load<Template>("PatchUI");
        ASSERT_NE(t, nullptr);
        ui = t->Instantiate()->GetComponent<PatchUI>();
        ASSERT_NE(ui, nullptr);
        Frames(2);
        // What the screen sends back.
        EventExtend::AddListener<E::UserInitlize>(this, [this](auto&) { sent.push_back("UserInitlize"); });
        EventExtend::AddListener<E::BeginDownload>(this, [this](auto&) { sent.push_back("BeginDownload"); });
        EventExtend::AddListener<E::DownloadFile>(
            this, [this](auto& m) { sent.push_back("DownloadFile " + m.fileName); });
        EventExtend::AddListener<E::PatchProcessExit>(this,
                                                      [this](auto&) { sent.push_back("PatchProcessExit"); });
    }
    void TearDown() override {
        // The listeners capture this and the registry outlives the fixture, so they must go first.
        EventGroup::RemoveListener(this);
        display.Close();
        BootTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) display.Frame(*engine);
    }
    bool BoxShown() const { return ui->messageBox->activeSelf(); }
    std::string Message() const { return ui->msgContent->text(); }
    std::string Caption() const { return ui->confirm->gameObject()->GetComponentInChildren<Text>()->text(); }
    void Press() {
        // The click is queued at the button's place on screen, not sent to its handler, so it
        // takes the path of a player's click and needs the frames that follow to arrive.
        EventSystem::Current().QueueClick(RectConversions::ScreenCenterOf(ui->confirm->transform()));
        Frames(2);
    }
    void Picture(const std::string& name) {
        const char* dir = std::getenv("FOODSTALL_SCREENSHOT_DIR");
        // An unset and an empty variable both mean the test's own folder. The picture is only
        // written, not compared with an earlier one.
        fs::path out = dir && *dir ? fs::path(dir) : tmp.path();
        fs::create_directories(out);
        EXPECT_TRUE(display.SaveScreenshot((out / (name + ".png")).string()));
    }

    Display display;
    PatchUI* ui = nullptr;
    // Oldest first. Tests compare the whole list, so an extra or repeated answer fails them as
    // well as a lacking one.
    std::vector<std::string> sent;
};

TEST_F(PatchScreenTest, TheUpdateQuestionShowsSizesAndStartsTheDownloadOnlyWhenPressed) {
    EXPECT_FALSE(BoxShown());
    E::PatchStateChange::SendEventMessage("创建资源包下载器");
    EXPECT_EQ(ui->content->text(), "创建资源包下载器");
    // 1000 bytes are about 0.001 of the 1048576 in a megabyte and would print as 0.00, so the
    // expected 0.10MB is a floor for small downloads; 1048576 bytes further down give a plain
    // 1.00MB.
    E::FoundUpdateFiles::SendEventMessage("v2", 1, 1000);
    EXPECT_EQ(Message(), "发现新版本:v2,更新文件1个,总大小0.10MB");
    EXPECT_EQ(Caption(), "确定");
    EXPECT_TRUE(BoxShown());
    Frames(3);
    EXPECT_TRUE(sent.empty());
    Picture("patch_question");
    Press();
    EXPECT_EQ(sent, std::vector<std::string>{"BeginDownload"});
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(ui->content->text(), "");
    E::FoundUpdateFiles::SendEventMessage("v3", 4, 1048576);
    EXPECT_EQ(Message(), "发现新版本:v3,更新文件4个,总大小1.00MB");
}

TEST_F(PatchScreenTest, ProgressCountsFilesAndShowsMegabytes) {
    // Files: 1 of 3; bytes: 1048576 of 2097152, printed as 1.00MB/2.00MB. The bar follows the
    // files, 1/3, and not the bytes, which would give 1/2.
    E::DownloadProgressUpdate::SendEventMessage(3, 1, 2097152, 1048576);
    EXPECT_EQ(ui->content->text(), "1/3下载中...1.00MB/2.00MB");
    EXPECT_FLOAT_EQ(ui->slider->fillAmount(), 1.0f / 3.0f);
    Frames(2);
    Picture("patch_downloading");
    E::PatchStateChange::SendEventMessage("更新资源清单");
    // Progress that starts over at 0 of 3 must pull the bar back from 1/3.
    E::DownloadProgressUpdate::SendEventMessage(3, 0, 2097152, 0);
    EXPECT_EQ(ui->slider->fillAmount(), 0.0f);
    Frames(2);
    Picture("patch_status");
}

TEST_F(PatchScreenTest, InitialisationIsRetriedTwiceThenTheScreenGivesUp) {
    for (int i = 0; i < 2; ++i) {
        E::InitlizeFail::SendEventMessage();
        EXPECT_EQ(Message(), "初始化失败");
        EXPECT_EQ(Caption(), "重试");
        Press();
    }
    // The third failure has another text, and 确定 in place of 重试; its press closes the box and
    // sends nothing, so sent still holds the two entries of the loop.
    E::InitlizeFail::SendEventMessage();
    EXPECT_EQ(Message(), "初始化失败,请确定网络无异常后再重试");
    EXPECT_EQ(Caption(), "确定");
    Frames(2);
    Picture("patch_init_failed");
    Press();
    EXPECT_EQ(sent, (std::vector<std::string>{"UserInitlize", "UserInitlize"}));
    EXPECT_FALSE(BoxShown());
}

TEST_F(PatchScreenTest, FailuresOfferTheirRetryAndTheEndClosesTheFlow) {
    // Each case holds a call and not a message object, as the messages take different arguments.
    // The order of the cases is the order of the answers expected below: seven presses, seven
    // entries.
    struct Case {
        std::function<void()> send;
        std::string message;
        std::string caption;
    } cases[] = {
        {[] { E::PackageVersionUpdateFailed::SendEventMessage(); }, "获取版本号失败，请检查网络", "确定"},
        {[] { E::PatchManifestUpdateFailed::SendEventMessage(); }, "更新清单失败，请检查网络", "确定"},
        {[] { E::WebFileDownloadFailed::SendEventMessage("a_1.bundle", "timeout"); },
         "文件a_1.bundle下载失败，请检查网络", "确定"},
        // A refused signature starts again from the version file.
        {[] { E::PatchManifestVerifyFailed::SendEventMessage(); }, "更新清单校验失败", "重试"},
        {[] { E::PatchManifestSaveFailed::SendEventMessage("存储空间不足"); }, "更新清单无法保存：存储空间不足",
         "重试"},
        {[] { E::WebFileSaveFailed::SendEventMessage("b_2.bundle", "存储空间不足"); },
         "文件b_2.bundle无法保存：存储空间不足", "重试"},
        // Told, the player goes on with the content at hand.
        {[] { E::PackageContentRefused::SendEventMessage("v3", "template Bad cannot be read"); },
         "新版本v3的内容无法使用，继续使用当前版本", "确定"},
    };
    std::vector<std::string> retries;
    // The address of retries serves as a second owner for answers the fixture does not listen to,
    // so they can be removed by themselves after the table.
    EventExtend::AddListener<E::UpdatePackageVersion>(&retries,
                                                      [&](auto&) { sent.push_back("UpdatePackageVersion"); });
    EventExtend::AddListener<E::UpdatePatchMainifest>(&retries,
                                                      [&](auto&) { sent.push_back("UpdatePatchMainifest"); });
    for (auto& c : cases) {
        c.send();
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Caption(), c.caption);
        Press();
    }
    EventGroup::RemoveListener(&retries);
    EXPECT_EQ(sent, (std::vector<std::string>{"UpdatePackageVersion", "UpdatePatchMainifest",
                                              "DownloadFile a_1.bundle", "UpdatePackageVersion",
                                              "UpdatePatchMainifest", "DownloadFile b_2.bundle",
                                              "PatchProcessExit"}));

    LogCapture log;
    sent.clear();
    // With false the screen logs and exits at once, with no box. With true it shows 更新完成 and sends
    // the exit only after the press, which makes the second entry.
    E::PatchProcessDone::SendEventMessage(false);
    EXPECT_FALSE(BoxShown());
    EXPECT_TRUE(log.Has(LogLevel::Info, "资源包已经是最新版本"));
    EXPECT_EQ(sent, std::vector<std::string>{"PatchProcessExit"});
    E::PatchProcessDone::SendEventMessage(true);
    EXPECT_EQ(Message(), "更新完成");
    Frames(2);
    Picture("patch_done");
    Press();
    EXPECT_TRUE(log.Has(LogLevel::Info, "更新完成"));
    EXPECT_EQ(sent, (std::vector<std::string>{"PatchProcessExit", "PatchProcessExit"}));
}

TEST_F(PatchScreenTest, TheConsoleDrawsTheLogOverTheScreen) {
    ImGuiLayer gui(display, true);
    ASSERT_TRUE(gui.ok());
    auto* console = GameObject::Create("Console")->AddComponent<ConsoleToScreen>();
    console->baseFontSize = 36;
    Log::Info("初始化补丁包成功,资源版本号:v2");
    Log::Warning("Package DefaultPackage: the version is not remembered");
    Log::Error("初始化补丁包失败,错误信息:no built-in content");
    // Three lines that differ only in the number put for {0}, 46 to 48; with the three above they
    // make the six entries expected.
    for (int i = 0; i < 3; ++i) Log::Info("[FoodItemSystem] 加载模板完成，数量: {0}", 46 + i);
    ASSERT_EQ(console->logEntries().size(), 6u);
    console->showConsole = false;
    Frames(1);
    Picture("console_hidden");
    // F1 shows the list, as the "Log" button does.
    EventSystem::Current().QueueKeyPress(KeyCode::F1);
    Frames(3);
    EXPECT_TRUE(console->showConsole);
    Picture("console");
}

}  // namespace
