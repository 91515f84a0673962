/*
 * Change events and enabling both lead to RefreshUI, which sums the counters in RedPointNotify
 * afresh, so the badge keeps no total that could go stale.
 */
#include "ui/framework/RedpointNode.h"

#include <algorithm>

#include "engine/core/GameObject.h"

void RedpointNode::BindFields(FieldBinder& b) {
    b.Field("Subscribe", Subscribe);
    b.Field("RedpointGroup", RedpointGroup);
    b.Field("CountText", CountText);
}

void RedpointNode::OnCreate() {
    // The callback holds a plain this, so the registration must end in OnDestroy.
    listening_ =
        RedPointNotify::OnRedPointChange.Register([this](ERedPointItem item) { OnRedPointChange(item); });
}

void RedpointNode::OnEnable() {
    RefreshUI();
}

void RedpointNode::OnDestroy() {
    listening_.UnRegister();
}

bool RedpointNode::HasSubscribe(ERedPointItem item) const {
    return std::find(Subscribe.begin(), Subscribe.end(), item) != Subscribe.end();
}

int RedpointNode::TotalCount() const {
    int sum = 0;
    // A kind listed twice counts twice, and a negative counter lowers the sum.
    for (ERedPointItem item : Subscribe) sum += RedPointNotify::GetCount(item);
    return sum;
}

void RedpointNode::OnRedPointChange(ERedPointItem item) {
    if (HasSubscribe(item)) RefreshUI();
}

void RedpointNode::RefreshUI() {
    int n = TotalCount();
    // A sum of 2 shows "2"; a sum of 1 shows "!".
    if (Text* text = CountText.get()) text->SetText(n > 1 ? std::to_string(n) : "!");
    if (GameObject* group = RedpointGroup.get())
        if (group->activeSelf() != (n > 0)) group->SetActive(n > 0);
}
