/*
 * Connects the update flow's events to the screen and the player's button press back to the flow.
 * OnCreate registers the listeners; each of them writes the status line, moves the bar, opens the
 * message box or passes straight on. ShowMessageBox stores the action that belongs to the message,
 * and OnClickConfirm runs it. One message is held at a time, so a later one replaces the text,
 * caption and action of the one before.
 */
#include "boot/PatchUI.h"

#include <fmt/format.h>

#include <algorithm>

#include "boot/EventDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"

using E = EventDefine;

void PatchUI::BindFields(FieldBinder& b) {
    b.Field("content", content);
    b.Field("msgContent", msgContent);
    b.Field("slider", slider);
    b.Field("messageBox", messageBox);
    b.Field("confirm", confirm);
    b.Field("patchVersion", patchVersion);
    b.Field("sliderRider", sliderRider);
}

// A megabyte is 1024 * 1024 bytes here, so 5242880 gives "5.00". The floor is applied before
// rounding: 20000 bytes give "0.02", but "0.10" with atLeast at 0.1.
std::string PatchUI::Megabytes(int64_t bytes, float atLeast) {
    float mb = static_cast<float>(bytes) / 1048576.0f;
    return fmt::format("{:.2f}", std::max(mb, atLeast));
}

void PatchUI::OnCreate() {
    // With initTotalTime at 3, the first and second failures offer a retry. From the third on the
    // action is null, so the button only closes the box. Nothing in this class sets the count
    // back.
    EventExtend::AddListener<E::InitlizeFail>(this, [this](auto&) {
        ++initTime;
        if (initTime < initTotalTime)
            ShowMessageBox(
                "初始化失败", [] { E::UserInitlize::SendEventMessage(); }, "重试");
        else
            ShowMessageBox("初始化失败,请确定网络无异常后再重试", nullptr, "确定");
    });
    EventExtend::AddListener<E::PatchStateChange>(this, [this](const E::PatchStateChange& m) {
        if (content) content->SetText(m.tips);
    });
    // The 0.1 floor keeps a very small update from being announced as 0.00 MB.
    EventExtend::AddListener<E::FoundUpdateFiles>(this, [this](const E::FoundUpdateFiles& m) {
        std::string msg = fmt::format("发现新版本:{0},更新文件{1}个,总大小{2}MB", m.version, m.TotalCount,
                                      Megabytes(m.TotalSizeBytes, 0.1f));
        ShowMessageBox(
            msg, [] { E::BeginDownload::SendEventMessage(); }, "确定", Prompt::FoundUpdate);
    });
    // The bar follows the number of files, not their bytes: 3 of 12 files fill a quarter, whatever
    // their sizes. A total of zero would divide by zero, so it shows an empty bar instead.
    EventExtend::AddListener<E::DownloadProgressUpdate>(this, [this](const E::DownloadProgressUpdate& m) {
        SetProgress(m.TotalDownloadCount > 0 ? static_cast<float>(m.CurrentDownloadCount) /
                                                   static_cast<float>(m.TotalDownloadCount)
                                             : 0.0f);
        if (content)
            content->SetText(fmt::format("{0}/{1}下载中...{2}MB/{3}MB", m.CurrentDownloadCount,
                                         m.TotalDownloadCount, Megabytes(m.CurrentDownloadSizeBytes),
                                         Megabytes(m.TotalDownloadSizeBytes)));
    });
    EventExtend::AddListener<E::PackageVersionUpdateFailed>(this, [this](auto&) {
        ShowMessageBox(
            "获取版本号失败，请检查网络", [] { E::UpdatePackageVersion::SendEventMessage(); }, "确定");
    });
    EventExtend::AddListener<E::PatchManifestUpdateFailed>(this, [this](auto&) {
        ShowMessageBox(
            "更新清单失败，请检查网络", [] { E::UpdatePatchMainifest::SendEventMessage(); }, "确定");
    });
    // The action runs at a later button press, so it captures its own copy of the name and not the
    // message reference.
    EventExtend::AddListener<E::WebFileDownloadFailed>(this, [this](const E::WebFileDownloadFailed& m) {
        std::string file = m.FileName;
        ShowMessageBox(
            "文件" + file + "下载失败，请检查网络", [file] { E::DownloadFile::SendEventMessage(file); },
            "确定");
    });
    // After a real update the flow waits for the player to confirm before PatchProcessExit is
    // sent. With nothing to update it is sent at once and no box appears.
    EventExtend::AddListener<E::PatchProcessDone>(this, [this](const E::PatchProcessDone& m) {
        if (m.needUpdate) {
            SetProgress(1);
            ShowMessageBox(
                "更新完成",
                [] {
                    Log::Info("更新完成");
                    E::PatchProcessExit::SendEventMessage();
                },
                "确定", Prompt::Done);
        } else {
            Log::Info("资源包已经是最新版本");
            E::PatchProcessExit::SendEventMessage();
        }
    });
    EventExtend::AddListener<E::PatchManifestVerifyFailed>(this, [this](auto&) {
        // The version file comes again too: it may be the part that was tampered with.
        ShowMessageBox(
            "更新清单校验失败", [] { E::UpdatePackageVersion::SendEventMessage(); }, "重试");
    });
    // Only the manifest step is repeated here, whereas a failed verification goes back to the
    // version step.
    EventExtend::AddListener<E::PatchManifestSaveFailed>(this, [this](const E::PatchManifestSaveFailed& m) {
        ShowMessageBox(
            "更新清单无法保存：" + m.Cause, [] { E::UpdatePatchMainifest::SendEventMessage(); }, "重试");
    });
    EventExtend::AddListener<E::WebFileSaveFailed>(this, [this](const E::WebFileSaveFailed& m) {
        std::string file = m.FileName;
        ShowMessageBox(
            "文件" + file + "无法保存：" + m.Cause, [file] { E::DownloadFile::SendEventMessage(file); }, "重试");
    });
    // Confirming leaves the patch process rather than retrying, so this box carries its own Prompt
    // value and not the default Failure.
    EventExtend::AddListener<E::PackageContentRefused>(this, [this](const E::PackageContentRefused& m) {
        ShowMessageBox(
            "新版本" + m.version + "的内容无法使用，继续使用当前版本", [] { E::PatchProcessExit::SendEventMessage(); },
            "确定", Prompt::Refused);
    });
    if (confirm) confirm->onClick.AddListener([this] { OnClickConfirm(); });
}

