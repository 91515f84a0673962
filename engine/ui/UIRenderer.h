#pragma once
// Builds the frame's draw list from every canvas of the current Engine: each graphic's mesh,
// moved from its local space onto the screen, tinted by its button and faded by its canvas
// groups, clipped by its rect masks and its canvas's area.
#include "engine/render/DrawList.h"
#include "engine/ui/MeshBuilder.h"

class UIRenderer {
public:
    // At the screen's size (Screen::).
    void Build(DrawList& out);
    // Build, then draw with the renderer.
    void Render(IRenderer& renderer);
    // The list Render builds into (and the last one drawn).
    DrawList& list() { return list_; }

private:
    MeshBuilder mesh_;
    std::vector<DrawVertex> scratch_;
    std::vector<int> indexScratch_;
    DrawList list_;
};
