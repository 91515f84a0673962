#pragma once
// The central board system: food templates, the owned food instances and their save file, the
// plates, the maps of the current day, the game state machine and the level table.
// Board pieces, gold labels and the customer are engine objects; the maps hold weak handles
// to them, which answer null once an object is gone.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/Architecture.h"
#include "game/board/BagFoodData.h"
#include "game/board/FoodGrid.h"
#include "game/board/FoodInstanceDic.h"
#include "game/board/FoodItem.h"
#include "game/board/SelectableFoodData.h"
#include "game/core/FsmManager.h"

class FoodItemDrag;
class RewardGold;
class NpcStateAnime;
class GameObject;
class UIModel;
class PlayerModel;
class FoodImpactSystem;
class MainViewPanel;
class TopViewPanel;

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
    // A merge animates on the board: the board's buttons wait for it.
    bool IsBoardAnimating() const;
    // A merge began or ended: the main view's buttons follow.
    void BoardAnimationChanged();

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

    // The cycle of a day. The offer: up to maxCount distinct foods, those that passed their roll
    // first.
    std::vector<SelectableFoodData> GetSelectableFoodItems(int maxCount);
    // Offers 3 foods, or goes on to the next day at once when there is nothing to offer.
    void ShowSelectItemPanel(bool shouldUnlockGrid);
    // Draws today's foods onto random unlocked plates.
    void RandomSelectFood();
    // Draws and creates the day's food items under parent, at startPos.
    void InstantiateCurrFood(GameObject* parent);
    // Moves the items onto their plates (0.8 s), brings the customer; gold labels after 1 s, and
    // the player may act 0.3 s later.
    void MoveFoodToSlot();
    void ResetAllNpcs();
    void GoToNextRound();
    void ClearCurrentRound();
    // Leaving the board for the menu: items and labels back to the pool, the machine restarted.
    void RecycleAllObjects();

    // The day's settlement, entered from "GameSettlementState": timers, delayed gold,
    // self-destruction, self-made foods, then the foods and the gold leave the board and the day
    // is counted and checked.
    void StartSettlement();
    // Step 5: foods fly off one every interval seconds, the customer leaves, the gold flies.
    void EndFoodItem(float interval);

    // The rules of settlement steps 1 to 4 without their show, in the order the show runs them;
    // each saves the instances. A headless game plays a settlement with these alone.
    // Step 1: every running timer of the day's foods counts down; the plates whose timers changed.
    std::vector<int> CountDownTimers();
    // Step 2: the plates whose delayed output is due (their timers are set back).
    std::vector<int> TakeDelayedOutputs();
    struct SelfDestroyRoll {
        int plate = -1, instanceId = -1;
        std::string evolution;
        int gold = 0;
    };
    // Step 3: the foods whose self-destroy roll succeeded (failed rolls set the timer back).
    std::vector<SelfDestroyRoll> RollSelfDestroy();
    // The outcome of a successful roll: the food turns into evolutionFood (false when that or the
    // instance does not exist), or is removed from the owned foods and the day's maps.
    bool EvolveDestroyed(int instanceId, const std::string& evolutionFood);
    void RemoveDestroyed(int gridIndex, int instanceId);
    struct SelfMadeRoll {
        int plate = -1;
        std::string food;
        int count = 0;
    };
    // Step 4: the foods that made new foods (already added to the bag).
    std::vector<SelfMadeRoll> RollSelfMade();

    // The board panels when they are open (their UIModel references outlive them).
    MainViewPanel* OpenMainView() const;
    TopViewPanel* OpenTopView() const;
    // Expires with the system; delayed work of others checks it.
    std::weak_ptr<char> Life() const { return alive; }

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
    void RefreshGoldLabel(int plate);

    void TryUnlockNextGridAndContinue();
    void SelectAndMoveNpcIn();
    void MakeNpcLeave(std::function<void()> onComplete);
    void ResetAllNpcPositions();
    void ResetNpcs();
    float DecreaseAllTimersWithAnimation();
    float ProcessDelayOutputWithAnimation();
    float ProcessSelfDestroyWithAnimation();
    float ProcessSelfMadeWithAnimation();
    void EvolveFoodInstance(FoodInstance& instance, const FoodItem& newTemplate);
    void PlayFoodScaleAnimation(GameObject* foodObj, float duration);
    void PlaySelfDestroyAnimation(FoodItemDrag* drag, int instanceId, const std::string& evolutionFood,
                                  int destroyGold, int gridIndex);
    void PlaySelfMadeAnimation(GameObject* foodTransform, const std::string& foodName, int count);
    void MoveFoodToEndWithScale(FoodItemDrag* drag);
    void CheckGameEndOrContinue();
    void TransitionTo(const std::string& state);
    // The day's start and its settlement run at double speed when the player asked for a fast
    // settlement: game time runs twice as fast, so every duration of the show is halved.
    void SetShowPace(bool fast);
    // Runs fn after a delay (at once for a delay of 0 or less) unless the system is gone by then.
    void After(float seconds, std::function<void()> fn);
    // The same for a template load.
    void WithTemplate(const std::string& name, std::function<void(const class Template*)> fn);

    std::vector<int> templateOrder;
    // The five game states; the machine only refers to them.
    std::vector<std::unique_ptr<IFsmNode>> states;
    // Delayed work checks this is still alive: the architecture can go before the engine's timers.
    std::shared_ptr<char> alive = std::make_shared<char>(0);
};
