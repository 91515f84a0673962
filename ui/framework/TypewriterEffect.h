#pragma once
// Types a text out unit by unit after a short delay, with an optional blinking cursor and a typing
// sound. A press anywhere while it types shows the whole text at once. Lengths count UTF-16 code
// units (one per Chinese character, two for a character outside the basic plane), and a prefix
// never ends inside a pair, so what is shown is always whole characters.
#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

struct AudioClip;

class TypewriterEffect : public Component {
  public:
    Ref<Text> textComponent;  // its own text element when none is set
    float charsPerSecond = 20;
    float startDelay = 0.5f;
    bool playOnAwake = true;
    Ref<GameObject> cursor;
    float cursorBlinkSpeed = 0.5f;  // seconds of one blink
    const AudioClip* typingSound = nullptr;
    Ref<AudioSource> audioSource;
    std::string fullText;

    bool IsPlaying() const { return isPlaying_; }
    // Runs when the typing ends, also when Complete() ends it.
    std::function<void()> OnComplete;

    // Sets the text and types it from the start.
    void Initialize(std::string text);
    void StartTyping();
    // Stops typing where it is, without the completion action.
    void Stop();
    // Shows the whole text and runs the completion action.
    void Complete();

    // The number of UTF-16 code units of a UTF-8 text, and the UTF-8 text of its first units.
    static int Utf16Length(const std::string& utf8);
    static std::string Utf16Prefix(const std::string& utf8, int units);

    void BindFields(FieldBinder& b) override;

  protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    void PlayTypingSound();
    void CompleteTyping();
    void Show(const std::string& text);

    Sequence typingSequence;
    Tween cursorTween;
    bool isPlaying_ = false;
    float cursorRestScaleY_ = 1;
};
