// D3DX's own texel readers and writers, as the native library converts:
// unsigned channels widen to 8 bits by repeating their high bits (5-bit 31
// gives 255) and narrow by rounding (v × max / 255); a 1-bit alpha is set
// from 0x80 up; luminance is 0.2125 R + 0.7154 G + 0.0721 B of the channels
// as stored (before widening), rounded;
// signed channels read into unsigned ones as (s / max + 1) / 2 (-max and
// below giving 0). Between signed formats, and into them, channels map one
// by one (R G B A to U V L/W Q, unsigned 0x80 being signed 0); between
// luminance formats L stays L.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9types.h"
#include "shared/ImageLib/image_format.h"

namespace d3dx {

// One texel in 8-bit steps, unrounded (averages keep their fractions).
// Colour mode: R, G, B, A. Channel mode: U, V, L or W, Q of signed formats
// offset by 128, the luminance of luminance formats in R.
struct Texel {
  float r, g, b, a;
};

// kLuminance: colours into a luminance format, read at their exact value
// (n-bit v as v × 255 / max, not widened) so that the luminance weights
// apply to the channels as stored, as native converts.
enum class Channels { kColour, kByChannel, kLuminance };

// How texels move from `from` to `to`: one by one into a signed format and
// between luminance formats, weighted into luminance from colour formats,
// as colours otherwise.
Channels ChannelsOf(ImageFormat from, ImageFormat to);

// `count` texels of a format other than DXT from `source` / into `target`.
void ReadTexels(ImageFormat format, const uint8_t* source, size_t count, Texel* texels, Channels channels);
void WriteTexels(ImageFormat format, uint8_t* target, size_t count, const Texel* texels, Channels channels);

// A DXT block's 16 texels (texel k at row k / 4, column k % 4) as colours.
void DecodeBlock(ImageFormat format, const uint8_t* block, Texel texels[16]);

// The texel's A8R8G8B8 value, each channel rounded.
D3DCOLOR ToArgb(const Texel& texel);

// Converts `count` texels between formats of 8-bit unsigned colour channels
// (R8G8B8, A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8) and unsigned colour
// formats other than luminance, with the same result as a read and a write;
// false (nothing written) for other pairs.
bool ConvertTexels(ImageFormat from, const uint8_t* source, ImageFormat to, uint8_t* target, size_t count);

}  // namespace d3dx