// The handlers point at this screen; they go with it.
void PatchUI::OnDestroy() {
    EventGroup::RemoveListener(this);
}

void PatchUI::SetVersion(const std::string& version) {
    if (patchVersion) patchVersion->SetText(version);
}

// The rider runs from minus half the width to plus half, measured from the centre of its parent
// space: at 0.25 on a bar 400 wide it sits at 100 - 200 = -100. Clamping first keeps both fill and
// rider within the bar.
void PatchUI::SetProgress(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (slider) slider->SetFillAmount(value);
    if (sliderRider && slider) {
        float width = slider->transform().rect().width;
        sliderRider->transform().SetLocalPosition({value * width - 0.5f * width, 0, 0});
    }
}

// Counting each message lets OnClickConfirm notice one that was opened while its action ran. A
// null action is allowed and gives a button that only closes the box. Callers that pass no prompt
// get Failure.
void PatchUI::ShowMessageBox(const std::string& msg, std::function<void()> action,
                             const std::string& confirmText, Prompt prompt) {
    ++shownMessages_;
    prompt_ = prompt;
    if (msgContent) msgContent->SetText(msg);
    if (confirm)
        if (Text* caption = confirm->gameObject()->GetComponentInChildren<Text>(true))
            caption->SetText(confirmText);
    confirmAction = std::move(action);
    if (messageBox) messageBox->SetActive(true);
}

void PatchUI::OnClickConfirm() {
    // Cleared before the action runs, so that a status text the action causes to be written is not
    // wiped.
    if (content) content->SetText("");
    int shownBefore = shownMessages_;
    // The action is taken out and the member cleared before the call, because the action may open
    // a new message that stores its own action. Clearing afterwards would lose that one. The
    // explicit null is needed since a moved-from std::function has no specified content.
    std::function<void()> action = std::move(confirmAction);
    confirmAction = nullptr;
    if (action) action();
    // A message the action brought up at once stays on screen.
    if (shownMessages_ == shownBefore) {
        prompt_ = Prompt::None;
        if (messageBox) messageBox->SetActive(false);
    }
}
