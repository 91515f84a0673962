/*
 * Runs the food side of a game day: it owns templates and saved instances, draws foods onto
 * unlocked plates, shows their gold, settles the day and picks what follows. CurrentRoundFood maps
 * a plate to an instance id; FoodItemDrags and RewardGoldDict map the same plate to the piece and
 * label that show it. A settlement step changes the data, starts its animations and returns their
 * length in seconds, which After uses to start the next step. Prefabs arrive in callbacks, so code
 * there looks its objects up again or holds them by Ref.
 */
#include "game/board/FoodItemSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Saturating.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodItemSprite.h"
#include "game/board/FoodTables.h"
#include "game/board/NpcStateAnime.h"
#include "game/board/RewardGold.h"
#include "game/core/CSVDataManager.h"
#include "game/core/FileName.h"
#include "game/core/GameAudio.h"
#include "game/core/GameStates.h"
#include "game/core/GlobalDef.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/AudioDef.h"
#include "services/PoolManager.h"
#include "services/PrefabsPath.h"
#include "services/ResourcesManager.h"
#include "services/Timer.h"
#include "ui/framework/UIFollow.h"
#include "ui/framework/UIManager.h"
#include "ui/panels/CollectEnoughMoneyPanel.h"
#include "ui/panels/CollectNoEnoughMoneyPanel.h"
#include "ui/panels/MainViewPanel.h"
#include "ui/panels/SelectItemPanel.h"
#include "ui/panels/TopViewPanel.h"

FoodItemSystem::FoodItemSystem() = default;
FoodItemSystem::~FoodItemSystem() = default;

// The order counts. Templates come before instances, because repairing a save and creating the
// first foods both look templates up. playerModel has to be fetched before InitLevelConfigFromCSV,
// which does nothing without it.
void FoodItemSystem::OnInit() {
    LoadTemplateFromCsv();
    LoadOrInitInstanceDic();
    SetGridPos();
    InitMachineState();
    uiModel = GetModel<UIModel>();
    playerModel = GetModel<PlayerModel>();
    foodImpactSystem = GetSystem<FoodImpactSystem>();
    InitLevelConfigFromCSV();
    // Finished tweens are killed and their storage recycled by default.
    Tweens::SetCapacity(1000, 100);
    Log::Info("[FoodItemSystem] 初始化完成 - 模板数量: {0}, 实例数量: {1}", TemplateDic.size(),
              InstanceDic.InstanceDict.size());
}

// ---- start-up ----

void FoodItemSystem::LoadTemplateFromCsv() {
    TemplateDic.clear();
    templateOrder.clear();
    FoodTables::Templates read = FoodTables::ReadFoodTemplates();
    TemplateDic = std::move(read.byId);
    templateOrder = std::move(read.order);
    // Remembers each template's starting flag, since AddFoodToBag later sets inBag on the template
    // itself. ClearAllInstances puts these values back.
    for (auto& [id, t] : TemplateDic) TemplateInitialInBag[id] = t.inBag;
    Log::Info("[FoodItemSystem] 加载模板完成，数量: {0}", TemplateDic.size());
}

// Creates one instance per template that is in the bag, walking templateOrder so that ids are
// given out in the same order each time. It does not save; the callers write once when the whole
// stock is there.
void FoodItemSystem::AddInitialInstances() {
    for (int id : templateOrder)
        if (TemplateDic[id].inBag) AddFoodInstance(id);
}

void FoodItemSystem::LoadOrInitInstanceDic() {
    std::optional<FoodInstanceDic> loaded =
        JsonSaveManager::LoadData<FoodInstanceDic>(FileName::FoodInstanceData);
    // A save without instances counts as no save: both lead to a new starting stock, so a player
    // is not left with nothing to draw.
    if (loaded && !loaded->InstanceDict.empty()) {
        InstanceDic = std::move(*loaded);
        FixInstanceData();
        Log::Info("[FoodItemSystem] 加载实例成功，数量: {0}", InstanceDic.InstanceDict.size());
        return;
    }
    // Replaces the whole dictionary, id counter included, before the first foods take their ids.
    InstanceDic = FoodInstanceDic{};
    AddInitialInstances();
    SaveInstanceDic();
    Log::Info("[FoodItemSystem] 创建初始实例，数量: {0}", InstanceDic.InstanceDict.size());
}

// Repairs a loaded save. Whatever stands in the dictionary is owned, so a false inBag is raised;
// RandomSelectFood would otherwise pass over that food. The file is written again only when
// something changed.
void FoodItemSystem::FixInstanceData() {
    bool changed = false;
    for (auto& [id, inst] : InstanceDic.InstanceDict) {
        if (!inst.inBag) {
            inst.inBag = true;
            Log::Info("[FoodItemSystem] 修复实例 inBag: {0} (instanceId: {1})", inst.itemName,
                      inst.instanceId);
            changed = true;
        }
        const FoodItem* t = GetFoodTemplate(inst.templateId);
        // Only a negative count on a food with delayed gold is refilled. Zero stays, because
        // TakeDelayedOutputs reads it as a payout that is due.
        if (t && inst.delayTimer < 0 && t->delayOut > 0) {
            inst.delayTimer = t->delayTimer;
            changed = true;
        }
    }
    if (changed) {
        SaveInstanceDic();
        Log::Info("[FoodItemSystem] 已修复实例数据");
    }
}

void FoodItemSystem::SetGridPos() {
    gridDict.clear();
    for (int i = 0; i < gridCnt; ++i) {
        // Plates are numbered row by row, with y falling from one row to the next. If column were
        // 4, plate 5 would have r = 1 and c = 1 and sit at (380, -430).
        int r = i / column, c = i % column;
        gridDict[i] = FoodGrid(Vector2{120.0f + 260.0f * c, -150.0f - 280.0f * r}, true);
    }
}

// states owns the state objects and the manager receives plain pointers to them, so the vector has
// to keep them as long as the manager is used. On a repeated call the old manager is replaced
// before its states are cleared.
void FoodItemSystem::InitMachineState() {
    fsmManager = std::make_unique<FsmManager>();
    states.clear();
    states.push_back(std::make_unique<GameReadyState>());
    states.push_back(std::make_unique<GameShowAniState>());
    states.push_back(std::make_unique<GameMoveFoodState>());
    states.push_back(std::make_unique<GameSettlementState>());
    states.push_back(std::make_unique<GameEndState>());
    for (auto& s : states) fsmManager->AddNode(s.get());
    fsmManager->Run("GameReadyState");
}

void FoodItemSystem::InitLevelConfigFromCSV() {
    if (!playerModel) return;
    PlayerModel& p = *playerModel;
    // The table is read only while this flag is set. Afterwards the saved values count; reading
    // the table at each start would give back the days already played.
    if (p.IsFirstLoadLevel.Value()) {
        auto [days, target] = GetLevelConfigFromCSV(p.CurrentLevel.Value());
        p.RemainingRounds.SetValue(days);
        p.TargetGold.SetValue(target);
        // Cleared before the save, so the stored data holds the level's values together with the
        // note that they are set.
        p.IsFirstLoadLevel.SetValue(false);
        p.SavePlayerData();
        Log::Info("[FoodItemSystem] 首次加载关卡，初始化配置: 关卡={0}, 天数={1}, 目标金币={2}",
                  p.CurrentLevel.Value(), days, target);
    } else {
        Log::Info("[FoodItemSystem] 加载存档配置: 关卡={0}, 剩余天数={1}, 目标金币={2}",
                  p.CurrentLevel.Value(), p.RemainingRounds.Value(), p.TargetGold.Value());
    }
}

// ---- levels ----

