#pragma once
// An image whose filled sliced sprite is cut instead of squashed: a horizontal or vertical fill
// shows the border slices at their own size and cuts the last one (its texture cut with it), while
// the centre slice stretches. Bars with rounded ends keep their ends at small fills. The fill
// always grows from the left or from the bottom. Any other setting draws as a plain Image.
#include <array>

#include "engine/ui/Image.h"

class ExtendImage : public Image {
  public:
    // Set in the template: draw a filled image as a cut nine-slice.
    bool m_SlicedClipMode = false;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnBuildMesh(MeshBuilder& vh) override;

  private:
    void GenerateSlicedSprite(MeshBuilder& mesh);
    static void AddQuad(MeshBuilder& mesh, Vector2 posMin, Vector2 posMax, Color32 colour, Vector2 uvMin,
                        Vector2 uvMax);

    // Working corners V0..V3 and texture coordinates U0..U3 of the mesh being built.
    std::array<Vector2, 4> s_VertScratch{};
    std::array<Vector2, 4> s_UVScratch{};
};
