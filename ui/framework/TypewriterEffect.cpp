/*
 * Types a text by tweening a count of UTF-16 units from 0 to the text's length and showing the
 * prefix of that length at each step. Initialize stores the text and calls StartTyping, which
 * builds the sequence of delay, count and completion and starts the cursor's blink. The end of the
 * sequence, or a press through Complete, leads to CompleteTyping, while Stop ends everything
 * without it.
 */
#include "ui/framework/TypewriterEffect.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Input.h"

namespace {

// Bytes of the UTF-8 sequence starting with lead, and the UTF-16 units of its character; a stray
// byte counts as one unit on its own.
void Measure(const std::string& s, size_t i, size_t& bytes, int& units) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE4 shifted by 4 is 0xE, so 3 bytes, and 0xF0
    // shifted by 3 is 0x1E, so 4 bytes.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the string is taken one byte at a time, which keeps the
    // reads below in range.
    if (i + n > s.size()) n = 1;
    // Each following byte must look like 10xxxxxx; setting n to 1 also ends the loop.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
    bytes = n;
    units = n == 4 ? 2 : 1;
}

// True only in the frame a press begins, not while it is held.
bool PrimaryPointerDown() {
    return Input::GetMouseButtonDown(0) ||
           (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began);
}

}  // namespace

int TypewriterEffect::Utf16Length(const std::string& utf8) {
    int total = 0;
    for (size_t i = 0; i < utf8.size();) {
        size_t bytes = 1;
        int units = 1;
        Measure(utf8, i, bytes, units);
        total += units;
        i += bytes;
    }
    return total;
}

std::string TypewriterEffect::Utf16Prefix(const std::string& utf8, int count) {
    int taken = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t bytes = 1;
        int units = 1;
        Measure(utf8, i, bytes, units);
        // A pair that does not fit is left out whole: with count 1, a text that starts with a
        // 4-byte character gives an empty prefix.
        if (taken + units > count) break;
        taken += units;
        i += bytes;
    }
    return utf8.substr(0, i);
}

void TypewriterEffect::BindFields(FieldBinder& b) {
    b.Field("textComponent", textComponent);
    b.Field("charsPerSecond", charsPerSecond);
    b.Field("startDelay", startDelay);
    b.Field("playOnAwake", playOnAwake);
    b.Field("cursor", cursor);
    b.Field("cursorBlinkSpeed", cursorBlinkSpeed);
    b.Field("typingSound", typingSound);
    b.Field("audioSource", audioSource);
    b.Field("fullText", fullText);
}

void TypewriterEffect::OnCreate() {
    if (!textComponent) textComponent = GetComponent<Text>();
    // Read before a blink has changed the height; StartTyping restores it from here.
    if (cursor) cursorRestScaleY_ = cursor->transform().localScale().y;
    // Initialize empties the element before StartTyping would read it, so the element's own text
    // is taken here when the template gives no fullText.
    if (playOnAwake) Initialize(fullText.empty() && textComponent ? textComponent->text() : fullText);
}

void TypewriterEffect::OnFrame() {
    // isPlaying_ is already set during startDelay, so a press then completes the text too.
    if (isPlaying_ && PrimaryPointerDown()) Complete();
}

void TypewriterEffect::OnDestroy() {
    Stop();
}

void TypewriterEffect::Show(const std::string& text) {
    if (Text* t = textComponent.get()) t->SetText(text);
}

void TypewriterEffect::Initialize(std::string text) {
    fullText = std::move(text);
    Show("");
    Stop();
    StartTyping();
}

void TypewriterEffect::StartTyping() {
    // Must come before Show(""), which empties the element this may read from.
    if (fullText.empty() && textComponent) fullText = textComponent->text();
    Stop();
    Show("");
    isPlaying_ = true;
    if (GameObject* c = cursor.get()) {
        c->SetActive(true);
        Vector3 s = c->transform().localScale();
        // A killed blink can leave the cursor at any height down to 0, and the new blink swings
        // from the height it finds.
        c->transform().SetLocalScale({s.x, cursorRestScaleY_, s.z});
        RectTransform* rt = &c->transform();
        cursorTween = Tweens::To([rt] { return rt->localScale().y; },
                                 [rt](float y) {
                                     Vector3 v = rt->localScale();
                                     rt->SetLocalScale({v.x, y, v.z});
                                 },
                                 0.0f, cursorBlinkSpeed)
                          .SetEase(Ease::InOutSine)
                          .SetLoops(-1, LoopType::Yoyo)
                          .SetTarget(c);
    }
    int length = Utf16Length(fullText);
    // 40 units at 20 per second take 2 seconds; a rate of 0 or less gives a duration of 0.
    float duration = charsPerSecond > 0 ? length / charsPerSecond : 0;
    Tween count =
        Tweens::To([] { return 0; }, [this](int n) { Show(Utf16Prefix(fullText, n)); }, length, duration)
            .SetEase(Ease::Linear)
            .OnUpdate([this] { PlayTypingSound(); });
    typingSequence = Tweens::NewSequence()
                         .AppendInterval(startDelay)
                         .Append(count)
                         .OnComplete([this] { CompleteTyping(); })
                         .SetTarget(this);
}

// Driven by the count tween's updates, so it is silent during startDelay.
void TypewriterEffect::PlayTypingSound() {
    if (typingSound && audioSource) audioSource->PlayOneShot(typingSound);
}

void TypewriterEffect::CompleteTyping() {
    isPlaying_ = false;
    if (GameObject* c = cursor.get()) {
        // The blink loops without end (-1), so it has to be killed.
        cursorTween.Kill();
        c->SetActive(false);
    }
    if (OnComplete) OnComplete();
}

void TypewriterEffect::Complete() {
    // Completing the sequence also runs CompleteTyping; returning here keeps the completion action
    // from running twice.
    if (typingSequence.IsActive()) {
        typingSequence.Complete();
        return;
    }
    Show(fullText);
    CompleteTyping();
}

void TypewriterEffect::Stop() {
    // Text and cursor stay as they are; only the tweens and the flag change.
    typingSequence.Kill();
    cursorTween.Kill();
    isPlaying_ = false;
}
