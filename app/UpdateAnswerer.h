#pragma once
// Headless runs in host mode answer the update screen's questions as a player who wants the
// update would (--accept-updates): the offer of a download, "更新完成" and the note that a new
// version's content was refused. Failures are left on screen. Without the flag it only says once
// how to go on, since nobody can press the button.
class Engine;

class UpdateAnswerer {
  public:
    UpdateAnswerer(Engine& engine, bool accept);
    ~UpdateAnswerer();
    UpdateAnswerer(const UpdateAnswerer&) = delete;
    UpdateAnswerer& operator=(const UpdateAnswerer&) = delete;

  private:
    void Tick();
    Engine& engine_;
    bool accept_;
    bool hinted_ = false;
    int hook_ = 0;
};
