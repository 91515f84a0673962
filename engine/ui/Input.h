#pragma once
// Polled input of the current frame (for components that read the keyboard, the mouse or the
// touches directly): filled by the event system in FramePhase::Input from SDL events or from
// injected ones. Screen coordinates have y up.
#include <vector>

#include "engine/core/Math.h"

enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

namespace Input {

// Pointer ids of injected and translated events.
inline constexpr int kMouseLeft = -1;
inline constexpr int kMouseRight = -2;
inline constexpr int kMouseMiddle = -3;

bool GetKey(KeyCode k);
bool GetKeyDown(KeyCode k);  // pressed in this frame
bool GetKeyUp(KeyCode k);    // released in this frame
// 0 left, 1 right, 2 middle.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vector2 mousePosition();
Vector2 mouseScrollDelta();
int touchCount();
Touch GetTouch(int index);
// A press (mouse button or touch) began in this frame.
bool AnyPointerDown();

}  // namespace Input
