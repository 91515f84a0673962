#pragma once
// The central board system: food templates, the owned food instances and their save file, the
// plates, the maps of the current day, the game state machine and the level table.
// Board pieces, gold labels and the customer are engine objects; the maps hold weak handles
// to them, which answer null once an object is gone.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/Architecture.h"
#include "game/board/BagFoodData.h"
#include "game/board/FoodGrid.h"
#include "game/board/FoodInstanceDic.h"
#include "game/board/FoodItem.h"
#include "game/core/FsmManager.h"

class FoodItemDrag;
class RewardGold;
class NpcStateAnime;
class GameObject;
class UIModel;
class PlayerModel;
class FoodImpactSystem;

class FoodItemSystem : public AbstractSystem {
  public:
    using BagFoodData = ::BagFoodData;

    static constexpr int gridCnt = 20;
    static constexpr int row = 4;
    static constexpr int column = 5;

    FoodItemSystem();
    ~FoodItemSystem() override;

    Vector2 startPos{700, -2000};  // where the day's foods appear before moving to their plates
    Vector2 endPos{1111, 360};     // where they fly at the end of the day
    std::map<int, FoodItem> TemplateDic;
    std::map<int, bool> TemplateInitialInBag;
    FoodInstanceDic InstanceDic;
    std::map<int, int> CurrentRoundFood;             // plate -> instance id
    std::map<int, Ref<FoodItemDrag>> FoodItemDrags;  // plate -> board piece
    std::map<int, Ref<RewardGold>> RewardGoldDict;   // plate -> gold label
    std::map<int, FoodGrid> gridDict;                // plate -> position
    std::vector<Ref<RewardGold>> RewardGoldList;     // labels of the day, in creation order
    std::unique_ptr<FsmManager> fsmManager;
    UIModel* uiModel = nullptr;
    FoodImpactSystem* foodImpactSystem = nullptr;
    PlayerModel* playerModel = nullptr;
    Ref<NpcStateAnime> currentNpc;

    // Instances. Only AddFoodInstance leaves saving to its caller.
    int AddFoodInstance(int templateId);
    void SaveInstanceDic();
    bool RemoveFoodInstance(int instanceId);
    void UpdateFoodInstance(int instanceId, const FoodInstance& instance);
    FoodInstance* GetFoodInstance(int instanceId);
    const FoodItem* GetFoodTemplate(int templateId) const;
    FoodItem* GetFoodTemplate(int templateId);
    std::map<int, FoodItem>& GetAllTemplates() { return TemplateDic; }
    // Template ids in table order.
    const std::vector<int>& GetTemplateOrder() const { return templateOrder; }
    int GetTemplateIdByName(const std::string& foodName) const;
    void AddFoodToBag(int templateId);
    std::map<int, std::vector<BagFoodData>> GetBagFoodsByRarity() const;
    void ClearAllInstancesPublic();
    void PrintAllInstances() const;
    void SetAllFoodRaycastEnabled(bool enabled);

    Vector2 GetGridPos(int gridIndex) const;
    // (days, target gold) of a level; levels past the table continue its last row.
    std::pair<int, int> GetLevelConfigFromCSV(int level) const;
    void InitMachineState();

    // Gold labels.
    void InstantiateRewardGold(GameObject* parent);
    void RefreshAllGoldDisplay();
    void RefreshGoldDisplayAround(int gridIndex);
    void RecycleRewardGold(int gridIndex);
    void DropGold(float interval);
    void UnBindGoldParent();

    // The day's settlement, entered from "GameSettlementState". The timed effects come with the
    // playable day; until then it does nothing.
    void StartSettlement();

  protected:
    void OnInit() override;

  private:
    void LoadTemplateFromCsv();
    void LoadOrInitInstanceDic();
    void FixInstanceData();
    void SetGridPos();
    void InitLevelConfigFromCSV();
    void ClearAllInstances();
    void AddInitialInstances();

    std::vector<int> templateOrder;
    // The five game states; the machine only refers to them.
    std::vector<std::unique_ptr<IFsmNode>> states;
};
