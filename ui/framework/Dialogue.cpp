/*
 * Shows a conversation line by line and opens it when F is pressed with the player nearer than
 * kTalkDistance. DialogueInfo hands its lines to the DialogueManager created last; StartDialogue
 * shows the first, and each later pointer press seen in OnFrame shows the next until Show hides
 * the object.
 */
#include "ui/framework/Dialogue.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Input.h"

namespace {
bool PrimaryPointerDown() {
    return Input::GetMouseButtonDown(0) ||
           (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began);
}
}  // namespace

void DialogueManager::BindFields(FieldBinder& b) {
    b.Field("text_name", text_name);
    b.Field("text_content", text_content);
    b.Field("dialogues", dialogues);
}

void DialogueManager::OnCreate() {
    instance = this;
}

void DialogueManager::StartDialogue(std::vector<Dialogue> dialogue) {
    gameObject()->SetActive(true);
    dialogues = std::move(dialogue);
    index = 0;
    Show();
}

void DialogueManager::Show() {
    // index names the next line to show: with two lines it is 2 after the second, so the following
    // press closes the box. An empty list closes it at once.
    if (index >= static_cast<int>(dialogues.size())) {
        gameObject()->SetActive(false);
        return;
    }
    const Dialogue& line = dialogues[index];
    if (text_name) text_name->SetText(line.name);
    if (text_content) text_content->SetText(line.text);
    ++index;
}

void DialogueManager::OnFrame() {
    if (PrimaryPointerDown()) Show();
}

void DialogueInfo::BindFields(FieldBinder& b) {
    b.Field("dialogue", dialogue);
    b.Field("player", player);
}

void DialogueInfo::OnFrame() {
    GameObject* p = player.get();
    if (!p) return;
    float distance = (p->transform().position() - transform().position()).magnitude();
    if (distance < kTalkDistance && Input::GetKeyDown(KeyCode::F))
        if (DialogueManager* box = DialogueManager::instance.get()) box->StartDialogue(dialogue);
}
