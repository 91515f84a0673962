#pragma once
// A red-point badge: the sum of the counters of the kinds it subscribes to, shown as the number
// when above 1, as "!" otherwise, and hidden when the sum is 0 or less. It listens from creation
// to destruction, also while inactive, and catches up whenever it is enabled.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "framework/IUnRegister.h"
#include "ui/framework/RedPointNotify.h"

class RedpointNode : public Component {
  public:
    std::vector<ERedPointItem> Subscribe;
    Ref<GameObject> RedpointGroup;  // the badge, optional
    Ref<Text> CountText;            // optional

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    bool HasSubscribe(ERedPointItem item) const;
    int TotalCount() const;
    void RefreshUI();
    void OnRedPointChange(ERedPointItem item);

    CustomUnRegister listening_;
};

// Lets a template's button change one counter: its operations are what the button calls.
class NotifyTriggerComponent : public Component {
  public:
    ERedPointItem ItemType = ERedPointItem::AutoTap;

    void _AddOne() { _Add(1); }
    void _SubtractOne() { _Add(-1); }
    void _Add(int count) { RedPointNotify::AddMark(ItemType, count); }
    void _Reset() { RedPointNotify::ClearMark(ItemType); }

    void BindFields(FieldBinder& b) override { b.Field("ItemType", ItemType); }
};
