// The 2D paint functions the terrain overlay applies to the pixels (bytes
// R, G, B, A) of the terrain-type picture: "Set" and "Mul".
#pragma once

#include "platform/host/terrain_overlay.h"

namespace Landrik {

// Channel flags of the terrain-type picture.
enum : int {
  CHANNEL_TRUE_COLOUR = 0x001,
  CHANNEL_RGB_VISIBLE = 0x002,
  CHANNEL_RGB_EDITED = 0x004,
  CHANNEL_RED_VISIBLE = 0x008,
  CHANNEL_RED_EDITED = 0x010,
  CHANNEL_GREEN_VISIBLE = 0x020,
  CHANNEL_GREEN_EDITED = 0x040,
  CHANNEL_BLUE_VISIBLE = 0x080,
  CHANNEL_BLUE_EDITED = 0x100,
  CHANNEL_ALPHA_VISIBLE = 0x200,
  CHANNEL_ALPHA_EDITED = 0x400,
};

class CLandrik2DFunction : public ITerrain2DFunction {
 public:
  // Paint colour R, G, B, A in 0..1.
  virtual void SetColor(const float rgba[4]);
  virtual void SetFlags(int channelFlags);

  const float* GetColor() const { return m_colour; }
  // The colour the channels move to: the paint colour on a palette picture;
  // on a true-colour one the edited channels' components (alpha edited:
  // alpha takes the paint colour's red and the others 0).
  const float* GetEffectiveColor() const { return m_effective; }
  int GetFlags() const { return m_flags; }

 protected:
  float m_colour[4] = {0, 0, 0, 1};
  float m_effective[4] = {0, 0, 0, 1};
  int m_flags = 0;

 private:
  void UpdateEffectiveColor();
};

// Moves the edited channels toward the colour by a * b; on a palette picture
// writes the colour where a * b > 0.5.
class CLandrik2DFunctionSet : public CLandrik2DFunction {
 public:
  const char* GetName() override { return "Set"; }
  bool AcceptsImage(bool) override { return true; }
  bool Apply(unsigned char* pixel, float a, float b, int reserved) override;
};

// Scales the edited channels from 1 (a * b = 0) down to the colour
// (a * b = 1); nothing on a palette picture.
class CLandrik2DFunctionMul : public CLandrik2DFunction {
 public:
  const char* GetName() override { return "Mul"; }
  bool AcceptsImage(bool palette) override { return !palette; }
  bool Apply(unsigned char* pixel, float a, float b, int reserved) override;
};

}  // namespace Landrik
