// What the player is told about the saves in the running game: a damaged progress file replaced
// by its backup (or a fresh start when there is none), and saves that fail on a full disk, which
// are tried again while the last good file stays as it was. FOODSTALL_SCREENSHOT_DIR keeps a
// picture of the message.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GameRunTest.h"
#include "engine/core/SaveFolder.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/UIRenderer.h"
#include "game/core/FileName.h"
#include "game/core/GameData.h"
#include "game/core/JsonSaveManager.h"
#include "ui/panels/SaveNoticePanel.h"

namespace fs = std::filesystem;

namespace {

class SaveNoticeTest : public GameRunTest {
  protected:
    ~SaveNoticeTest() override { SaveFolder::SetHooks({}); }
    static fs::path File(const std::string& name) { return Platform::DataDirectory() / name; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A saved game at level 2 with 77 gold, played once so that it has a backup.
    void SaveAGame() {
        Boot();
        Player().CurrentLevel.SetValue(2);
        Player().PlayerGold.SetValue(77);
        Player().SavePlayerData();
        Player().SavePlayerData();  // the first version becomes the backup
        Shutdown();
    }
    void Shoot(const std::string& name) {
        const char* dir = std::getenv("FOODSTALL_SCREENSHOT_DIR");
        if (!dir) return;
        OffscreenTarget target(Screen::width(), Screen::height());
        SdlRenderer backend(target.renderer());
        UIRenderer().Render(backend);
        target.SavePng((fs::path(dir) / (name + ".png")).string());
    }
};

TEST_F(SaveNoticeTest, ADamagedProgressFileIsReplacedByItsBackupAndThePlayerIsTold) {
    SaveAGame();
    std::ofstream(File(FileName::GameData), std::ios::binary | std::ios::trunc) << "{\"playerGold\": 7";
    Boot();
    EXPECT_EQ(Player().PlayerGold.Value(), 77);
    EXPECT_EQ(Player().CurrentLevel.Value(), 2);
    SaveNoticePanel* notice = Open<SaveNoticePanel>();
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->Message().find("游戏进度（gameData_v5.json）已损坏，已恢复为上一次保存的内容"), std::string::npos)
        << notice->Message();
    EXPECT_NE(notice->text_message->text().find("damaged-"), std::string::npos);
    RunSeconds(0.5f);
    Shoot("save_notice_restored");
    Click(notice->btn_ok);
    RunSeconds(0.5f);
    EXPECT_EQ(Open<SaveNoticePanel>(), nullptr);
    EXPECT_EQ(JsonSaveManager::LoadData<GameData>(FileName::GameData)->playerGold, 77);
}

TEST_F(SaveNoticeTest, WithoutAGoodCopyTheGameStartsAnewAndSaysSo) {
    SaveAGame();
    std::ofstream(File(FileName::GameData), std::ios::binary | std::ios::trunc) << "[]";
    std::ofstream(File(std::string(FileName::GameData) + ".bak"), std::ios::binary | std::ios::trunc) << "";
    Boot();
    EXPECT_EQ(Player().PlayerGold.Value(), 0);
    EXPECT_EQ(Player().CurrentLevel.Value(), 1);
    SaveNoticePanel* notice = Open<SaveNoticePanel>();
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->Message().find("也没有可用的备份，游戏将从第一关重新开始"), std::string::npos)
        << notice->Message();
}

TEST_F(SaveNoticeTest, AFailedSaveIsShownWithItsCauseAndTriedAgain) {
    Boot();
    StartDay();
    const std::string good = Read(File(FileName::GameData));
    SaveFolder::Hooks full;
    full.failWrite = [](const fs::path&) { return ENOSPC; };
    SaveFolder::SetHooks(full);
    Player().LuckStar.SetValue(4);
    Player().SavePlayerData();
    RunSeconds(0.5f);
    SaveNoticePanel* notice = Open<SaveNoticePanel>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Message(), "存档失败：磁盘空间不足");
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "数据保存失败：cannot write "));
    // Later saves fail too, without new messages, and the last good file stays whole.
    Player().AddGold(5);
    RunSeconds(1.5f);
    EXPECT_EQ(notice->Message(), "存档失败：磁盘空间不足");
    EXPECT_EQ(Read(File(FileName::GameData)), good);
    Shoot("save_notice_failed");

    // Space again: the next try writes everything that waited.
    SaveFolder::SetHooks({});
    ASSERT_TRUE(RunUntil([] { return JsonSaveManager::LoadData<GameData>(FileName::GameData)->luckStar == 4; }, 3));
    EXPECT_TRUE(log.Has("存档已恢复正常"));
    EXPECT_EQ(JsonSaveManager::LoadData<GameData>(FileName::GameData)->playerGold, Player().PlayerGold.Value());
}

}  // namespace