namespace {

// Both columns must be present, filled and readable as numbers. Otherwise the whole row counts as
// missing, so a level never gets its days from one source and its gold from another.
std::optional<std::pair<int, int>> ReadLevelRow(const std::string& id) {
    using namespace GlobalDef;
    auto days = CSVDataManager::GetValueByIDAndColumn(TASKCSV, id, TASK_REMAIN_DAY, ID);
    auto gold = CSVDataManager::GetValueByIDAndColumn(TASKCSV, id, TASK_NEED_GOLD, ID);
    int d = 0, g = 0;
    if (!days || !gold || days->empty() || gold->empty()) return std::nullopt;
    if (!CSVDataManager::TryParseInt(*days, d) || !CSVDataManager::TryParseInt(*gold, g)) return std::nullopt;
    return std::make_pair(d, g);
}

// Stops at the limits of int, so that the values extended for a very high level do not wrap around
// to negative ones.
int ClampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::pair<int, int> FoodItemSystem::GetLevelConfigFromCSV(int level) const {
    if (auto row = ReadLevelRow(std::to_string(level))) return *row;
    Log::Warning("[FoodItemSystem] 关卡 {0} 配置未找到，使用默认递增配置", level);
    // The last resort, returned when the table has no ids or its last row cannot be read.
    std::pair<int, int> result{10, 100};
    std::vector<std::string> ids = CSVDataManager::GetAllIDs(GlobalDef::TASKCSV, GlobalDef::ID);
    if (ids.empty()) return result;
    int lastId = 0;
    auto last = ReadLevelRow(ids.back());
    if (!last || !CSVDataManager::TryParseInt(ids.back(), lastId)) return result;
    // Extends the table from its last row by 2 days and 50 gold per level. If that row is level 20
    // with 30 days and 800 gold, level 23 has d = 3 and gets 36 days and 950 gold; a missing level
    // 18 has d = -2 and gets 26 and 700. The sums are made in 64 bits and clamped afterwards.
    int64_t d = int64_t{level} - lastId;
    result.first = ClampToInt(last->first + 2 * d);
    result.second = ClampToInt(last->second + 50 * d);
    return result;
}

// ---- instances ----

int FoodItemSystem::AddFoodInstance(int templateId) {
    // Returns the new instance id, or -1 for an unknown template, in which case no id is used up.
    // Nothing is saved here: a caller adding several foods writes once at the end.
    const FoodItem* t = GetFoodTemplate(templateId);
    if (!t) {
        Log::Error("[FoodItemSystem] 模板不存在: {0}", templateId);
        return -1;
    }
    int id = InstanceDic.TakeNextId();
    FoodInstance inst(*t, id);
    // Set whatever the constructor left, because the day's draw takes only instances with inBag.
    inst.inBag = true;
    InstanceDic.InstanceDict[id] = std::move(inst);
    return id;
}

void FoodItemSystem::SaveInstanceDic() {
    JsonSaveManager::SaveData(InstanceDic, FileName::FoodInstanceData);
}

// False means the id was unknown and nothing was written. The day's maps are not touched;
// RemoveDestroyed clears those.
bool FoodItemSystem::RemoveFoodInstance(int instanceId) {
    if (InstanceDic.InstanceDict.erase(instanceId) == 0) return false;
    SaveInstanceDic();
    return true;
}

// Overwrites an existing entry in place and ignores an unknown id, so an update arriving late
// cannot bring a removed food back.
void FoodItemSystem::UpdateFoodInstance(int instanceId, const FoodInstance& instance) {
    auto it = InstanceDic.InstanceDict.find(instanceId);
    if (it == InstanceDic.InstanceDict.end()) return;
    it->second = instance;
    SaveInstanceDic();
}

// The pointer leads into the dictionary. Use it at once and keep the id instead: removing the
// food, or clearing or replacing the dictionary, ends it.
FoodInstance* FoodItemSystem::GetFoodInstance(int instanceId) {
    auto it = InstanceDic.InstanceDict.find(instanceId);
    return it == InstanceDic.InstanceDict.end() ? nullptr : &it->second;
}

const FoodItem* FoodItemSystem::GetFoodTemplate(int templateId) const {
    auto it = TemplateDic.find(templateId);
    return it == TemplateDic.end() ? nullptr : &it->second;
}

FoodItem* FoodItemSystem::GetFoodTemplate(int templateId) {
    auto it = TemplateDic.find(templateId);
    return it == TemplateDic.end() ? nullptr : &it->second;
}

// The first match in templateOrder wins when two templates share a name. Callers test the result
// with id > 0, which also turns away the -1 for no match.
int FoodItemSystem::GetTemplateIdByName(const std::string& foodName) const {
    for (int id : templateOrder) {
        auto it = TemplateDic.find(id);
        if (it != TemplateDic.end() && it->second.itemName == foodName) return id;
    }
    return -1;
}

// The template's flag lasts for this run only, as the save holds instances; the new instance is
// what makes the food stay owned.
void FoodItemSystem::AddFoodToBag(int templateId) {
    FoodItem* t = GetFoodTemplate(templateId);
    if (!t) return;
    t->inBag = true;
    AddFoodInstance(templateId);
    SaveInstanceDic();
}

// Counts instances per template first, then sorts the counts into rarities. Three instances of
// template 7 and one of template 9, both of rarity 2, give two entries under key 2 with counts 3
// and 1. Keys 1 to 3 exist even when empty.
std::map<int, std::vector<FoodItemSystem::BagFoodData>> FoodItemSystem::GetBagFoodsByRarity() const {
    std::map<int, std::vector<BagFoodData>> result{{1, {}}, {2, {}}, {3, {}}};
    std::vector<std::pair<int, int>> counts;  // (templateId, count) in order of first appearance
    for (auto& [id, inst] : InstanceDic.InstanceDict) {
        auto it =
            std::find_if(counts.begin(), counts.end(), [&inst = inst](auto& c) { return c.first == inst.templateId; });
        if (it == counts.end())
            counts.emplace_back(inst.templateId, 1);
        else
            ++it->second;
    }
    for (auto& [templateId, count] : counts) {
        const FoodItem* t = GetFoodTemplate(templateId);
        // Foods without a template, or with a rarity outside 1 to 3, are left out instead of
        // creating a fourth key.
        if (!t || t->rarityLV < 1 || t->rarityLV > 3) continue;
        result[t->rarityLV].emplace_back(templateId, t->itemName, t->itemDesc, t->rarityLV, count);
    }
    return result;
}

void FoodItemSystem::ClearAllInstancesPublic() {
    ClearAllInstances();
}

void FoodItemSystem::ClearAllInstances() {
    InstanceDic.InstanceDict.clear();
    // Numbering starts again at 1, so an id kept from before this call may afterwards name a
    // different food.
    InstanceDic.NextInstanceId = 1;
    // The flags have to be restored before AddInitialInstances, which reads them. Otherwise foods
    // picked during the last game would join the new starting stock.
    for (auto& [id, t] : TemplateDic) {
        auto initial = TemplateInitialInBag.find(id);
        if (initial != TemplateInitialInBag.end()) t.inBag = initial->second;
    }
    AddInitialInstances();
    SaveInstanceDic();
    Log::Info("[FoodItemSystem] 已清理所有实例并恢复初始状态，数量: {0}", InstanceDic.InstanceDict.size());
}

void FoodItemSystem::PrintAllInstances() const {
    Log::Info("====== 所有食物实例 ======");
    int inBagCount = 0;
    for (auto& [id, inst] : InstanceDic.InstanceDict) {
        Log::Info("实例ID:{0} | 模板:{1} | 名称:{2} | inBag:{3}", inst.instanceId, inst.templateId,
                  inst.itemName, inst.inBag);
        if (inst.inBag) ++inBagCount;
    }
    Log::Info("总数: {0}, inBag=true: {1}", InstanceDic.InstanceDict.size(), inBagCount);
    Log::Info("==========================");
}

void FoodItemSystem::SetAllFoodRaycastEnabled(bool enabled) {
    for (auto& [plate, drag] : FoodItemDrags)
        if (drag) drag->SetRaycastEnabled(enabled);
}

// Worked out from the pieces' merging flags at each call, so there is no separate counter that
// could fall out of step with them.
bool FoodItemSystem::IsBoardAnimating() const {
    for (auto& [plate, drag] : FoodItemDrags)
        if (drag && drag->merging) return true;
    return false;
}

void FoodItemSystem::BoardAnimationChanged() {
    if (MainViewPanel* main = OpenMainView()) main->RefreshControls();
}

// An index outside the grid gives (0, 0), which a caller cannot tell from a real position.
Vector2 FoodItemSystem::GetGridPos(int gridIndex) const {
    auto it = gridDict.find(gridIndex);
    return it == gridDict.end() ? Vector2{0, 0} : it->second.pos;
}

// ---- gold labels ----

void FoodItemSystem::InstantiateRewardGold(GameObject* parent) {
    // A plate gets a label only if its instance exists and its piece already stands in
    // FoodItemDrags, so the pieces must have been loaded before this runs.
    RewardGoldDict.clear();
    Ref<GameObject> parentRef = parent;
    for (auto& [plate, instanceId] : CurrentRoundFood) {
        const FoodInstance* inst = GetFoodInstance(instanceId);
        auto piece = FoodItemDrags.find(plate);
        if (!inst || piece == FoodItemDrags.end() || !piece->second) continue;
        // Computed now, not when the template arrives. Without the impact system the label shows
        // the food's plain base gold.
        int gold = foodImpactSystem ? foodImpactSystem->CalculateFinalGold(plate) : inst->baseOut;
        Ref<FoodItemDrag> drag = piece->second;
        int gridIndex = plate;
        WithTemplate(PrefabsPath::rewardGold, [this, parentRef, drag, gold, gridIndex](const Template* tmpl) {
            GameObject* go = PoolManager::Instance().GetObj(tmpl);
            if (!go) return;
            go->SetParent(parentRef.get(), false);
            // The piece may be gone once the template has arrived; the label is then placed from
            // the origin and bound to nothing.
            Vector3 foodPos = drag ? drag->transform().localPosition() : Vector3{};
            go->transform().SetLocalPosition(Vector3{foodPos.x, foodPos.y - 100.0f, foodPos.z});
            go->transform().SetLocalScale(Vector3{1.3f, 1.3f, 0});
            RewardGold* label = go->GetOrAddComponent<RewardGold>();
            label->Init(gold, gridIndex);
            // Boosted means more than the food's own base: with a base of 10, a gold of 15 counts,
            // while 10 or 8 does not.
            label->SetBoosted(drag && gold > drag->baseOut);
            if (UIFollow* follow = go->GetComponent<UIFollow>())
                follow->Bind(drag ? drag->gameObject() : nullptr);
            // Each label is kept twice: the list serves steps that go through all labels, the
            // dictionary finds one by its plate. RecycleRewardGold has to remove it from both.
            RewardGoldList.push_back(label);
            RewardGoldDict[gridIndex] = label;
        });
    }
}

// foodImpactSystem is used without a test here, so the caller has to check it first, as both
// refresh methods do. A plate without a label is skipped.
void FoodItemSystem::RefreshGoldLabel(int plate) {
    int gold = foodImpactSystem->CalculateFinalGold(plate);
    auto label = RewardGoldDict.find(plate);
    if (label == RewardGoldDict.end() || !label->second) return;
    label->second->UpdateGold(gold);
    auto piece = FoodItemDrags.find(plate);
    label->second->SetBoosted(piece != FoodItemDrags.end() && piece->second && gold > piece->second->baseOut);
}

void FoodItemSystem::RefreshAllGoldDisplay() {
    if (!foodImpactSystem) return;
    for (auto& [plate, instanceId] : CurrentRoundFood) RefreshGoldLabel(plate);
}

// A change on one plate can alter the gold of its neighbours, so their labels are worked out again
// too. Neighbours without a food today are passed over.
void FoodItemSystem::RefreshGoldDisplayAround(int gridIndex) {
    if (!foodImpactSystem) return;
    std::vector<int> plates{gridIndex};
    for (int n : foodImpactSystem->GetSlotAroundId(gridIndex)) plates.push_back(n);
    for (int plate : plates)
        if (CurrentRoundFood.count(plate)) RefreshGoldLabel(plate);
}

void FoodItemSystem::RecycleRewardGold(int gridIndex) {
    auto it = RewardGoldDict.find(gridIndex);
    if (it == RewardGoldDict.end()) return;
    // Copied before the erase, which destroys the map entry; the label is still needed to find it
    // in the list and to return it to the pool.
    Ref<RewardGold> label = it->second;
    RewardGoldDict.erase(it);
    RewardGoldList.erase(std::remove_if(RewardGoldList.begin(), RewardGoldList.end(),
                                        [&](const Ref<RewardGold>& r) { return r.SameAs(label); }),
                         RewardGoldList.end());
    if (label) PoolManager::Instance().PushObj(PrefabsPath::rewardGold, label->gameObject());
}

// Sends the labels off in plate order, label k starting k * interval seconds after the first. With
// 0.15 and four labels the starts are 0, 0.15, 0.3 and 0.45 s.
void FoodItemSystem::DropGold(float interval) {
    std::vector<int> plates;
    for (auto& [plate, label] : RewardGoldDict) plates.push_back(plate);  // the map is sorted
    for (size_t k = 0; k < plates.size(); ++k) {
        Ref<RewardGold> label = RewardGoldDict[plates[k]];
        if (k == 0) {
            if (label) label->MoveToTarget(Vector2{0, 0}, 0.5f);
            continue;
        }
        // The callback holds only the label's Ref and nothing of this system, so it works even
        // after ClearCurrentRound has emptied the maps.
        Timer::StartSecondsTimer(static_cast<float>(k) * interval, [label] {
            if (label) label->MoveToTarget(Vector2{0, 0}, 0.5f);
        });
    }
}

// Cuts the labels loose from their pieces, so they stay at the plates while the foods move to the
// end position.
void FoodItemSystem::UnBindGoldParent() {
    for (auto& label : RewardGoldList)
        if (label)
            if (UIFollow* follow = label->GetComponent<UIFollow>()) follow->Unbind();
}

// ---- helpers ----

void FoodItemSystem::After(float seconds, std::function<void()> fn) {
    // With no time to wait, fn runs inside this call, before After returns. A settlement step with
    // nothing to show therefore passes straight to the next one.
    if (seconds <= 0) {
        fn();
        return;
    }
    // The weak pointer expires together with this system's alive, so a timer that fires later does
    // nothing instead of using a destroyed object.
    std::weak_ptr<char> life = alive;
    Timer::StartSecondsTimer(seconds, [life, fn = std::move(fn)] {
        if (!life.expired()) fn();
    });
}

void FoodItemSystem::WithTemplate(const std::string& name, std::function<void(const Template*)> fn) {
    // fn may run after the caller has returned, and not at all when the template does not load or
    // this system is gone. A callback therefore has to test again whatever it captured.
    std::weak_ptr<char> life = alive;
    ResourcesManager::LoadAsync<Template>(name, [life, fn = std::move(fn)](const Template* tmpl) {
        if (!life.expired() && tmpl) fn(tmpl);
    });
}

// Null also when the panel exists but is hidden. Code that must work on a hidden panel, such as
// recycling, reads uiModel directly.
MainViewPanel* FoodItemSystem::OpenMainView() const {
    MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr;
    return main && main->gameObject()->activeInHierarchy() ? main : nullptr;
}

TopViewPanel* FoodItemSystem::OpenTopView() const {
    TopViewPanel* top = uiModel ? uiModel->TopViewPanel.get() : nullptr;
    return top && top->gameObject()->activeInHierarchy() ? top : nullptr;
}

void FoodItemSystem::TransitionTo(const std::string& state) {
    if (fsmManager) fsmManager->Transition(state);
}

// ---- the offer ----

std::vector<SelectableFoodData> FoodItemSystem::GetSelectableFoodItems(int maxCount) {
    // Works in three stages: collect the foods whose round has come, roll each one's chance, then
    // draw from those that passed. Failed foods fill the gaps, so fewer than maxCount come back
    // only when fewer are eligible.
    int r = playerModel ? playerModel->TotalRounds.Value() : 1;
    std::vector<const FoodItem*> eligible, passed;
    for (int id : templateOrder) {
        const FoodItem* t = GetFoodTemplate(id);
        // probabilityTimer is the first round in which a food may be offered: 3 admits it from
        // total round 3 on, and 0 or less keeps it out for good.
        if (t && t->probabilityTimer >= 1 && t->probabilityTimer <= r) eligible.push_back(t);
    }
    // A roll at or below the probability passes: with 30, a roll of 30 is in and 31 is out.
    for (const FoodItem* t : eligible)
        if (Platform::Random().Range(1, 100) <= t->probability) passed.push_back(t);
    Log::Info("[FoodItemSystem] 可选食物: 符合轮次={0}, 通过概率={1}, 当前轮次={2}", eligible.size(),
              passed.size(), r);
    // With five eligible foods, one passed and maxCount 3, two of the four that failed are added
    // at random. Probability thus decides who comes first, not how many choices there are.
    if (static_cast<int>(passed.size()) < maxCount && !eligible.empty()) {
        std::vector<const FoodItem*> rest;
        for (const FoodItem* t : eligible)
            if (std::find(passed.begin(), passed.end(), t) == passed.end()) rest.push_back(t);
        while (static_cast<int>(passed.size()) < maxCount && !rest.empty()) {
            int k = Platform::Random().Range(0, static_cast<int>(rest.size()) - 1);
            passed.push_back(rest[k]);
            rest.erase(rest.begin() + k);
        }
        Log::Info("[FoodItemSystem] 候选不足，已补充到: {0}", passed.size());
    }
    std::vector<SelectableFoodData> result;
    while (static_cast<int>(result.size()) < maxCount && !passed.empty()) {
        // Drawn without putting back, so a food appears once in an offer, and the top-ups do not
        // always stand last.
        int k = Platform::Random().Range(0, static_cast<int>(passed.size()) - 1);
        result.emplace_back(*passed[k]);
        passed.erase(passed.begin() + k);
    }
    return result;
}

void FoodItemSystem::ShowSelectItemPanel(bool shouldUnlockGrid) {
    std::vector<SelectableFoodData> foods = GetSelectableFoodItems(3);
    if (foods.empty()) {
        // With nothing to offer, no panel opens that could carry the game on, so the next step has
        // to be started here.
        Log::Info("[FoodItemSystem] 没有可选食物，跳过选择界面");
        if (shouldUnlockGrid)
            TryUnlockNextGridAndContinue();
        else
            TransitionTo("GameShowAniState");
        return;
    }
    if (UIManager* ui = UIManager::Instance())
        ui->ShowUI<SelectItemPanel>(SelectItemPanelData{std::move(foods), shouldUnlockGrid});
}

// Each path leads to GameShowAniState once. When a plate is opened, the animation's callback makes
// the transition and the return skips the one at the end; otherwise the last line makes it.
void FoodItemSystem::TryUnlockNextGridAndContinue() {
    if (playerModel && playerModel->AddRentPaidAndCheckUnlock()) {
        if (playerModel->GetUnlockedGrids().size() >= static_cast<size_t>(gridCnt)) {
            Log::Info("[FoodItemSystem] 所有格子都已解锁");
        } else {
            int next = -1;
            // Finds the lowest locked plate; the loop stops as soon as next is set.
            for (int i = 0; i < gridCnt && next < 0; ++i)
                if (!playerModel->IsGridUnlocked(i)) next = i;
            if (MainViewPanel* main = OpenMainView(); main && next >= 0) {
                Log::Info("[FoodItemSystem] 解锁格子: {0}", next);
                main->UnlockGridWithAnimation(next, [this] { TransitionTo("GameShowAniState"); });
                return;
            }
        }
    }
    TransitionTo("GameShowAniState");
}

// ---- the day's draw and show ----

void FoodItemSystem::RandomSelectFood() {
    // Emptied first, so the early returns below leave an empty board instead of yesterday's foods.
    CurrentRoundFood.clear();
    std::vector<int> owned;
    for (auto& [id, inst] : InstanceDic.InstanceDict)
        if (inst.inBag) owned.push_back(id);
    if (owned.empty()) return;
    std::vector<int> plates = playerModel ? playerModel->GetUnlockedGrids() : std::vector<int>{};
    if (plates.empty()) {
        Log::Warning("[FoodItemSystem] 没有已解锁的格子！");
        return;
    }
    // The smaller number limits the draw: 12 foods and 5 plates fill all five, while 3 foods and 5
    // plates leave two empty.
    size_t n = std::min(owned.size(), plates.size());
    std::vector<int> picked;
    for (size_t i = 0; i < n; ++i) {
        int k = Platform::Random().Range(0, static_cast<int>(owned.size()) - 1);
        picked.push_back(owned[k]);
        // Removing each pick keeps one instance from standing on two plates. The plates are
        // treated the same way below, so no plate receives two foods.
        owned.erase(owned.begin() + k);
    }
    for (int id : picked) {
        int k = Platform::Random().Range(0, static_cast<int>(plates.size()) - 1);
        CurrentRoundFood[plates[k]] = id;
        plates.erase(plates.begin() + k);
    }
    Log::Info("[FoodItemSystem] 本回合选中食物数量: {0}", CurrentRoundFood.size());
}

// Doubles the time scale only when asked to and when the player has fastSettlement on. Passing
// false restores 1 in either case, so each show that raises the pace must end with such a call.
void FoodItemSystem::SetShowPace(bool fast) {
    if (Engine* engine = Engine::Current())
        engine->SetTimeScale(fast && playerModel && playerModel->fastSettlement ? 2.0f : 1.0f);
}

void FoodItemSystem::InstantiateCurrFood(GameObject* parent) {
    // The pace raised here is lowered again at the end of MoveFoodToSlot, which therefore has to
    // follow.
    SetShowPace(true);
    RandomSelectFood();
    FoodItemDrags.clear();
    Ref<GameObject> parentRef = parent;
    for (auto& [plate, instanceId] : CurrentRoundFood) {
        if (!GetFoodInstance(instanceId)) continue;
        int gridIndex = plate, id = instanceId;
        WithTemplate(PrefabsPath::Item, [this, parentRef, gridIndex, id](const Template* tmpl) {
            // Looked up again by id, because the food may have been removed while the template was
            // loading; a pointer taken in the loop could be stale by now.
            const FoodInstance* inst = GetFoodInstance(id);
            if (!inst) return;
            GameObject* go = PoolManager::Instance().GetObj(tmpl);
            if (!go) return;
            go->SetParent(parentRef.get(), false);
            go->transform().SetLocalScale(Vector3{1.5f, 1.5f, 1.5f});
            go->transform().SetLocalPosition(Vector3{startPos.x, startPos.y, 0});
            if (CanvasGroup* group = go->GetComponent<CanvasGroup>()) {
                // A pooled copy may still carry a fade from its last use. It is killed before
                // alpha is set, or it would go on changing the value.
                Tweens::Kill(group);
                group->SetAlpha(1);
                group->SetBlocksRaycasts(true);
                Tweens::Kill(go);
            }
            // Template ids start at 1 and pictures at 0, so template 7 shows picture 6.
            if (FoodItemSprite* sprite = go->GetComponent<FoodItemSprite>())
                sprite->SetSprite(inst->templateId - 1);
            FoodItemDrag* drag = go->GetOrAddComponent<FoodItemDrag>();
            // Comes before the new values are copied in: a piece pooled after a self-destruction
            // still has leaving set and would take no input.
            drag->ResetForDay();
            drag->InitFromInstance(GetGridPos(gridIndex), inst, gridIndex);
            FoodItemDrags[gridIndex] = drag;
            if (Image* image = go->GetComponent<Image>()) image->SetNativeSize();
        });
    }
}

// Brings the day on stage by time: the foods glide for 0.8 s, the labels are made at 1 s, and the
// controls and normal pace return 0.3 s after that.
void FoodItemSystem::MoveFoodToSlot() {
    GameAudio::PlayEffect(AudioDef::FxSound::showfood, playerModel);
    for (auto& [plate, instanceId] : CurrentRoundFood) {
        auto piece = FoodItemDrags.find(plate);
        if (piece == FoodItemDrags.end() || !piece->second) continue;
        Vector2 pos = GetGridPos(plate);
        LocalMove(piece->second->gameObject(), Vector3{pos.x, pos.y, 0}, 0.8f).SetEase(Ease::OutQuad);
    }
    SelectAndMoveNpcIn();
    // Operating is switched off while the foods are in flight, so none is picked up before it has
    // reached its plate.
    if (MainViewPanel* main = OpenMainView()) main->SetCanOperate(false);
    // Later than the 0.8 s glide on purpose: each label takes its position from where its piece
    // stands.
    After(1.0f, [this] {
        MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr;
        InstantiateRewardGold(main ? main->ItemContent.get() : nullptr);
        After(0.3f, [this] {
            SetShowPace(false);
            if (MainViewPanel* open = OpenMainView()) open->SetCanOperate(true);
        });
    });
}

// ---- customers ----

void FoodItemSystem::SelectAndMoveNpcIn() {
    MainViewPanel* main = OpenMainView();
    if (!main || main->npc.empty()) {
        Log::Info("[FoodItemSystem] 没有可用的NPC");
        return;
    }
    // Choices that are only for show draw from ShowRandom; those that affect the game, such as
    // foods, plates and rolls, use Random.
    int k = Platform::ShowRandom().Range(0, static_cast<int>(main->npc.size()) - 1);
    currentNpc = main->npc[k];
    NpcStateAnime* figure = currentNpc.get();
    if (!figure) {
        Log::Info("[FoodItemSystem] 选中的NPC为空");
        return;
    }
    figure->ResetToInitialPosition();
    // The walk takes 1.5 s, and the Ref tells the callback whether the figure still exists by
    // then.
    Ref<NpcStateAnime> self = figure;
    figure->MoveToStopPosition(1.5f, [self] {
        if (NpcStateAnime* f = self.get()) {
            f->state = NpcStateAnime::State::idle;
            f->index = 0;
        }
    });
}

// Without a current customer onComplete runs at once, so a chain hung on it goes on either way. It
// may be null.
void FoodItemSystem::MakeNpcLeave(std::function<void()> onComplete) {
    NpcStateAnime* figure = currentNpc.get();
    if (!figure) {
        if (onComplete) onComplete();
        return;
    }
    std::weak_ptr<char> life = alive;
    figure->Leave(1.5f, [this, life, onComplete = std::move(onComplete)] {
        if (life.expired()) return;
        Log::Info("[FoodItemSystem] NPC已离开并重置位置");
        // Cleared before onComplete, so a continuation that brings in the next customer does not
        // have its choice wiped afterwards.
        currentNpc.Reset();
        if (onComplete) onComplete();
    });
}

// Reads the main view without a test, so the caller has to make sure uiModel and its panel exist,
// as both callers below do.
void FoodItemSystem::ResetNpcs() {
    MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr;
    for (auto& figure : main->npc)
        if (figure) figure->ResetToInitialPosition();
}

void FoodItemSystem::ResetAllNpcs() {
    if (!uiModel || !uiModel->MainViewPanel) return;
    ResetNpcs();
    currentNpc.Reset();
    Log::Info("[FoodItemSystem] 所有NPC已重置到初始位置");
}

// Unlike ResetAllNpcs, this forgets the current customer even when there is no main view to reset
// the figures in.
void FoodItemSystem::ResetAllNpcPositions() {
    currentNpc.Reset();
    if (!uiModel || !uiModel->MainViewPanel) return;
    ResetNpcs();
    Log::Info("[FoodItemSystem] 所有NPC位置已重置");
}

// ---- end of a day ----

void FoodItemSystem::GoToNextRound() {
    if (!playerModel) return;
    // Moves the day count on before the top view shows it. CheckGameEndOrContinue reads the same
    // count, so settlement calls it after this.
    playerModel->NextRound();
    if (TopViewPanel* top = OpenTopView()) top->UpdateRemainDay(playerModel->RemainingRounds.Value());
}

// Only forgets the references and returns nothing to the pool. At the end of a settlement the
// pieces get there through MoveFoodToEndWithScale; to break a day off, use RecycleAllObjects.
void FoodItemSystem::ClearCurrentRound() {
    CurrentRoundFood.clear();
    FoodItemDrags.clear();
    RewardGoldList.clear();
    RewardGoldDict.clear();
    Log::Info("[FoodItemSystem] 当前回合数据已清理");
}

void FoodItemSystem::RecycleAllObjects() {
    Log::Info("[FoodItemSystem] 开始回收所有预制体");
    SetShowPace(false);
    // Stops running animations first, so none goes on moving or fading an object that is about to
    // be pooled.
    Tweens::KillAll();
    // The pieces and labels of this moment; a new day may fill the maps before the loads arrive.
    std::vector<Ref<FoodItemDrag>> pieces;
    for (auto& [plate, piece] : FoodItemDrags) pieces.push_back(piece);
    std::vector<Ref<RewardGold>> labels = RewardGoldList;
    // And whatever else stands in the item container: a merge's source still fading out, a label
    // that lost its plate.
    MainViewPanel* main = uiModel ? uiModel->MainViewPanel.get() : nullptr;
    if (GameObject* content = main ? main->ItemContent.get() : nullptr) {
        std::vector<FoodItemDrag*> strayPieces;
        content->GetComponentsInChildren<FoodItemDrag>(strayPieces);
        // Pieces already taken from the map are left out, so each object stands in the list once.
        for (FoodItemDrag* p : strayPieces)
            if (std::none_of(pieces.begin(), pieces.end(), [p](auto& r) { return r.get() == p; }))
                pieces.push_back(p);
        std::vector<RewardGold*> strayLabels;
        content->GetComponentsInChildren<RewardGold>(strayLabels);
        for (RewardGold* g : strayLabels)
            if (std::none_of(labels.begin(), labels.end(), [g](auto& r) { return r.get() == g; }))
                labels.push_back(g);
    }
    WithTemplate(PrefabsPath::Item, [this, pieces](const Template* tmpl) {
        // Only active pieces are pushed. An inactive one is already back, and a second push could
        // hand the same object out twice.
        for (auto& piece : pieces)
            if (piece && piece->gameObject()->activeSelf())
                PoolManager::Instance().PushObj(tmpl, piece->gameObject());
        // Erases just the plates that still hold one of the collected pieces. Entries that a new
        // day has made in the meantime stay.
        for (auto it = FoodItemDrags.begin(); it != FoodItemDrags.end();)
            it = std::any_of(pieces.begin(), pieces.end(), [&](auto& p) { return p.SameAs(it->second); })
                     ? FoodItemDrags.erase(it)
                     : std::next(it);
        Log::Info("[FoodItemSystem] 食物预制体已回收");
    });
    WithTemplate(PrefabsPath::rewardGold, [this, labels](const Template* tmpl) {
        for (auto& label : labels) {
            if (!label) continue;
            // Unbound before pooling, or the label would keep its tie to the old piece into its
            // next use.
            if (UIFollow* follow = label->GetComponent<UIFollow>()) follow->Unbind();
            if (label->gameObject()->activeSelf()) PoolManager::Instance().PushObj(tmpl, label->gameObject());
        }
        std::erase_if(RewardGoldList, [&](const Ref<RewardGold>& r) {
            return std::any_of(labels.begin(), labels.end(), [&](auto& l) { return l.SameAs(r); });
        });
        Log::Info("[FoodItemSystem] 金币预制体已回收");
    });
    // Done at once and not in the callbacks above, which may come when a new day has already
    // filled these maps.
    CurrentRoundFood.clear();
    RewardGoldDict.clear();
    ResetAllNpcPositions();
    // The state machine starts over only when the round data and the customers are reset.
    if (fsmManager) fsmManager->Run("GameReadyState");
    Log::Info("[FoodItemSystem] 所有预制体回收完成");
}

// ---- settlement ----

namespace {
// More new foods at once than plates on the board is no recipe but a broken table or save.
constexpr int kMaxSelfMadeFoods = 20;
}  // namespace

// The calls are nested because a step's length is known only once it has run. Their order matters:
// a timer at 1 is counted down to 0 and takes effect in the same settlement, and a food that
// destroys itself leaves the maps 0.3 s into the 1.1 s wait, so it no longer rolls for self-made
// food.
void FoodItemSystem::StartSettlement() {
    SetShowPace(true);
    if (playerModel) playerModel->BeginSettlement();
    if (NpcStateAnime* figure = currentNpc.get()) {
        figure->state = NpcStateAnime::State::eat;
        figure->index = 0;
    }
    After(DecreaseAllTimersWithAnimation(), [this] {
        After(ProcessDelayOutputWithAnimation(), [this] {
            After(ProcessSelfDestroyWithAnimation(), [this] {
                After(ProcessSelfMadeWithAnimation(), [this] {
                    EndFoodItem(0.12f);
                    // Counted before the wait, as the sizes decide how long the closing show
                    // lasts.
                    int n = static_cast<int>(CurrentRoundFood.size());
                    int m = static_cast<int>(RewardGoldDict.size());
                    // a covers the foods leaving and b the labels dropping, so 0.12 and 0.15 have
                    // to match the intervals given to EndFoodItem and DropGold. Five foods and
                    // five labels give a = 1.38 and b = 1.6, and with the extra 0.5 the day closes
                    // after 3.48 s.
                    float a = n >= 1 ? 0.9f + 0.12f * static_cast<float>(n - 1) : 0.9f;
                    float b = m >= 1 ? 1.0f + 0.15f * static_cast<float>(m - 1) : 1.0f;
                    After(a + b + 0.5f, [this] {
                        SetShowPace(false);
                        if (MainViewPanel* main = OpenMainView(); main && playerModel) {
                            // The day's result is read before GoToNextRound and the end check move
                            // the game on. The missing amount stops at 0: with 120 gold against a
                            // target of 100 it is 0, not -20.
                            int gold = playerModel->PlayerGold.Value();
                            main->ShowDayResult(gold - playerModel->GoldBeforeSettlement,
                                                std::max(0, playerModel->TargetGold.Value() - gold));
                        }
                        ClearCurrentRound();
                        GoToNextRound();
                        CheckGameEndOrContinue();
                    });
                });
            });
        });
    });
}

// Takes the scale found at the call as the resting one, so it must not start while another pulse
// runs on the same object. A food at 1.5 grows to 1.95 and returns to 1.5.
void FoodItemSystem::PlayFoodScaleAnimation(GameObject* foodObj, float duration) {
    if (!foodObj) return;
    Vector3 rest = foodObj->transform().localScale();
    Ref<GameObject> obj = foodObj;
    Scale(foodObj, rest * 1.3f, duration / 2).OnComplete([obj, rest, duration] {
        if (obj) Scale(obj.get(), rest, duration / 2);
    });
}

// Counts only foods standing on plates; the rest of the bag waits. Each timer runs only if its
// payout or chance is at least 1 and stops at 0. The result lists the plates where something
// changed.
std::vector<int> FoodItemSystem::CountDownTimers() {
    std::vector<int> noted;
    for (auto& [plate, id] : CurrentRoundFood) {
        FoodInstance* inst = GetFoodInstance(id);
        if (!inst) continue;
        bool changed = false;
        if (inst->delayOut >= 1 && inst->delayTimer >= 1) --inst->delayTimer, changed = true;
        if (inst->selfDestroyPro >= 1 && inst->selfDestroyTimer >= 1)
            --inst->selfDestroyTimer, changed = true;
        if (inst->selfMadePro >= 1 && inst->selfMadeTimer >= 1) --inst->selfMadeTimer, changed = true;
        if (changed) noted.push_back(plate);
    }
    SaveInstanceDic();
    return noted;
}

float FoodItemSystem::DecreaseAllTimersWithAnimation() {
    std::vector<int> noted = CountDownTimers();
    for (int plate : noted) {
        auto piece = FoodItemDrags.find(plate);
        if (piece == FoodItemDrags.end() || !piece->second) continue;
        FoodItemDrag* drag = piece->second;
        // Not tested for null, because CountDownTimers lists only plates whose instance it found.
        const FoodInstance* inst = GetFoodInstance(CurrentRoundFood[plate]);
        PlayFoodScaleAnimation(drag->gameObject(), 0.4f);
        // The piece works on copies of the instance's values, so the new counts must be handed
        // over before the texts are redrawn.
        drag->delayTimer = inst->delayTimer;
        drag->selfDestroyTimer = inst->selfDestroyTimer;
        drag->selfMadeTimer = inst->selfMadeTimer;
        drag->UpdateAllTimerDisplayWithColor(0.4f);
    }
    // 0.6 s leaves a short rest after the 0.4 s animation, so the next pulse starts from the
    // resting scale. With nothing counted down there is no wait.
    return noted.empty() ? 0 : 0.6f;
}

std::vector<int> FoodItemSystem::TakeDelayedOutputs() {
    std::vector<int> noted;
    for (auto& [plate, id] : CurrentRoundFood) {
        FoodInstance* inst = GetFoodInstance(id);
        // Due means a payout of at least 1 and a timer at 0 or below, so a food whose template
        // count is 0 pays at each settlement it spends on a plate.
        if (!inst || inst->delayOut < 1 || inst->delayTimer > 0) continue;
        noted.push_back(plate);
        // Refilled in the same step as the payout. A template count of 3 goes 2, 1, 0 and pays on
        // the third day on a plate.
        if (const FoodItem* t = GetFoodTemplate(inst->templateId)) inst->delayTimer = t->delayTimer;
    }
    SaveInstanceDic();
    return noted;
}

float FoodItemSystem::ProcessDelayOutputWithAnimation() {
    std::vector<int> noted = TakeDelayedOutputs();
    for (int plate : noted) {
        auto piece = FoodItemDrags.find(plate);
        if (piece != FoodItemDrags.end() && piece->second)
            PlayFoodScaleAnimation(piece->second->gameObject(), 0.5f);
        auto label = RewardGoldDict.find(plate);
        const FoodInstance* inst = GetFoodInstance(CurrentRoundFood[plate]);
        // The payout is added to the label's amount: 20 on the label and a delayOut of 50 make 70.
        // Saturating::Add keeps a huge sum at the limit.
        if (label != RewardGoldDict.end() && label->second && inst)
            label->second->UpdateGold(Saturating::Add(label->second->currentGold, inst->delayOut));
    }
    return noted.empty() ? 0 : 0.7f;
}

// A roll at or below selfDestroyPro destroys: with 30, a roll of 30 does and 31 does not. A hit is
// only noted here, and the food changes or goes when its fade ends. A miss starts the timer again
// from the template.
std::vector<FoodItemSystem::SelfDestroyRoll> FoodItemSystem::RollSelfDestroy() {
    std::vector<SelfDestroyRoll> noted;
    for (auto& [plate, id] : CurrentRoundFood) {
        FoodInstance* inst = GetFoodInstance(id);
        if (!inst || inst->selfDestroyTimer > 0 || inst->selfDestroyPro < 1) continue;
        if (Platform::Random().Range(1, 100) <= inst->selfDestroyPro) {
            // The gold is settled together with the roll, so the animation only has to pay out a
            // fixed amount.
            int gold = CSVDataManager::ParseCountRange(inst->selfDestroyOut);
            noted.push_back({plate, id, inst->selfDestroyEvolution, gold});
        } else if (const FoodItem* t = GetFoodTemplate(inst->templateId)) {
            inst->selfDestroyTimer = t->selfDestroyTimer;
        }
    }
    SaveInstanceDic();
    return noted;
}

float FoodItemSystem::ProcessSelfDestroyWithAnimation() {
    std::vector<SelfDestroyRoll> noted = RollSelfDestroy();
    for (const SelfDestroyRoll& n : noted) {
        auto piece = FoodItemDrags.find(n.plate);
        if (piece != FoodItemDrags.end() && piece->second)
            PlaySelfDestroyAnimation(piece->second, n.instanceId, n.evolution, n.gold, n.plate);
    }
    // Longer than the 0.6 s an evolving food needs to fade out and in, so the data changes made
    // between the fades are done before self-made foods are rolled.
    return noted.empty() ? 0 : 1.1f;
}

// Turns the instance into the named food under its old id, so CurrentRoundFood stays right.
// Returns false and changes nothing if the name has no template or the instance is gone. Saving is
// left to the caller.
bool FoodItemSystem::EvolveDestroyed(int instanceId, const std::string& evolutionFood) {
    int id = GetTemplateIdByName(evolutionFood);
    const FoodItem* t = id > 0 ? GetFoodTemplate(id) : nullptr;
    FoodInstance* inst = GetFoodInstance(instanceId);
    if (!t || !inst) return false;
    EvolveFoodInstance(*inst, *t);
    return true;
}

// Takes the food out of the save and out of both maps, so later steps pass its plate over. The
// gold label keeps its entry, and its gold still drops at the end.
void FoodItemSystem::RemoveDestroyed(int gridIndex, int instanceId) {
    RemoveFoodInstance(instanceId);
    FoodItemDrags.erase(gridIndex);
    CurrentRoundFood.erase(gridIndex);
}

void FoodItemSystem::PlaySelfDestroyAnimation(FoodItemDrag* drag, int instanceId,
                                              const std::string& evolutionFood, int destroyGold,
                                              int gridIndex) {
    if (!drag) return;
    CanvasGroup* group = drag->gameObject()->GetOrAddComponent<CanvasGroup>();
    // The text "0" counts as no evolution, just like no text at all.
    bool evolves = !evolutionFood.empty() && evolutionFood != "0";
    // A pulse or fade still running on the piece would work against the one started below.
    Tweens::Kill(drag->gameObject());
    Tweens::Kill(group);
    Ref<FoodItemDrag> piece = drag;
    Ref<CanvasGroup> groupRef = group;
    std::weak_ptr<char> life = alive;
    Fade(group, 0, 0.3f)
        .OnComplete(
            [this, life, piece, groupRef, instanceId, evolutionFood, evolves, destroyGold, gridIndex] {
                // Tested before anything of this system is touched, since the fade can outlast it.
                if (life.expired()) return;
                auto label = RewardGoldDict.find(gridIndex);
                if (destroyGold > 0 && label != RewardGoldDict.end() && label->second)
                    label->second->UpdateGold(Saturating::Add(label->second->currentGold, destroyGold));
                FoodItemDrag* drag = piece.get();
                if (evolves) {
                    if (drag && EvolveDestroyed(instanceId, evolutionFood)) {
                        // Saved at once: a stop before the settlement's next save would lose it.
                        SaveInstanceDic();
                        const FoodInstance* inst = GetFoodInstance(instanceId);
                        if (auto* sprite = drag->GetComponent<FoodItemSprite>())
                            sprite->SetSprite(inst->templateId - 1);
                        // Passes the piece's own home position, as the food stays on its plate and
                        // only its values change.
                        drag->InitFromInstance(drag->originalPosition, inst, gridIndex);
                    }
                    // Fades back in even if the evolution did not happen: the food is then still
                    // owned and on its plate, and would otherwise stand there unseen.
                    if (groupRef) Fade(groupRef.get(), 1, 0.3f);
                    return;
                }
                RemoveDestroyed(gridIndex, instanceId);
                if (drag) {
                    // Set before the template callback, so the piece takes no input while it waits
                    // to be pooled.
                    drag->leaving = true;
                    Tweens::Kill(drag->gameObject());
                    if (groupRef) {
                        Tweens::Kill(groupRef.get());
                        // The fade ended at 0, so the group is made visible again before the piece
                        // goes to the pool.
                        groupRef->SetAlpha(1);
                    }
                    GameObject* go = drag->gameObject();
                    Ref<GameObject> obj = go;
                    WithTemplate(PrefabsPath::Item, [obj](const Template* tmpl) {
                        // RecycleAllObjects may have pooled the piece while the template was
                        // loading; the active test prevents a second push.
                        if (obj && obj->activeSelf()) PoolManager::Instance().PushObj(tmpl, obj.get());
                    });
                }
                Log::Info("[FoodItemSystem] 食物自销毁并已回收: gridIndex={0}, instanceId={1}", gridIndex,
                          instanceId);
            });
}

// Copies the template's values over the instance, with all timers starting afresh. The instance id
// is left alone. A new template value that instances also carry needs its line here, or an evolved
// food keeps the old one.
void FoodItemSystem::EvolveFoodInstance(FoodInstance& instance, const FoodItem& t) {
    instance.templateId = t.itemId;
    instance.itemName = t.itemName;
    instance.itemDesc = t.itemDesc;
    instance.rarityLV = t.rarityLV;
    instance.probability = t.probability;
    instance.baseOut = t.baseOut;
    instance.delayOut = t.delayOut;
    instance.delayTimer = t.delayTimer;
    instance.selfDestroyTimer = t.selfDestroyTimer;
    instance.selfDestroyPro = t.selfDestroyPro;
    instance.selfDestroyOut = t.selfDestroyOut;
    instance.selfDestroyEvolution = t.selfDestroyEvolution;
    instance.selfMadeTimer = t.selfMadeTimer;
    instance.selfMadePro = t.selfMadePro;
    instance.selfMadeFood = t.selfMadeFood;
    instance.selfMadeFoodCount = t.selfMadeFoodCount;
    instance.isOtherFoodEffect = t.isOtherFoodEffect;
    instance.AddEffect = t.AddEffect;
    instance.MultiplyEffect = t.MultiplyEffect;
    instance.MaxEffectCount = t.MaxEffectCount;
    instance.inBag = true;
}

std::vector<FoodItemSystem::SelfMadeRoll> FoodItemSystem::RollSelfMade() {
    std::vector<SelfMadeRoll> noted;
    // New foods go into the bag and not into CurrentRoundFood, so this loop's map does not change
    // under it, and they can be drawn from the next day on.
    for (auto& [plate, id] : CurrentRoundFood) {
        FoodInstance* inst = GetFoodInstance(id);
        if (!inst || inst->selfMadeTimer > 0 || inst->selfMadePro < 1 || inst->selfMadeFood.empty()) continue;
        if (Platform::Random().Range(1, 100) <= inst->selfMadePro) {
            int count = CSVDataManager::ParseCountRange(inst->selfMadeFoodCount);
            if (count > kMaxSelfMadeFoods || count < 0) {
                Log::Warning("[FoodItemSystem] 自制数量 {0} 超出范围（{1}），按 {2} 个处理", count,
                             inst->selfMadeFoodCount, std::clamp(count, 0, kMaxSelfMadeFoods));
                // A count of 500 becomes 20 and one of -3 becomes 0, so a bad value cannot flood
                // the save with instances.
                count = std::clamp(count, 0, kMaxSelfMadeFoods);
            }
            noted.push_back({plate, inst->selfMadeFood, count});
            int templateId = GetTemplateIdByName(inst->selfMadeFood);
            if (templateId > 0)
                for (int i = 0; i < count; ++i) AddFoodInstance(templateId);
        }
        // Adding foods to the map leaves inst where it is.
        if (const FoodItem* t = GetFoodTemplate(inst->templateId)) inst->selfMadeTimer = t->selfMadeTimer;
    }
    // One write for all foods added above, as AddFoodInstance does not save by itself.
    SaveInstanceDic();
    return noted;
}

float FoodItemSystem::ProcessSelfMadeWithAnimation() {
    std::vector<SelfMadeRoll> noted = RollSelfMade();
    for (const SelfMadeRoll& n : noted) {
        auto piece = FoodItemDrags.find(n.plate);
        if (piece != FoodItemDrags.end() && piece->second)
            PlaySelfMadeAnimation(piece->second->gameObject(), n.food, n.count);
    }
    // The popup takes 1.1 s: 0.4 to rise, 0.5 to stand and 0.2 to shrink. The wait leaves 0.2 s
    // more before the foods leave.
    return noted.empty() ? 0 : 1.3f;
}

void FoodItemSystem::PlaySelfMadeAnimation(GameObject* foodTransform, const std::string& foodName,
                                           int count) {
    if (!foodTransform) return;
    int id = GetTemplateIdByName(foodName);
    Ref<GameObject> food = foodTransform;
    WithTemplate(PrefabsPath::selfMadeFoodItem, [food, id, count](const Template* tmpl) {
        if (!food) return;
        GameObject* go = PoolManager::Instance().GetObj(tmpl);
        if (!go) return;
        // Shares the food's parent, so the food's local position can be used for the popup as it
        // is.
        go->SetParent(food->parent(), false);
        Vector3 at = food->transform().localPosition();
        go->transform().SetLocalPosition(at + Vector3{0, 50, 0});
        go->transform().SetLocalScale(Vector3{0, 0, 0});
        // A name without a template gives -1; the popup then keeps the picture it has.
        if (FoodItemSprite* sprite = go->GetComponentInChildren<FoodItemSprite>(); sprite && id > 0)
            sprite->SetSprite(id - 1);
        if (Text* text = go->GetComponentInChildren<Text>()) text->SetText(fmt::format("+{0}", count));
        Ref<GameObject> popup = go;
        Scale(go, 2.0f, 0.4f);
        LocalMove(go, at + Vector3{0, 130, 0}, 0.4f).OnComplete([popup] {
            if (!popup) return;
            // Shrinks to nothing after a pause and is then pooled. It is given scale 0 again at
            // its next use, so the scale needs no repair here.
            Scale(popup.get(), 0.0f, 0.2f).SetDelay(0.5f).OnComplete([popup] {
                if (popup && popup->activeSelf())
                    PoolManager::Instance().PushObj(PrefabsPath::selfMadeFoodItem, popup.get());
            });
        });
    });
}

void FoodItemSystem::EndFoodItem(float interval) {
    // Has to come before the foods start, or the labels would be carried along to the end
    // position.
    UnBindGoldParent();
    std::vector<Ref<FoodItemDrag>> pieces;
    for (auto& [plate, id] : CurrentRoundFood) {
        auto piece = FoodItemDrags.find(plate);
        if (piece != FoodItemDrags.end() && piece->second) {
            piece->second->HideAllTimerTexts();
            // The pieces are collected by Ref first, as they leave one by one over a time in which
            // the maps may change.
            pieces.push_back(piece->second);
        }
    }
    for (size_t k = 0; k < pieces.size(); ++k) {
        Ref<FoodItemDrag> piece = pieces[k];
        After(static_cast<float>(k) * interval, [this, piece] { MoveFoodToEndWithScale(piece.get()); });
    }
    float p = static_cast<float>(pieces.size());
    // Waits for the last food: five pieces at 0.12 give 0.9 + 4 * 0.12 = 1.38 s, and its own way
    // takes 0.8 s of the 0.9. StartSettlement computes the same time as a.
    After(pieces.empty() ? 0.9f : 0.9f + (p - 1) * interval, [this] {
        MakeNpcLeave(nullptr);
        DropGold(0.15f);
    });
}

void FoodItemSystem::MoveFoodToEndWithScale(FoodItemDrag* drag) {
    if (!drag) return;
    GameObject* go = drag->gameObject();
    Vector3 rest = go->transform().localScale();
    Ref<GameObject> obj = go;
    LocalMove(go, Vector3{endPos.x, endPos.y, 0}, 0.6f).OnComplete([obj, rest] {
        if (!obj) return;
        Scale(obj.get(), 0.0f, 0.2f).OnComplete([obj, rest] {
            if (!obj) return;
            // The piece has shrunk to 0; its scale is put back before pooling, so the next user
            // does not receive an invisible one.
            obj->transform().SetLocalScale(rest);
            if (obj->activeSelf()) PoolManager::Instance().PushObj(PrefabsPath::Item, obj.get());
        });
    });
}

// With days left the next offer opens. On the last day the gold decides, and reaching the target
// exactly is enough.
void FoodItemSystem::CheckGameEndOrContinue() {
    if (!playerModel) return;
    PlayerModel& p = *playerModel;
    int days = p.RemainingRounds.Value(), gold = p.PlayerGold.Value(), target = p.TargetGold.Value(),
        level = p.CurrentLevel.Value();
    if (days > 0) {
        p.EndSettlement();
        ShowSelectItemPanel(false);
        return;
    }
    UIManager* ui = UIManager::Instance();
    if (gold < target) {
        Log::Info("[FoodItemSystem] 金币不够！玩家金币={0}, 目标金币={1}", gold, target);
        if (ui)
            ui->ShowUIByName("CollectNoEnoughMoneyPanel", CollectNoEnoughMoneyPanelData{target, gold, level});
    } else {
        Log::Info("[FoodItemSystem] 金币足够！玩家金币={0}, 目标金币={1}", gold, target);
        // Read only to show the next level's numbers in the panel; the player's values are not
        // changed here.
        auto [nextDays, nextTarget] = GetLevelConfigFromCSV(level + 1);
        if (ui)
            ui->ShowUIByName("CollectEnoughMoneyPanel",
                             CollectEnoughMoneyPanelData{target, nextTarget, nextDays});
    }
}
