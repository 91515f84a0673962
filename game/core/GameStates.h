#pragma once
// The five states of a day, held by FoodItemSystem's state machine:
// Ready -> ShowAni -> MoveFood -> Settlement -> ShowAni ...
#include <string>

#include "game/core/FsmManager.h"
#include "game/core/GameArchitecture.h"

class FoodItemSystem;
class UIModel;
class PlayerModel;

class GameReadyState : public IFsmNode, public GameController {
  public:
    const std::string& Name() const override { return name; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override;

    FoodItemSystem* foodItemSystem = nullptr;

  private:
    const std::string name = "GameReadyState";
};

class GameShowAniState : public IFsmNode, public GameController {
  public:
    const std::string& Name() const override { return name; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override;

  private:
    const std::string name = "GameShowAniState";
};

class GameMoveFoodState : public IFsmNode, public GameController {
  public:
    const std::string& Name() const override { return name; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override;

    UIModel* uiModel = nullptr;

  private:
    void SwitchOperateOff() const;
    const std::string name = "GameMoveFoodState";
};

class GameSettlementState : public IFsmNode, public GameController {
  public:
    const std::string& Name() const override { return name; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override;

    FoodItemSystem* foodItemSystem = nullptr;
    UIModel* uiModel = nullptr;

  private:
    const std::string name = "GameSettlementState";
};

class GameEndState : public IFsmNode, public GameController {
  public:
    const std::string& Name() const override { return name; }
    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override;

    FoodItemSystem* foodItemSystem = nullptr;
    PlayerModel* playerModel = nullptr;

  private:
    const std::string name = "GameEndState";
};
