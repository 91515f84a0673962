#pragma once
// An image whose sprite repeats across the rectangle, one copy per tile, and can be shifted by a
// texture offset (how far the picture has moved, in tiles: x -0.25 puts it a quarter tile to the
// left). Scrolling stripes are this offset changed every frame. A Filled type cuts the tiled area
// like a filled image does, so the tiles can cover just the filled part of a bar; the tiles
// themselves are never stretched.
#include "engine/ui/Image.h"

class TiledImage : public Image {
  public:
    Vector2 textureOffset() const { return textureOffset_; }
    // Kept within one tile (the picture repeats), so it can move for ever without losing precision.
    void SetTextureOffset(Vector2 offset);
    // Canvas units one copy of the sprite covers; (0, 0) uses the sprite's own size.
    Vector2 tileSize() const { return tileSize_; }
    void SetTileSize(Vector2 size) { tileSize_ = size; }
    // The tile size in use.
    Vector2 EffectiveTileSize() const;

    void BindFields(FieldBinder& b) override;

  protected:
    void OnBuildMesh(MeshBuilder& vh) override;

  private:
    Vector2 textureOffset_{0, 0};
    Vector2 tileSize_{0, 0};
};
