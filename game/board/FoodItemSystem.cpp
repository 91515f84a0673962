#include "game/board/FoodItemSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Tweens.h"
#include "game/board/FoodImpactSystem.h"
#include "game/board/FoodItemDrag.h"
#include "game/board/FoodTables.h"
#include "game/board/NpcStateAnime.h"
#include "game/board/RewardGold.h"
#include "game/core/CSVDataManager.h"
#include "game/core/FileName.h"
#include "game/core/GameStates.h"
#include "game/core/GlobalDef.h"
#include "game/core/JsonSaveManager.h"
#include "game/core/PlayerModel.h"
#include "game/core/UIModel.h"
#include "services/PoolManager.h"
#include "services/PrefabsPath.h"
#include "services/ResourcesManager.h"
#include "services/Timer.h"

FoodItemSystem::FoodItemSystem() = default;
FoodItemSystem::~FoodItemSystem() = default;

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
    for (auto& [id, t] : TemplateDic) TemplateInitialInBag[id] = t.inBag;
    Log::Info("[FoodItemSystem] 加载模板完成，数量: {0}", TemplateDic.size());
}

void FoodItemSystem::AddInitialInstances() {
    for (int id : templateOrder)
        if (TemplateDic[id].inBag) AddFoodInstance(id);
}

