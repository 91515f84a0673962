/*
 * Lays a carousel's items out from one scroll value. OnStart gives the items evenly spaced
 * offsets; afterwards clicks, steps and drags change the value through LerpTweenToTarget. Without
 * a glide that lays out at once; with one it stores origin and target, and OnFrame runs
 * TweenViewToTarget until arrival. canChangeItem is false from the start of a glide until it
 * arrives. The instance and the OnDirChange event are static, so carousels of one axis share them.
 */
#include "ui/framework/BasicEnhanceScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "services/Timer.h"
#include "ui/framework/EnhanceScrollView.h"
#include "ui/framework/VEnhanceScrollView.h"

namespace {
constexpr float kSelectMarkScale = 1.5f;
constexpr float kSelectMarkShift = -0.03f;
constexpr float kButtonsBackDelay = 0.2f;
}  // namespace

template <class Axis>
Ref<typename Axis::View> BasicEnhanceScrollView<Axis>::instance;
template <class Axis>
EasyEvent<> BasicEnhanceScrollView<Axis>::OnDirChange;

template <class Axis>
typename Axis::View* BasicEnhanceScrollView<Axis>::GetInstance() {
    return instance.get();
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::AddOnDirChange(const Action<>& listener) {
    OnDirChange.Register(listener);
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::RemoveOnDirChange(const Action<>& listener) {
    OnDirChange.UnRegister(listener);
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::BindFields(FieldBinder& b) {
    b.Field("inputType", inputType);
    b.Field("scaleCurve", scaleCurve);
    b.Field("positionCurve", positionCurve);
    b.Field("depthCurve", depthCurve);
    b.Field("startCenterIndex", startCenterIndex);
    this->BindAxisFields(b);
    b.Field("lerpDuration", lerpDuration);
    b.Field("sourceCamera", sourceCamera);
    b.Field("isselect", isselect);
    b.Field("listEnhanceItems", listEnhanceItems);
    b.Field("factor", factor);
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::OnCreate() {
    // A later carousel of the same axis replaces this one, and item clicks then go to the later
    // one.
    instance = dynamic_cast<View*>(this);
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::OnStart() {
    Ref<BasicEnhanceScrollView> self = this;
    // dir is worked out against the previous value in TmpValue, which is therefore replaced last:
    // going from 0.9 to 0.7 gives 0. The Ref makes the callback do nothing once the carousel is
    // gone.
    this->CurValue().Register([self](float value) {
        if (!self) return;
        self->dir = value < self->TmpValue() ? 0 : 1;
        OnDirChange.Trigger();
        self->TmpValue() = value;
    });
    SetSelectFlag(true);
    canChangeItem = true;

    // Items whose objects are gone (or were never found) take no place on the curve.
    std::erase_if(listEnhanceItems, [](const Ref<Item>& item) { return !item; });
    int count = static_cast<int>(listEnhanceItems.size());
    // The spacing on the curve is 1 / count rounded to four decimals: five items give 0.2, three
    // give 0.3333.
    dFactor = count > 0 ? Mathf::RoundToInt(10000.0f / static_cast<float>(count)) * 0.0001f : 0;
    // An even count has no middle item, so the lower of the two candidates is taken: index 1 of
    // four.
    mCenterIndex = count % 2 == 1 ? count / 2 : count / 2 - 1;

    // Walks from the last item down, lowering d with k, so that neighbours lie one dFactor apart.
    // With five items, dFactor 0.2 and mCenterIndex 2, items 4 to 0 get 0.4, 0.2, 0, -0.2 and
    // -0.4.
    for (int k = count - 1, d = 0; k >= 0; --k, --d) {
        Item* item = listEnhanceItems[k].get();
        item->SetCurveOffSetIndex(k);
        item->SetCenterOffSet(dFactor * static_cast<float>(mCenterIndex + d));
        item->SetSelectState(false);
        if (inputType == InputSystemType::UIEventInput) {
            if (auto* drag = item->template GetComponent<typename Axis::UDragView>())
                drag->SetScrollView(Self());
        } else if (auto* drag = item->template GetComponent<typename Axis::DragView>()) {
            drag->SetScrollView(Self());
        }
    }

    if (startCenterIndex < 0 || startCenterIndex >= count) {
        Log::Error("## 起始索引越界 ##");
        startCenterIndex = mCenterIndex;
    }
    // For an empty list mCenterIndex is 0 / 2 - 1 = -1, so returning here also keeps the lookup of
    // the start item from indexing outside the vector.
    if (count == 0) {
        // Nothing to lay out or glide.
        enableLerpTween = false;
        return;
    }

    // A separate copy is sorted by position, while listEnhanceItems keeps the order that
    // CurveOffSetIndex refers to.
    listSortedItems = listEnhanceItems;
    this->TotalSize() = this->CellSize() * static_cast<float>(count);
    curCenterItem = listEnhanceItems[startCenterIndex];
    // Puts the start item at curve position 0.5: in a list of five, item 0 has offset -0.4, so the
    // value becomes 0.9.
    this->CurValue().SetValue(0.5f - curCenterItem->CenterOffSet());
    LerpTweenToTarget(0, this->CurValue().Value(), false);
    // The marker was placed before the items were: put it on the centre item now.
    SetSelectFlag(true);

    EnableDrag(true);
}

template <class Axis>
typename Axis::View* BasicEnhanceScrollView<Axis>::Self() {
    return dynamic_cast<View*>(this);
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::OnFrame() {
    if (enableLerpTween) TweenViewToTarget();
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::EnableDrag(bool enabled) {
    if (enabled) {
        if (inputType == InputSystemType::UIEventInput) return;
        Canvas* camera = sourceCamera.get();
        if (!camera) {
            Log::Error("## 拖拽摄像机未设置 ##");
            return;
        }
        if (!dragController)
            dragController = this->gameObject()->template GetOrAddComponent<DragController>();
        dragController->SetEnabled(true);
        dragController->SetTargetCameraAndMask(camera, EnhanceLayers::MaskOf("UI"));
    } else if (DragController* controller = dragController.get()) {
        controller->SetEnabled(false);
    }
}

template <class Axis>
float BasicEnhanceScrollView<Axis>::GetScaleValue(float sliderValue, float added) const {
    return scaleCurve.Evaluate(sliderValue + added);
}

template <class Axis>
float BasicEnhanceScrollView<Axis>::GetPosValue(float sliderValue, float added) {
    // The curve gives a share of the whole length: a result of 0.5 with a total size of 500 lands
    // at 250.
    return positionCurve.Evaluate(sliderValue + added) * this->TotalSize();
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::UpdateEnhanceScrollView(float fValue) {
    float count = static_cast<float>(listEnhanceItems.size());
    for (const Ref<Item>& ref : listEnhanceItems) {
        Item* item = ref.get();
        if (!item) continue;
        float offset = item->CenterOffSet();
        float depth = depthCurve.Evaluate(fValue + offset);
        item->UpdateScrollViewItems(GetPosValue(fValue, offset), depth, depthFactor, count,
                                    this->FixedPositionValue(), GetScaleValue(fValue, offset));
    }
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::LerpTweenToTarget(float originValue, float targetValue, bool needTween) {
    // The target goes into CurValue at once; the values in between are computed from OriginValue
    // and are not written back to it.
    if (needTween) {
        this->OriginValue() = originValue;
        this->CurValue().SetValue(targetValue);
        mCurrentDuration = 0;
    } else {
        SortEnhanceItem();
        this->OriginValue() = targetValue;
        UpdateEnhanceScrollView(targetValue);
        OnTweenOver();
    }
    enableLerpTween = needTween;
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::TweenViewToTarget() {
    // Elapsed time is capped at lerpDuration, so the fraction ends at 1: with a duration of 0.2
    // seconds, 0.05 elapsed is a quarter of the way.
    mCurrentDuration = std::min(mCurrentDuration + Time::deltaTime(), lerpDuration);
    // A glide of no length arrives at once.
    float percent = lerpDuration > 0 ? Mathf::Clamp01(mCurrentDuration / lerpDuration) : 1;
    float origin = this->OriginValue();
    UpdateEnhanceScrollView(origin + percent * (this->CurValue().Value() - origin));
    SetSelectFlag(false);
    if (mCurrentDuration < lerpDuration) return;
    canChangeItem = true;
    enableLerpTween = false;
    // The layout above has already moved the items, so the marker lands on the centre item's final
    // place.
    SetSelectFlag(true);
    Ref<BasicEnhanceScrollView> self = this;
    Timer::StartSecondsTimer(kButtonsBackDelay, [self] {
        if (self) self->SetButtonAct(true);
    });
    OnTweenOver();
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::OnTweenOver() {
    // The old item is cleared first: when a drag ends on the same centre, both refs name one item
    // and it must finish selected.
    if (Item* pre = preCenterItem.get()) pre->SetSelectState(false);
    if (Item* cur = curCenterItem.get()) cur->SetSelectState(true);
}

template <class Axis>
int BasicEnhanceScrollView<Axis>::SortPosition(const Item* a, const Item* b) {
    float ya = Axis::Along(a->transform().localPosition());
    float yb = Axis::Along(b->transform().localPosition());
    return ya < yb ? -1 : (yb < ya ? 1 : 0);
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::SortEnhanceItem() {
    // Items that are gone must leave first, since SortPosition dereferences both arguments. The
    // stable sort then keeps items at equal positions in their earlier order.
    std::erase_if(listSortedItems, [](const Ref<Item>& item) { return !item; });
    std::stable_sort(
        listSortedItems.begin(), listSortedItems.end(),
        [](const Ref<Item>& a, const Ref<Item>& b) { return SortPosition(a.get(), b.get()) < 0; });
    for (std::size_t i = 0; i < listSortedItems.size(); ++i)
        listSortedItems[i]->SetRealIndex(static_cast<int>(i));
}

// Counts how many places apart the items are in the order by position: ranks 2 and 4 give 2.
// Sorting first is needed because a glide moves items without renewing their ranks.
template <class Axis>
int BasicEnhanceScrollView<Axis>::GetMoveCurveFactorCount(Item* preCenter, Item* newCenter) {
    SortEnhanceItem();
    return std::abs(std::abs(newCenter->RealIndex()) - std::abs(preCenter->RealIndex()));
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::SetTargetItemIndex(Item* selectItem) {
    if (!canChangeItem || !selectItem || selectItem == curCenterItem.get()) return;
    Item* center = curCenterItem.get();
    if (!center) return;
    preCenterItem = center;
    canChangeItem = false;
    curCenterItem = selectItem;
    float centerPos = positionCurve.Evaluate(0.5f) * this->TotalSize();
    int steps = GetMoveCurveFactorCount(center, selectItem);
    // Each place is worth one dFactor, so two places among five items move the value by 0.4. With
    // a position curve that rises through the centre, an item beyond it needs a smaller value to
    // come back to 0.5, hence the negation.
    float moveValue = dFactor * static_cast<float>(steps);
    if (Axis::Along(selectItem->transform().localPosition()) > centerPos) moveValue = -moveValue;
    float value = this->CurValue().Value();
    LerpTweenToTarget(value, value + moveValue, true);
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::StepCenterItem(int step) {
    if (!canChangeItem) return;
    Item* center = curCenterItem.get();
    int count = static_cast<int>(listEnhanceItems.size());
    if (!center || count == 0) return;
    int index = center->CurveOffSetIndex() + step;
    // Wraps both ways: of five items, 4 + 1 becomes 0 and 0 - 1 becomes 4. A single item wraps to
    // itself, which SetTargetItemIndex ignores.
    if (index >= count) index = 0;
    if (index < 0) index = count - 1;
    SetTargetItemIndex(listEnhanceItems[index].get());
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::OnDragEnhanceViewMove(Vector2 delta) {
    float along = Axis::Along(delta);
    if (along == 0) return;
    // At the default factor of 0.001, a drag of 30 pixels adds 0.03. The layout without a glide
    // also stops one that is running.
    this->CurValue().SetValue(this->CurValue().Value() + along * factor);
    LerpTweenToTarget(0, this->CurValue().Value(), false);
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::OnDragEnhanceViewEnd() {
    if (listEnhanceItems.empty()) return;
    float value = this->CurValue().Value();
    float whole = std::trunc(value);
    float rest = std::fabs(value - whole);
    // Taking the sign of the value keeps the target on the same side of zero: among five items,
    // -0.72 glides to -0.7 for the item with offset 0.2, which is curve position -0.5, the same as
    // 0.5 on a curve of period 1.
    float half = value < 0 ? -0.5f : 0.5f;
    Item* chosen = nullptr;
    float best = 0;
    for (const Ref<Item>& ref : listEnhanceItems) {
        Item* item = ref.get();
        if (!item) continue;
        // An item is centred when the fraction equals half minus its offset, so the smallest gap
        // wins and a tie keeps the earlier item. With five items and a value of 1.27, rest is
        // 0.27; the item with offset 0.2 needs 0.3, wins with a gap of 0.03, and the target is
        // 1.3.
        float distance = std::fabs(rest - std::fabs(half - item->CenterOffSet()));
        if (!chosen || distance < best) {
            chosen = item;
            best = distance;
        }
    }
    if (!chosen) return;
    this->OriginValue() = value;
    preCenterItem = curCenterItem;
    curCenterItem = chosen;
    LerpTweenToTarget(value, whole + (half - chosen->CenterOffSet()), true);
    canChangeItem = false;
}

template <class Axis>
int BasicEnhanceScrollView<Axis>::GetSelectid() const {
    const Item* center = curCenterItem.get();
    if (!center) return -1;
    const std::string& name = center->gameObject()->name();
    for (std::size_t i = 0; i < listEnhanceItems.size(); ++i)
        if (const Item* item = listEnhanceItems[i].get(); item && item->gameObject()->name() == name)
            return static_cast<int>(i);
    return -1;
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::SetSelectFlag(bool open) {
    GameObject* mark = isselect.get();
    if (!mark) return;
    if (!open) {
        mark->SetActive(false);
        return;
    }
    mark->SetActive(true);
    mark->transform().SetLocalScale({kSelectMarkScale, kSelectMarkScale, kSelectMarkScale});
    if (Item* center = curCenterItem.get())
        mark->transform().SetPosition(center->transform().position() + Axis::Shift(kSelectMarkShift));
}

template <class Axis>
void BasicEnhanceScrollView<Axis>::SetButtonAct(bool open) {
    for (const Ref<Item>& ref : listEnhanceItems) {
        Item* item = ref.get();
        if (!item) continue;
        Button* button = nullptr;
        // The button named by a UI item comes first; otherwise one on the item's own object is
        // used.
        if (auto* uiItem = dynamic_cast<UIItem*>(item)) button = uiItem->uButton.get();
        if (!button) button = item->template GetComponent<Button>();
        if (button) button->SetEnabled(open);
    }
}

template class BasicEnhanceScrollView<VerticalEnhance>;
template class BasicEnhanceScrollView<HorizontalEnhance>;
