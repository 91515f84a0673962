#include "ui/panels/MainPanel.h"

#include "services/PlayAds.h"

void MainPanel::BindFields(FieldBinder& b) {
    UIBase::BindFields(b);
    b.Field("PlayBtn", PlayBtn);
}

void MainPanel::DoOpen(std::any data) {
    UIBase::DoOpen(std::move(data));
    if (!PlayBtn) return;
    // Bound at every opening; the last opening's binding goes first so a reopened panel asks once.
    PlayBtn->onClick.RemoveListener(playListener_);
    playListener_ = PlayBtn->onClick.AddListener([] { PlayAds::PlayAutoLoadAdPlacementID(RewardType::LuckStar, nullptr); });
}
