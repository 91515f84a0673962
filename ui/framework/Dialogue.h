#pragma once
// A simple dialogue box: lines of (speaker, text) shown one per press, and a trigger that starts a
// dialogue when the player stands near it and presses F.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldBinder.h"
#include "engine/ui/Text.h"

struct Dialogue {
    static constexpr const char* kRecordType = "Dialogue";

    std::string name;
    std::string text;

    void BindFields(FieldBinder& b) {
        b.Field("name", name);
        b.Field("text", text);
    }
};

// The box. Showing the line after the last one hides it; while hidden it takes no presses.
class DialogueManager : public Component {
  public:
    static inline Ref<DialogueManager> instance;

    Ref<Text> text_name;
    Ref<Text> text_content;
    std::vector<Dialogue> dialogues;
    int index = 0;

    void StartDialogue(std::vector<Dialogue> dialogue);

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnFrame() override;

  private:
    void Show();
};

// Starts its dialogue when the player is closer than kTalkDistance and F is pressed.
class DialogueInfo : public Component {
  public:
    static constexpr float kTalkDistance = 3;

    std::vector<Dialogue> dialogue;
    Ref<GameObject> player;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnFrame() override;
};
