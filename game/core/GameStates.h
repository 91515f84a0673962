/*
 * Declares the nodes that an FsmManager drives. GameStateNode supplies the name and an empty
 * OnUpdate, so each state adds only its entry and exit work. It also brings in GameController,
 * through which a state reaches the models and systems.
 */
#pragma once
// The five states of a day, held by FoodItemSystem's state machine:
// Ready -> ShowAni -> MoveFood -> Settlement -> ShowAni ...
#include <string>
#include <utility>

#include "game/core/FsmManager.h"
#include "game/core/GameArchitecture.h"

// Only pointers to these classes are held, so forward declarations suffice.
class FoodItemSystem;
class UIModel;
class PlayerModel;

// What every state shares: its name for the log lines and no per-frame work.
class GameStateNode : public IFsmNode, public GameController {
  public:
    explicit GameStateNode(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const override { return name_; }
    void OnUpdate() override {}

  private:
    // Name() returns a reference to this string, so it has to live as long as the node.
    std::string name_;
};

class GameReadyState : public GameStateNode {
  public:
    // Transition and Run find the state by this exact text.
    GameReadyState() : GameStateNode("GameReadyState") {}
    void OnEnter() override;
    void OnExit() override;

    FoodItemSystem* foodItemSystem = nullptr;
};

class GameShowAniState : public GameStateNode {
  public:
    GameShowAniState() : GameStateNode("GameShowAniState") {}
    void OnEnter() override;
    void OnExit() override;
};

class GameMoveFoodState : public GameStateNode {
  public:
    GameMoveFoodState() : GameStateNode("GameMoveFoodState") {}
    void OnEnter() override;
    void OnExit() override;

    // Fetched in OnEnter and used again in OnExit.
    UIModel* uiModel = nullptr;

  private:
    void SwitchOperateOff() const;
};

class GameSettlementState : public GameStateNode {
  public:
    GameSettlementState() : GameStateNode("GameSettlementState") {}
    void OnEnter() override;
    void OnExit() override;

    FoodItemSystem* foodItemSystem = nullptr;
    UIModel* uiModel = nullptr;
};

class GameEndState : public GameStateNode {
  public:
    GameEndState() : GameStateNode("GameEndState") {}
    void OnEnter() override;
    void OnExit() override;

    FoodItemSystem* foodItemSystem = nullptr;
    PlayerModel* playerModel = nullptr;
};