void FoodItemSystem::LoadOrInitInstanceDic() {
    std::optional<FoodInstanceDic> loaded =
        JsonSaveManager::LoadData<FoodInstanceDic>(FileName::FoodInstanceData);
    if (loaded && !loaded->InstanceDict.empty()) {
        InstanceDic = std::move(*loaded);
        FixInstanceData();
        Log::Info("[FoodItemSystem] 加载实例成功，数量: {0}", InstanceDic.InstanceDict.size());
        return;
    }
    InstanceDic = FoodInstanceDic{};
    AddInitialInstances();
    SaveInstanceDic();
    Log::Info("[FoodItemSystem] 创建初始实例，数量: {0}", InstanceDic.InstanceDict.size());
}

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
        int r = i / column, c = i % column;
        gridDict[i] = FoodGrid(Vector2{120.0f + 260.0f * c, -150.0f - 280.0f * r}, true);
    }
}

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
    if (p.IsFirstLoadLevel.Value()) {
        auto [days, target] = GetLevelConfigFromCSV(p.CurrentLevel.Value());
        p.RemainingRounds.SetValue(days);
        p.TargetGold.SetValue(target);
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

std::optional<std::pair<int, int>> ReadLevelRow(const std::string& id) {
    using namespace GlobalDef;
    auto days = CSVDataManager::GetValueByIDAndColumn(TASKCSV, id, TASK_REMAIN_DAY, ID);
    auto gold = CSVDataManager::GetValueByIDAndColumn(TASKCSV, id, TASK_NEED_GOLD, ID);
    int d = 0, g = 0;
    if (!days || !gold || days->empty() || gold->empty()) return std::nullopt;
    if (!CSVDataManager::TryParseInt(*days, d) || !CSVDataManager::TryParseInt(*gold, g)) return std::nullopt;
    return std::make_pair(d, g);
}

int ClampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::pair<int, int> FoodItemSystem::GetLevelConfigFromCSV(int level) const {
    if (auto row = ReadLevelRow(std::to_string(level))) return *row;
    Log::Warning("[FoodItemSystem] 关卡 {0} 配置未找到，使用默认递增配置", level);
    std::pair<int, int> result{10, 100};
    std::vector<std::string> ids = CSVDataManager::GetAllIDs(GlobalDef::TASKCSV, GlobalDef::ID);
    if (ids.empty()) return result;
    int lastId = 0;
    auto last = ReadLevelRow(ids.back());
    if (!last || !CSVDataManager::TryParseInt(ids.back(), lastId)) return result;
    int64_t d = int64_t{level} - lastId;
    result.first = ClampToInt(last->first + 2 * d);
    result.second = ClampToInt(last->second + 50 * d);
    return result;
}

// ---- instances ----

int FoodItemSystem::AddFoodInstance(int templateId) {
    const FoodItem* t = GetFoodTemplate(templateId);
    if (!t) {
        Log::Error("[FoodItemSystem] 模板不存在: {0}", templateId);
        return -1;
    }
    // A counter behind the stored ids (an old or edited file) must not overwrite a food.
    int id = InstanceDic.NextInstanceId++;
    while (InstanceDic.InstanceDict.count(id)) id = InstanceDic.NextInstanceId++;
    FoodInstance inst(*t, id);
    inst.inBag = true;
    InstanceDic.InstanceDict[id] = std::move(inst);
    return id;
}

void FoodItemSystem::SaveInstanceDic() {
    JsonSaveManager::SaveData(InstanceDic, FileName::FoodInstanceData);
}

bool FoodItemSystem::RemoveFoodInstance(int instanceId) {
    if (InstanceDic.InstanceDict.erase(instanceId) == 0) return false;
    SaveInstanceDic();
    return true;
}

void FoodItemSystem::UpdateFoodInstance(int instanceId, const FoodInstance& instance) {
    auto it = InstanceDic.InstanceDict.find(instanceId);
    if (it == InstanceDic.InstanceDict.end()) return;
    it->second = instance;
    SaveInstanceDic();
}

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

int FoodItemSystem::GetTemplateIdByName(const std::string& foodName) const {
    for (int id : templateOrder) {
        auto it = TemplateDic.find(id);
        if (it != TemplateDic.end() && it->second.itemName == foodName) return id;
    }
    return -1;
}

void FoodItemSystem::AddFoodToBag(int templateId) {
    FoodItem* t = GetFoodTemplate(templateId);
    if (!t) return;
    t->inBag = true;
    AddFoodInstance(templateId);
    SaveInstanceDic();
}

std::map<int, std::vector<FoodItemSystem::BagFoodData>> FoodItemSystem::GetBagFoodsByRarity() const {
    std::map<int, std::vector<BagFoodData>> result{{1, {}}, {2, {}}, {3, {}}};
    std::vector<std::pair<int, int>> counts;  // (templateId, count) in order of first appearance
    for (auto& [id, inst] : InstanceDic.InstanceDict) {
        auto it =
            std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == inst.templateId; });
        if (it == counts.end())
            counts.emplace_back(inst.templateId, 1);
        else
            ++it->second;
    }
    for (auto& [templateId, count] : counts) {
        const FoodItem* t = GetFoodTemplate(templateId);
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
    InstanceDic.NextInstanceId = 1;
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

Vector2 FoodItemSystem::GetGridPos(int gridIndex) const {
    auto it = gridDict.find(gridIndex);
    return it == gridDict.end() ? Vector2{0, 0} : it->second.pos;
}

// ---- gold labels ----

void FoodItemSystem::InstantiateRewardGold(GameObject* parent) {
    RewardGoldDict.clear();
    Ref<GameObject> parentRef = parent;
    for (auto& [plate, instanceId] : CurrentRoundFood) {
        const FoodInstance* inst = GetFoodInstance(instanceId);
        auto piece = FoodItemDrags.find(plate);
        if (!inst || piece == FoodItemDrags.end() || !piece->second) continue;
        int gold = foodImpactSystem ? foodImpactSystem->CalculateFinalGold(plate) : inst->baseOut;
        Ref<FoodItemDrag> drag = piece->second;
        int gridIndex = plate;
        ResourcesManager::LoadAsync<Template>(
            PrefabsPath::rewardGold, [this, parentRef, drag, gold, gridIndex](const Template* tmpl) {
                GameObject* go = PoolManager::Instance().GetObj(tmpl);
                if (!go) return;
                go->SetParent(parentRef.get(), false);
                Vector3 foodPos = drag ? drag->transform().localPosition() : Vector3{};
                go->transform().SetLocalPosition(Vector3{foodPos.x, foodPos.y - 100.0f, foodPos.z});
                Vector3 scale = go->transform().localScale();
                go->transform().SetLocalScale(Vector3{1.3f, 1.3f, scale.z});
                RewardGold* label = go->GetOrAddComponent<RewardGold>();
                label->Init(gold, gridIndex);
                // Following the food item on screen comes with the label's follower widget.
                RewardGoldList.push_back(label);
                RewardGoldDict[gridIndex] = label;
            });
    }
}

void FoodItemSystem::RefreshAllGoldDisplay() {
    if (!foodImpactSystem) return;
    for (auto& [plate, instanceId] : CurrentRoundFood) {
        int gold = foodImpactSystem->CalculateFinalGold(plate);
        auto label = RewardGoldDict.find(plate);
        if (label != RewardGoldDict.end() && label->second) label->second->UpdateGold(gold);
    }
}

void FoodItemSystem::RefreshGoldDisplayAround(int gridIndex) {
    if (!foodImpactSystem) return;
    std::vector<int> plates{gridIndex};
    for (int n : foodImpactSystem->GetSlotAroundId(gridIndex)) plates.push_back(n);
    for (int plate : plates) {
        if (CurrentRoundFood.count(plate) == 0) continue;
        int gold = foodImpactSystem->CalculateFinalGold(plate);
        auto label = RewardGoldDict.find(plate);
        if (label != RewardGoldDict.end() && label->second) label->second->UpdateGold(gold);
    }
}

void FoodItemSystem::RecycleRewardGold(int gridIndex) {
    auto it = RewardGoldDict.find(gridIndex);
    if (it == RewardGoldDict.end()) return;
    Ref<RewardGold> label = it->second;
    RewardGoldDict.erase(it);
    RewardGoldList.erase(std::remove_if(RewardGoldList.begin(), RewardGoldList.end(),
                                        [&](const Ref<RewardGold>& r) { return r.SameAs(label); }),
                         RewardGoldList.end());
    if (label)
        PoolManager::Instance().PushObj(ResourcesManager::Load<Template>(PrefabsPath::rewardGold),
                                        label->gameObject());
}

void FoodItemSystem::DropGold(float interval) {
    std::vector<int> plates;
    for (auto& [plate, label] : RewardGoldDict) plates.push_back(plate);  // the map is sorted
    for (size_t k = 0; k < plates.size(); ++k) {
        Ref<RewardGold> label = RewardGoldDict[plates[k]];
        if (k == 0) {
            if (label) label->MoveToTarget(Vector2{0, 0}, 0.5f);
            continue;
        }
        Timer::StartSecondsTimer(static_cast<float>(k) * interval, [label] {
            if (label) label->MoveToTarget(Vector2{0, 0}, 0.5f);
        });
    }
}

void FoodItemSystem::UnBindGoldParent() {
    // Each label's follower lets go of its food here; the follower comes with the widgets.
}

void FoodItemSystem::StartSettlement() {}
