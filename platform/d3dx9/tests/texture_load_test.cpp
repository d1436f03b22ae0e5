/*
 * Checks the D3DX surface and volume loaders (D3DXLoadSurfaceFromMemory,
 * D3DXLoadSurfaceFromSurface, D3DXLoadVolumeFromMemory) against a recording Direct3D 9 device. It
 * covers format conversion, box and point filtering, source and destination rectangles, DXT
 * decoding and encoding, refused arguments, and loads into surfaces that cannot be locked
 * directly. The TextureLoadTest fixture makes a fresh device for every test and hands out managed
 * surfaces and volumes, keeping every COM reference it obtains in `objects` so that TearDown can
 * release them. Expected values come either from numbers worked by hand or from the d3dx texel
 * helpers (WriteTexels, ReadTexels, DecodeBlock, ToArgb), so the exhaustive pair test measures
 * only what the target format loses. kTraits and Rows drive that pair test, and TraitsOf must find
 * every format either of them names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9record/record.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/texel_codes.h"
#include "testkit/d3d9_record.h"

namespace {

// A fixed non-null handle serves as both the focus window and the device window; the tests create
// no window of their own.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

// A recording device and helpers to make managed textures and read them.
class TextureLoadTest : public ::testing::Test {
 protected:
  // Resetting the recorder before creating the Direct3D object keeps the objects and faults of an
  // earlier test out of this one's counts. An ASSERT failure here returns from SetUp, and gtest
  // then skips the test body, leaving `device` null, which TearDown checks.
  void SetUp() override {
    d3d9record::Reset();
    d3d = d3d9record::Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // This 16 x 16 A8R8G8B8 back buffer is the one RenderTargetSourceIsReadThroughItsDevice clears
    // and reads and DefaultPoolDestinationsLoad writes into; its 16-texel rows are why that test
    // takes the row size from the surface's descriptor.
    D3DPRESENT_PARAMETERS present{};
    present.BackBufferWidth = 16;
    present.BackBufferHeight = 16;
    present.BackBufferFormat = D3DFMT_A8R8G8B8;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = FakeWindow();
    present.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &present,
                                &device),
              S_OK);
  }

  // Every collected object is released before the device and the Direct3D object, and the recorder
  // is then reset again so nothing recorded carries into the next test.
  void TearDown() override {
    for (IUnknown* object : objects) object->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
    d3d9record::Reset();
  }

  // Level 0 of a new managed texture, its texels filled with `fill`.
  IDirect3DSurface9* Surface(UINT width, UINT height, D3DFORMAT format, BYTE fill = 0xAB) {
    // Each call makes a one-level managed texture. EXPECT is used rather than ASSERT because gtest
    // only allows ASSERT in functions returning void; on failure the helper returns null instead.
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    if (!texture) return nullptr;
    // The texture and the surface taken from it are both pushed, since GetSurfaceLevel hands out a
    // reference of its own that also needs releasing.
    objects.push_back(texture);
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), S_OK);
    objects.push_back(surface);
    // Filling with a known byte (0xAB unless the caller picks one) lets tests tell texels a load
    // wrote from those it left alone, as DestinationRectangleWritesOnlyItsTexels does with 0x11.
    Fill(surface, fill);
    return surface;
  }

  // Follows the same pattern as Surface for a one-level managed volume texture, but leaves the
  // volume unfilled, so tests that check a volume was left alone compare it against a snapshot
  // taken before the load.
  IDirect3DVolume9* Volume(UINT width, UINT height, UINT depth, D3DFORMAT format) {
    IDirect3DVolumeTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateVolumeTexture(width, height, depth, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
              S_OK);
    if (!texture) return nullptr;
    objects.push_back(texture);
    IDirect3DVolume9* volume = nullptr;
    EXPECT_EQ(texture->GetVolumeLevel(0, &volume), S_OK);
    objects.push_back(volume);
    return volume;
  }

  // Writes `value` over as many bytes from the locked start as d3d9record::Bytes reports for the
  // surface. A failed ASSERT here returns only from this helper: the texels keep their old bytes
  // and the test goes on with a recorded failure.
  static void Fill(IDirect3DSurface9* surface, BYTE value) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), S_OK);
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    std::memset(locked.pBits, value, Bytes(surface).size());
    surface->UnlockRect();
  }

  // Gives the texel contents as the recorder reports them, compared directly with hand-built byte
  // vectors below; a 4 x 4 L8 surface, for instance, gives 16 bytes in row order.
  static std::vector<BYTE> Bytes(IDirect3DSurface9* surface) { return d3d9record::Bytes(surface); }

  // The byte count must equal what Bytes reports, so a vector built for another size or format
  // stops here before anything is copied.
  static void SetBytes(IDirect3DSurface9* surface, const std::vector<BYTE>& bytes) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), S_OK);
    ASSERT_EQ(Bytes(surface).size(), bytes.size());
    std::memcpy(locked.pBits, bytes.data(), bytes.size());
    surface->UnlockRect();
  }

  // Created in SetUp and released last in TearDown; both stay null if SetUp fails early.
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  // Holds every COM reference the helpers and tests obtain; tests push back buffers and
  // default-pool textures here too, so they are released with the rest.
  std::vector<IUnknown*> objects;
};

// What a format holds, for checking conversions: bits of R, G, B and A (of
// U, V, L or W, Q for bump formats), and whether R = G = B is a grey.
struct Traits {
  // The Direct3D format TraitsOf searches for, paired with the ImageFormat that the Image_* and
  // d3dx texel functions take.
  D3DFORMAT d3d;
  ImageFormat image;
  // Channel widths in bits, 0 where the format has none. ExpectChannel skips a target channel of 0
  // bits and compares a source channel of 0 bits against a fallback. In L6V5U5 the 6-bit L sits in
  // b.
  int r, g, b, a;
  // Set only for the three luminance formats; ByChannel and the grey-weighting branch of the pair
  // test read it.
  bool grey;
};

// Every format named in Rows, and every format the conversion and DXT tests pass through TraitsOf,
// must appear here.
const Traits kTraits[] = {
    {D3DFMT_R8G8B8, IMG_R8G8B8, 8, 8, 8, 0, false},       {D3DFMT_A8R8G8B8, IMG_A8R8G8B8, 8, 8, 8, 8, false},
    {D3DFMT_X8R8G8B8, IMG_X8R8G8B8, 8, 8, 8, 0, false},   {D3DFMT_A8B8G8R8, IMG_A8B8G8R8, 8, 8, 8, 8, false},
    {D3DFMT_X8B8G8R8, IMG_X8B8G8R8, 8, 8, 8, 0, false},   {D3DFMT_R5G6B5, IMG_R5G6B5, 5, 6, 5, 0, false},
    {D3DFMT_X1R5G5B5, IMG_X1R5G5B5, 5, 5, 5, 0, false},   {D3DFMT_A1R5G5B5, IMG_A1R5G5B5, 5, 5, 5, 1, false},
    {D3DFMT_A4R4G4B4, IMG_A4R4G4B4, 4, 4, 4, 4, false},   {D3DFMT_X4R4G4B4, IMG_X4R4G4B4, 4, 4, 4, 0, false},
    {D3DFMT_A8, IMG_A8, 0, 0, 0, 8, false},               {D3DFMT_L8, IMG_L8, 8, 8, 8, 0, true},
    {D3DFMT_A8L8, IMG_A8L8, 8, 8, 8, 8, true},            {D3DFMT_A4L4, IMG_A4L4, 4, 4, 4, 4, true},
    {D3DFMT_DXT1, IMG_DXT1, 5, 6, 5, 1, false},           {D3DFMT_DXT3, IMG_DXT3, 5, 6, 5, 4, false},
    {D3DFMT_DXT5, IMG_DXT5, 5, 6, 5, 8, false},           {D3DFMT_V8U8, IMG_V8U8, 8, 8, 0, 0, false},
    {D3DFMT_L6V5U5, IMG_L6V5U5, 5, 5, 6, 0, false},       {D3DFMT_X8L8V8U8, IMG_X8L8V8U8, 8, 8, 8, 0, false},
    {D3DFMT_Q8W8V8U8, IMG_Q8W8V8U8, 8, 8, 8, 8, false},   {D3DFMT_CxV8U8, IMG_CxV8U8, 8, 8, 0, 0, false},
};

// A linear search over kTraits. std::abort on an unknown format ends the whole test binary rather
// than failing one test, so a new format in Rows needs its Traits row first.
const Traits& TraitsOf(D3DFORMAT format) {
  for (const Traits& t : kTraits)
    if (t.d3d == format) return t;
  std::abort();
}

// The five signed formats; any pair that involves one of them is converted channel by channel.
bool IsBump(D3DFORMAT f) {
  return f == D3DFMT_V8U8 || f == D3DFMT_L6V5U5 || f == D3DFMT_X8L8V8U8 || f == D3DFMT_Q8W8V8U8 ||
         f == D3DFMT_CxV8U8;
}

// Picks the channel mode used both to write the source and to read back the target. L8 to A8L8
// goes by channel, so both sides treat luminance as a plain channel, while X8R8G8B8 to L8 goes as
// colour, so the grey is weighted; A8 is not grey, so A8 to L8 also goes as colour.
bool ByChannel(D3DFORMAT from, D3DFORMAT to) {
  return IsBump(from) || IsBump(to) || (TraitsOf(from).grey && TraitsOf(to).grey);
}

// The candidate lists of the texture manager's format table, plus the kind
// hints (colour images as Q8W8V8U8, A8L8 as V8U8, L8 as A8, A8 as L8).
struct Row {
  // The format the source block is written in.
  D3DFORMAT source;
  // The targets loaded from `source`, tried in list order; each list begins with the source format
  // itself.
  std::vector<D3DFORMAT> targets;
};

// Built once on the first call as a function-local static and shared by every later call; each
// (source, target) pair becomes one load in EveryFallbackPairConvertsA4x4Block.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {D3DFMT_R8G8B8,
       {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_A8B8G8R8, D3DFMT_R5G6B5,
        D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4}},
      {D3DFMT_A8R8G8B8, {D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_A4R4G4B4, D3DFMT_Q8W8V8U8}},
      {D3DFMT_X8R8G8B8,
       {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_A8B8G8R8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
        D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4, D3DFMT_Q8W8V8U8}},
      {D3DFMT_A8B8G8R8, {D3DFMT_A8B8G8R8, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_Q8W8V8U8}},
      {D3DFMT_X8B8G8R8,
       {D3DFMT_X8B8G8R8, D3DFMT_A8B8G8R8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
        D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4, D3DFMT_Q8W8V8U8}},
      {D3DFMT_R5G6B5,
       {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
        D3DFMT_X8B8G8R8, D3DFMT_A8B8G8R8, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4}},
      {D3DFMT_X1R5G5B5,
       {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
        D3DFMT_X8B8G8R8, D3DFMT_A8B8G8R8, D3DFMT_A4R4G4B4}},
      {D3DFMT_A1R5G5B5, {D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8}},
      {D3DFMT_A4R4G4B4, {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8}},
      {D3DFMT_X4R4G4B4,
       {D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8,
        D3DFMT_X8B8G8R8, D3DFMT_A8B8G8R8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}},
      {D3DFMT_A8, {D3DFMT_A8, D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_A4L4, D3DFMT_A4R4G4B4, D3DFMT_L8}},
      {D3DFMT_L8,
       {D3DFMT_L8, D3DFMT_A8L8, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_A8B8G8R8,
        D3DFMT_A4L4, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4, D3DFMT_A8}},
      {D3DFMT_A8L8, {D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_A4L4, D3DFMT_A4R4G4B4, D3DFMT_V8U8}},
      {D3DFMT_A4L4, {D3DFMT_A4L4, D3DFMT_A8L8, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8}},
      {D3DFMT_DXT1, {D3DFMT_DXT1, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8}},
      {D3DFMT_DXT3, {D3DFMT_DXT3, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8}},
      {D3DFMT_DXT5, {D3DFMT_DXT5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8}},
      {D3DFMT_V8U8, {D3DFMT_V8U8, D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_L6V5U5}},
      {D3DFMT_L6V5U5, {D3DFMT_L6V5U5, D3DFMT_X8L8V8U8}},
      {D3DFMT_X8L8V8U8, {D3DFMT_X8L8V8U8, D3DFMT_L6V5U5}},
      {D3DFMT_Q8W8V8U8, {D3DFMT_Q8W8V8U8}},
      {D3DFMT_CxV8U8, {D3DFMT_CxV8U8}},
  };
  return rows;
}

// A texel in whole 8-bit steps.
struct Rgba {
  // Each value lies in 0 to 255 after Rounded; they are ints so that differences can go negative
  // in ExpectChannel.
  int r, g, b, a;
};

// 16 texels: greys, primaries, mixed colours, alpha from 0 to 255.
const Rgba kTexels[16] = {
    {0, 0, 0, 255},       {255, 255, 255, 255}, {255, 0, 0, 200},   {0, 255, 0, 128},
    {0, 0, 255, 0},       {128, 128, 128, 64},  {17, 99, 201, 255}, {250, 3, 77, 1},
    {64, 190, 33, 254},   {200, 200, 10, 32},   {5, 6, 7, 100},     {90, 180, 240, 170},
    {33, 66, 99, 16},     {160, 80, 40, 240},   {1, 254, 128, 99},  {222, 111, 55, 150},
};

// Rounding and clamping are whatever d3dx::ToArgb does. The D3DCOLOR is then split with alpha in
// bits 24-31, red in 16-23, green in 8-15 and blue in 0-7.
Rgba Rounded(const d3dx::Texel& t) {
  const D3DCOLOR c = d3dx::ToArgb(t);
  return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF), int(c >> 24)};
}

// `count` texels of a format other than DXT, as the loaders read them.
void ReadRgba(ImageFormat format, const BYTE* bytes, size_t count, Rgba* out, d3dx::Channels channels) {
  // Reads through float Texels in the given channel mode; `bytes` must hold at least `count`
  // packed texels and `out` must have room for `count` entries.
  std::vector<d3dx::Texel> texels(count);
  d3dx::ReadTexels(format, bytes, count, texels.data(), channels);
  for (size_t i = 0; i < count; ++i) out[i] = Rounded(texels[i]);
}

// DXT blocks of 4 x 4 texels: two end points and mixed indices; the DXT1
// block is in its three-colour mode with transparent texels.
std::vector<BYTE> DxtBlock(D3DFORMAT format) {
  // DXT1 returns its 8-byte block alone. DXT3 and DXT5 get 8 alpha bytes of their own followed by
  // the shared 8-byte colour block, 16 bytes in all, matching the block size Pitch gives for them.
  const std::vector<BYTE> fourColours = {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0xE4, 0x4E, 0xB1};
  if (format == D3DFMT_DXT1) return {0x1F, 0x00, 0x00, 0xF8, 0x1B, 0xE4, 0x4E, 0xB1};
  std::vector<BYTE> block = format == D3DFMT_DXT3
                                ? std::vector<BYTE>{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}
                                : std::vector<BYTE>{200, 40, 0x88, 0xC6, 0xFA, 0x1B, 0xE4, 0x4E};
  block.insert(block.end(), fourColours.begin(), fourColours.end());
  return block;
}

// The source block in `format` and the texels it stands for.
void MakeSource(D3DFORMAT format, d3dx::Channels mode, std::vector<BYTE>* bytes, Rgba reference[16]) {
  // For a DXT format the reference is simply the block decoded. For any other format, kTexels is
  // written in the format and read back, so the reference already carries what the source format
  // loses (R5G6B5 keeps only 5 bits of red) and the later check measures the target's loss alone.
  const Traits& t = TraitsOf(format);
  if (Image_IsDXT(t.image)) {
    *bytes = DxtBlock(format);
    d3dx::Texel texels[16];
    d3dx::DecodeBlock(t.image, bytes->data(), texels);
    for (int k = 0; k < 16; ++k) reference[k] = Rounded(texels[k]);
    return;
  }
  // Sizes 16 texels at the format's bits per texel: 32 bytes for R5G6B5, 48 for R8G8B8 and 64 for
  // A8R8G8B8.
  bytes->assign(16 * Image_GetBitsPerPixel(t.image) / 8, 0);
  d3dx::Texel texels[16];
  for (int k = 0; k < 16; ++k)
    texels[k] = {float(kTexels[k].r), float(kTexels[k].g), float(kTexels[k].b), float(kTexels[k].a)};
  // Writes and reads back in the same mode the pair will be loaded with, so a bump or luminance
  // source holds the values the loader will see.
  d3dx::WriteTexels(t.image, bytes->data(), 16, texels, mode);
  ReadRgba(t.image, bytes->data(), 16, reference, mode);
}

// Bytes per row of a source 4 texels wide. For DXT, one block row is a single block: 8 bytes for
// DXT1, 16 for DXT3 and DXT5. Otherwise it is four texels, for example 12 bytes for R8G8B8 or 8
// for R5G6B5.
UINT Pitch(D3DFORMAT format) {
  const ImageFormat image = TraitsOf(format).image;
  return Image_IsDXT(image) ? (image == IMG_DXT1 ? 8 : 16) : 4 * Image_GetBitsPerPixel(image) / 8;
}

// One channel of a converted texel: within what `bits` loses, a missing
// source channel giving its default.
void ExpectChannel(const char* name, int got, int source, int sourceBits, int bits, int fallback, int slack) {
  // A target without the channel (0 bits) has nothing to check. The tolerance is the largest error
  // that narrowing to `bits` can leave, plus `slack`: 7 for 5 bits, 3 for 6, 15 for 4 and 0 for 8.
  // `sourceBits` acts only as a flag: 0 means the source lacks the channel, and `fallback` is
  // expected instead.
  if (bits == 0) return;
  const int expected = sourceBits ? source : fallback;
  const int tolerance = (1 << (8 - bits)) - 1 + slack;
  EXPECT_LE(std::abs(got - expected), tolerance) << name << " expected " << expected << " got " << got;
}

// Loads every (source, target) pair of Rows as a 4 x 4 block with a box filter at equal size. It
// reads the target back in the pair's channel mode and checks each channel of each texel against
// the reference, within what the target's width loses.
TEST_F(TextureLoadTest, EveryFallbackPairConvertsA4x4Block) {
  const RECT whole = {0, 0, 4, 4};
  int pairs = 0;
  for (const Row& row : Rows()) {
    for (D3DFORMAT target : row.targets) {
      // Formats print as their numeric enum values, which is enough to find the failing pair.
      SCOPED_TRACE(std::to_string(row.source) + " -> " + std::to_string(target));
      const Traits &from = TraitsOf(row.source), &to = TraitsOf(target);
      // This one mode writes the source, reads it back as the reference, and reads the target.
      const d3dx::Channels mode = ByChannel(row.source, target) ? d3dx::Channels::kByChannel : d3dx::Channels::kColour;
      std::vector<BYTE> source;
      Rgba reference[16];
      MakeSource(row.source, mode, &source, reference);
      // A fresh target for each pair, so leftover texels from an earlier pair cannot pass for a
      // result.
      IDirect3DSurface9* surface = Surface(4, 4, target);
      // A null destination rectangle means the whole surface; the source pitch comes from Pitch,
      // so DXT rows are whole blocks.
      ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source.data(), row.source, Pitch(row.source),
                                          nullptr, &whole, D3DX_FILTER_BOX, 0),
                S_OK);
      const std::vector<BYTE> bytes = Bytes(surface);
      ++pairs;
      if (Image_IsDXT(to.image)) {  // same format and size: block for block
        // DXT formats appear as targets only in their own rows, so this branch always compares a
        // DXT source loaded into its own format.
        EXPECT_EQ(bytes, source);
        continue;
      }
      Rgba got[16];
      ReadRgba(to.image, bytes.data(), 16, got, mode);
      const bool byChannel = mode == d3dx::Channels::kByChannel;
      // In colour mode every missing channel reads as 0. By channel, a missing U or V reads as 128
      // and a missing third channel as 255. A missing alpha is expected as 255 in both modes.
      const int colourFallback = 0, uvFallback = byChannel ? 128 : 0, fullFallback = byChannel ? 255 : 0;
      for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE("texel " + std::to_string(k));
        Rgba want = reference[k];
        // No allowance beyond what narrowing to the target's width loses.
        const int slack = 0;
        // Colour into luminance: the reference R, G and B all become the weighted grey of source
        // texel k, rounded half up, in place of the colour.
        if (to.grey && !from.grey) {
          // Weighted as stored: the channels at their exact value, not widened.
          d3dx::Texel exact[16];
          if (Image_IsDXT(from.image))
            d3dx::DecodeBlock(from.image, source.data(), exact);
          else
            d3dx::ReadTexels(from.image, source.data(), 16, exact, d3dx::Channels::kLuminance);
          // The three weights sum to 1, so a white source gives 255 and a black one gives 0.
          const double l = double(0.2125f) * exact[k].r + double(0.7154f) * exact[k].g + double(0.0721f) * exact[k].b;
          want.r = want.g = want.b = int(std::floor(l + 0.5));
        }
        // A source with R and G data, or a grey source, supplies them; A8 has neither, so its R, G
        // and B are checked against the fallbacks. The values 8 and 0 only serve as flags in
        // ExpectChannel.
        const bool sourceColour = from.r != 0 || from.grey;
        ExpectChannel("R", got[k].r, want.r, sourceColour ? 8 : 0, to.r, byChannel ? uvFallback : colourFallback,
                      slack);
        ExpectChannel("G", got[k].g, want.g, sourceColour ? 8 : 0, to.g, byChannel ? uvFallback : colourFallback,
                      slack);
        // B has its own condition because the two-channel bump formats V8U8 and CxV8U8 have no
        // third channel even though they have R and G.
        ExpectChannel("B", got[k].b, want.b, from.b || from.grey ? 8 : 0, to.b, fullFallback, slack);
        // A 1-bit target alpha is checked exactly: a source alpha of 128 or more sets it, so the
        // kTexels alphas 128 and 200 give 255, while 64 and 100 give 0. A source with no alpha
        // gives 255.
        if (to.a == 1)
          EXPECT_EQ(got[k].a, from.a ? (want.a >= 128 ? 255 : 0) : 255);
        else
          ExpectChannel("A", got[k].a, want.a, from.a, to.a, 255, 0);
      }
    }
  }
  // Counts pairs that got this far, since a failed ASSERT ends the whole test; the fixed total
  // catches rows or targets added or dropped.
  EXPECT_EQ(pairs, 128);
}

// Values worked out by hand, one for each kind of rule.
TEST_F(TextureLoadTest, KnownTexelValues) {
  // Holds the source bytes of one texel in `from` and the destination bytes expected in `to`, both
  // in memory order.
  struct Case {
    const char* what;
    D3DFORMAT from, to;
    std::vector<BYTE> texel, expected;
  };
  // Worked example, first case: R5G6B5 bytes 1F F8 form 0xF81F, which is red 31, green 0 and blue
  // 31. Widened, they give FF 00 FF in B, G, R order, plus FF for the alpha R5G6B5 lacks. In the
  // signed-bytes case each channel moves down by 128: R 0xFF gives U 0x7F, G 0x80 gives V 0x00, B
  // 0x00 gives W 0x80 (-128), and A 0x40 gives Q 0xC0 (-64).
  const Case cases[] = {
      {"5-6-5 widens by repeating bits", D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, {0x1F, 0xF8}, {0xFF, 0x00, 0xFF, 0xFF}},
      // B 200, G 100, R 50: 10.625 + 71.54 + 14.42
      {"grey of a colour", D3DFMT_X8R8G8B8, D3DFMT_L8, {200, 100, 50, 0}, {97}},
      {"colour to signed bytes", D3DFMT_A8R8G8B8, D3DFMT_Q8W8V8U8, {0x00, 0x80, 0xFF, 0x40}, {0x7F, 0x00, 0x80, 0xC0}},
      {"U and V keep their sign, L full", D3DFMT_V8U8, D3DFMT_X8L8V8U8, {0x81, 0x7F}, {0x81, 0x7F, 0xFF, 0x00}},
      // U -1, V 15, L 63
      {"5-bit signed widens", D3DFMT_L6V5U5, D3DFMT_X8L8V8U8, {0xFF, 0xFD}, {0xF8, 0x78, 0xFF, 0x00}},
      // U -8, V 120, L 252 (62.3 in 6 bits)
      {"8-bit signed narrows", D3DFMT_X8L8V8U8, D3DFMT_L6V5U5, {0xF8, 0x78, 0xFC, 0x00}, {0xFF, 0xF9}},
      {"luminance kept between luminance formats", D3DFMT_L8, D3DFMT_A8L8, {60}, {60, 0xFF}},
      {"alpha to grey is black", D3DFMT_A8, D3DFMT_L8, {0x77}, {0x00}},
      {"1-bit alpha from 0x80 up", D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, {0x00, 0x80}, {0x00, 0x80}},
      {"1-bit alpha clear below 0x80", D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, {0x00, 0x70}, {0x00, 0x00}},
  };
  // In the 5-bit case, signed U and V widen by shifting: U -1 becomes -8 (0xF8), V 15 becomes 120
  // (0x78), and L 63 widens to 255. The 1-bit alpha cases read the A4R4G4B4 nibble 8 as 0x88 =
  // 136, which sets the bit, and the nibble 7 as 0x77 = 119, which clears it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Uses a 1 x 1 target per case. With one texel the source pitch is just its byte count, and
    // FILTER_NONE keeps resampling out of the result.
    IDirect3DSurface9* surface = Surface(1, 1, c.to);
    const RECT one = {0, 0, 1, 1};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, c.texel.data(), c.from, UINT(c.texel.size()),
                                        nullptr, &one, D3DX_FILTER_NONE, 0),
              S_OK);
    EXPECT_EQ(Bytes(surface), c.expected);
  }
}

// Little-endian packing turns 0xAARRGGBB into the bytes B, G, R, A, which is the memory order of
// A8R8G8B8.
std::vector<BYTE> Argb(std::initializer_list<unsigned> texels) {
  std::vector<BYTE> bytes;
  for (unsigned t : texels)
    for (int i = 0; i < 4; ++i) bytes.push_back(BYTE(t >> (8 * i)));
  return bytes;
}

// Covers box and point filters on a 4 x 4 surface, a 2 x 2 luminance average, a shrink from 3 to
// 2, and a 2 x 2 x 2 volume halved in every dimension.
TEST_F(TextureLoadTest, BoxFilterAveragesAndPointFilterPicks) {
  // Each 2 x 2 quarter holds four different values.
  const std::vector<BYTE> source = Argb({0x00000000, 0x0A0A0A0A, 0x64646464, 0xC8C8C8C8,  //
                                         0x14141414, 0x1E1E1E1E, 0x01020304, 0x03040506,  //
                                         0xFFFFFFFF, 0xFFFFFFFF, 0x10101010, 0x10101010,  //
                                         0x00000000, 0x00000001, 0x10101010, 0x30303030});
  const RECT whole = {0, 0, 4, 4};
  IDirect3DSurface9* box = Surface(2, 2, D3DFMT_A8R8G8B8);
  // Box averages each 2 x 2 quarter per channel, with halves rounding up: the bottom-left quarter
  // (two 0xFF and two 0x00 texels) gives 127.5, stored as 0x80, and the bottom-right (16, 16, 16,
  // 48) gives 24, which is 0x18.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(box, nullptr, nullptr, source.data(), D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                      D3DX_FILTER_BOX, 0),
            S_OK);
  // (0+10+20+30)/4 = 15; blue (100+200+4+6)/4 = 77.5 -> 78, alpha (100+200+1+3)/4 = 76, ...
  EXPECT_EQ(Bytes(box), Argb({0x0F0F0F0F, 0x4C4D4D4E, 0x80808080, 0x18181818}));

  IDirect3DSurface9* point = Surface(2, 2, D3DFMT_A8R8G8B8);
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(point, nullptr, nullptr, source.data(), D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                      D3DX_FILTER_POINT, 0),
            S_OK);
  // Point sampling takes the lower-right texel of each quarter, at (1, 1), (3, 1), (1, 3) and (3,
  // 3).
  EXPECT_EQ(Bytes(point), Argb({0x1E1E1E1E, 0x03040506, 0x00000001, 0x30303030}));

  // Luminance averages as luminance: 60 stays 60.
  const BYTE greys[] = {0, 100, 20, 120};
  const RECT two = {0, 0, 2, 2};
  IDirect3DSurface9* grey = Surface(1, 1, D3DFMT_L8);
  // At pitch 2 the four bytes form a 2 x 2 L8 source, and (0 + 100 + 20 + 120) / 4 = 60.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(grey, nullptr, nullptr, greys, D3DFMT_L8, 2, nullptr, &two, D3DX_FILTER_BOX, 0),
            S_OK);
  EXPECT_EQ(Bytes(grey), std::vector<BYTE>{60});

  // Shrinking by other than a whole factor averages the texels each covers:
  // 3 -> 2 takes texels 0-1 and 1-2.
  const BYTE three[] = {10, 20, 60};
  const RECT row = {0, 0, 3, 1};
  IDirect3DSurface9* pair = Surface(2, 1, D3DFMT_L8);
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(pair, nullptr, nullptr, three, D3DFMT_L8, 3, nullptr, &row, D3DX_FILTER_BOX, 0),
            S_OK);
  EXPECT_EQ(Bytes(pair), (std::vector<BYTE>{15, 40}));

  // A volume halves in depth too: slices of 10 and 30 give 20.
  IDirect3DVolume9* volume = Volume(1, 1, 1, D3DFMT_A8R8G8B8);
  // Two slices of 2 x 2 texels at 4 bytes each give a row pitch of 8 and a slice pitch of 16, so
  // the bytes from 16 on form the second slice, set to 30. The average of four 10s and four 30s is
  // 20 in every byte.
  std::vector<BYTE> slices(2 * 2 * 4 * 2, 10);
  std::fill(slices.begin() + 16, slices.end(), BYTE(30));
  // A D3DBOX lists left, top, right, bottom, front and back; this one covers the whole 2 x 2 x 2
  // source.
  const D3DBOX all = {0, 0, 2, 2, 0, 2};
  ASSERT_EQ(D3DXLoadVolumeFromMemory(volume, nullptr, nullptr, slices.data(), D3DFMT_A8R8G8B8, 8, 16, nullptr, &all,
                                     D3DX_FILTER_BOX, 0),
            S_OK);
  EXPECT_EQ(d3d9record::Bytes(volume), std::vector<BYTE>(4, 20));
}

// Loads R5G6B5 into X8R8G8B8 through a volume whose source rows and slices are padded. The 0xEE
// padding must never reach the result, and slice 1 must be taken from 24 bytes in, not from right
// after slice 0's 4 bytes.
TEST_F(TextureLoadTest, VolumeReadsEachSliceAtItsPitch) {
  // Two 2 x 1 slices of R5G6B5, rows padded to 8 bytes and slices to 24.
  std::vector<BYTE> source(48, 0xEE);
  // As little-endian words, slice 0 holds 0xF800 (red) and 0x07E0 (green), and slice 1 holds
  // 0x001F (blue) and 0xFFFF (white).
  const BYTE slice0[] = {0x00, 0xF8, 0xE0, 0x07}, slice1[] = {0x1F, 0x00, 0xFF, 0xFF};
  std::memcpy(source.data(), slice0, 4);
  std::memcpy(source.data() + 24, slice1, 4);
  IDirect3DVolume9* volume = Volume(2, 1, 2, D3DFMT_X8R8G8B8);
  const D3DBOX box = {0, 0, 2, 1, 0, 2};
  ASSERT_EQ(D3DXLoadVolumeFromMemory(volume, nullptr, nullptr, source.data(), D3DFMT_R5G6B5, 8, 24, nullptr, &box,
                                     D3DX_FILTER_NONE, 0),
            S_OK);
  // The X byte comes out as 0 in every texel.
  EXPECT_EQ(d3d9record::Bytes(volume), Argb({0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}));
}

TEST_F(TextureLoadTest, DestinationRectangleWritesOnlyItsTexels) {
  IDirect3DSurface9* surface = Surface(4, 4, D3DFMT_L8, 0x11);
  const BYTE source[] = {1, 2, 3, 4};
  // The 2 x 2 source goes to columns 1-2 of rows 2-3, which are bytes 9, 10, 13 and 14 of the 4 x
  // 4 L8 surface; every other byte keeps the 0x11 fill.
  const RECT from = {0, 0, 2, 2}, to = {1, 2, 3, 4};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &to, source, D3DFMT_L8, 2, nullptr, &from,
                                      D3DX_FILTER_NONE, 0),
            S_OK);
  EXPECT_EQ(Bytes(surface), (std::vector<BYTE>{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,  //
                                               0x11, 1, 2, 0x11, 0x11, 3, 4, 0x11}));
  // A source rectangle starts at its own corner.
  const RECT inner = {1, 1, 2, 2};
  // The source pointer still points at texel (0, 0), and the rectangle picks texel (1, 1), which
  // is source byte 3 (value 4); it lands at destination (1, 1), which is byte 5.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, &inner, source, D3DFMT_L8, 2, nullptr, &inner,
                                      D3DX_FILTER_NONE, 0),
            S_OK);
  EXPECT_EQ(Bytes(surface)[5], 4);
}

// Decoded texels of one 4 x 4 DXT block.
std::vector<Rgba> Decode(D3DFORMAT format, const std::vector<BYTE>& bytes) {
  // Decodes exactly one block, so `bytes` must hold at least one block of `format`; each texel is
  // rounded the same way as the reference texels.
  d3dx::Texel texels[16];
  d3dx::DecodeBlock(TraitsOf(format).image, bytes.data(), texels);
  std::vector<Rgba> out;
  for (const d3dx::Texel& t : texels) out.push_back(Rounded(t));
  return out;
}

TEST_F(TextureLoadTest, ResizedDxtDestinationIsEncoded) {
  // 8 x 8 DXT1: the left column of blocks red, the right blue; as a 4 x 4
  // level the left half is red and the right half blue, exactly.
  const std::vector<BYTE> red = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, blue = {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  std::vector<BYTE> source;
  // Blocks go left to right along each block row; with a pitch of 16, each block row of the 8 x 8
  // source holds two DXT1 blocks, red then blue.
  for (const auto* block : {&red, &blue, &red, &blue}) source.insert(source.end(), block->begin(), block->end());
  IDirect3DSurface9* dxt1 = Surface(4, 4, D3DFMT_DXT1);
  const RECT eight = {0, 0, 8, 8};
  // Halving maps each 4 x 4 source block onto one 2 x 2 quarter of the single destination block.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(dxt1, nullptr, nullptr, source.data(), D3DFMT_DXT1, 16, nullptr, &eight,
                                      D3DX_FILTER_BOX, 0),
            S_OK);
  std::vector<Rgba> texels = Decode(D3DFMT_DXT1, Bytes(dxt1));
  for (int k = 0; k < 16; ++k) {
    // k % 4 is the column within the decoded block; columns 0 and 1 came from the red source
    // blocks.
    const bool left = k % 4 < 2;
    EXPECT_EQ(texels[k].r, left ? 255 : 0) << k;
    EXPECT_EQ(texels[k].b, left ? 0 : 255) << k;
    EXPECT_EQ(texels[k].a, 255) << k;
  }

  // A8R8G8B8 into a 2 x 2 DXT5 (one block, two texels off the surface):
  // alpha kept within its eight steps, transparent texels into DXT1 stay so.
  const std::vector<BYTE> argb = Argb({0x00FF0000, 0x40FF0000, 0x80FF0000, 0xC0FF0000,  //
                                       0x00FF0000, 0x40FF0000, 0x80FF0000, 0xC0FF0000,  //
                                       0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00,  //
                                       0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00});
  const RECT four = {0, 0, 4, 4};
  IDirect3DSurface9* dxt5 = Surface(2, 2, D3DFMT_DXT5);
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(dxt5, nullptr, nullptr, argb.data(), D3DFMT_A8R8G8B8, 16, nullptr, &four,
                                      D3DX_FILTER_BOX, 0),
            S_OK);
  texels = Decode(D3DFMT_DXT5, Bytes(dxt5));
  // These are the box averages of the top quarters' alphas: (0 + 0x40 + 0 + 0x40) / 4 = 0x20 and
  // (0x80 + 0xC0 + 0x80 + 0xC0) / 4 = 0xA0; the bottom quarters are opaque.
  const int alphas[4] = {0x20, 0xA0, 0xFF, 0xFF};
  // Quarter k sits at row k / 2, column k % 2 of the block, which are texels 0, 1, 4 and 5; the
  // margin of 16 allows for the DXT5 alpha steps.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(texels[k / 2 * 4 + k % 2].a, alphas[k], 16) << k;

  // Same size, no filter, and the colour key 0xFF00FF00 (opaque green): green texels turn
  // transparent in the DXT1 result, while other opaque texels stay opaque.
  IDirect3DSurface9* cut = Surface(4, 4, D3DFMT_DXT1);
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(cut, nullptr, nullptr, argb.data(), D3DFMT_A8R8G8B8, 16, nullptr, &four,
                                      D3DX_FILTER_NONE, 0xFF00FF00),
            S_OK);
  texels = Decode(D3DFMT_DXT1, Bytes(cut));
  EXPECT_EQ(texels[0].a, 0);    // alpha 0
  EXPECT_EQ(texels[3].a, 255);  // alpha 0xC0
  EXPECT_EQ(texels[10].a, 0);   // the colour key
  EXPECT_EQ(texels[8].b, 255);
  EXPECT_EQ(texels[8].a, 255);
}

TEST_F(TextureLoadTest, OutOfBoundsAndBadArgumentsWriteNothing) {
  // Holds 64 bytes of 0x55, enough for a 4 x 4 A8R8G8B8 source at pitch 16; every case must be
  // refused before any of it is written.
  std::vector<BYTE> memory(4 * 4 * 4, 0x55);
  const RECT whole = {0, 0, 4, 4};
  struct Case {
    const char* what;
    RECT dest;
    bool useDest;
    RECT source;
    UINT pitch;
    D3DFORMAT format;
    DWORD filter;
  };
  // How the bounds fail: a right edge of 5 lies outside a surface 4 texels wide. A source right
  // edge of 5 needs 20 bytes per row, more than pitch 16. An 8-wide DXT1 source needs two 8-byte
  // blocks per block row, more than pitch 8.
  const Case cases[] = {
      {"destination past the right edge", {2, 0, 5, 4}, true, {0, 0, 3, 4}, 16, D3DFMT_A8R8G8B8, D3DX_FILTER_NONE},
      {"destination past the bottom", {0, 0, 4, 5}, true, whole, 16, D3DFMT_A8R8G8B8, D3DX_FILTER_BOX},
      {"destination left of 0", {-1, 0, 3, 4}, true, whole, 16, D3DFMT_A8R8G8B8, D3DX_FILTER_BOX},
      {"reversed destination", {2, 2, 1, 4}, true, whole, 16, D3DFMT_A8R8G8B8, D3DX_FILTER_BOX},
      {"source past its pitch", {}, false, {0, 0, 5, 4}, 16, D3DFMT_A8R8G8B8, D3DX_FILTER_BOX},
      {"source above its top", {}, false, {0, -1, 4, 4}, 16, D3DFMT_A8R8G8B8, D3DX_FILTER_BOX},
      {"reversed source", {}, false, {4, 0, 0, 4}, 16, D3DFMT_A8R8G8B8, D3DX_FILTER_BOX},
      {"DXT source past its block row", {}, false, {0, 0, 8, 4}, 8, D3DFMT_DXT1, D3DX_FILTER_BOX},
      {"no filter type", {}, false, whole, 16, D3DFMT_A8R8G8B8, 0},
      {"unknown filter type", {}, false, whole, 16, D3DFMT_A8R8G8B8, 6},
  };
  IDirect3DSurface9* surface = Surface(4, 4, D3DFMT_A8R8G8B8);
  const std::vector<BYTE> before = Bytes(surface);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, c.useDest ? &c.dest : nullptr, memory.data(), c.format,
                                        c.pitch, nullptr, &c.source, c.filter, 0),
              D3DERR_INVALIDCALL);
  }
  // A null source rectangle is refused for memory sources, as are a null source pointer and a null
  // destination surface.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, memory.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                      nullptr, D3DX_FILTER_BOX, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, nullptr, D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                      D3DX_FILTER_BOX, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(nullptr, nullptr, nullptr, memory.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                      &whole, D3DX_FILTER_BOX, 0),
            D3DERR_INVALIDCALL);
  // None of the refused calls changed the surface.
  EXPECT_EQ(Bytes(surface), before);

  // A destination format the converter lacks.
  IDirect3DSurface9* wide = Surface(4, 4, D3DFMT_A2R10G10B10);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(wide, nullptr, nullptr, memory.data(), D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                      D3DX_FILTER_BOX, 0),
            D3DERR_INVALIDCALL);

  // Volumes: rows past the slice pitch, a box past the depth.
  IDirect3DVolume9* volume = Volume(2, 2, 2, D3DFMT_A8R8G8B8);
  const std::vector<BYTE> volumeBefore = d3d9record::Bytes(volume);
  // Two slices of 2 x 2 four-byte texels need a slice pitch of at least 2 rows x 8 = 16, so 12 is
  // refused. `deep` asks for three slices of a two-slice volume, and a null source box is refused
  // as the null rectangle is for surfaces.
  const D3DBOX twoSlices = {0, 0, 2, 2, 0, 2}, deep = {0, 0, 2, 2, 0, 3};
  EXPECT_EQ(D3DXLoadVolumeFromMemory(volume, nullptr, nullptr, memory.data(), D3DFMT_A8R8G8B8, 8, 12, nullptr,
                                     &twoSlices, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadVolumeFromMemory(volume, nullptr, &deep, memory.data(), D3DFMT_A8R8G8B8, 8, 16, nullptr,
                                     &twoSlices, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadVolumeFromMemory(volume, nullptr, nullptr, memory.data(), D3DFMT_A8R8G8B8, 8, 16, nullptr,
                                     nullptr, D3DX_FILTER_NONE, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d9record::Bytes(volume), volumeBefore);
}

// The recorder refuses a second lock on a surface that is already locked, and the load hands that
// failure back as its result.
TEST_F(TextureLoadTest, LockFailureIsPassedOn) {
  IDirect3DSurface9* surface = Surface(4, 4, D3DFMT_A8R8G8B8);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), S_OK);  // already locked: the load's lock fails
  const std::vector<BYTE> memory(64, 1);
  const RECT whole = {0, 0, 4, 4};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, memory.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                      &whole, D3DX_FILTER_BOX, 0),
            D3DERR_INVALIDCALL);
  // Drops the test's own lock before TearDown releases the surface.
  surface->UnlockRect();
}

// Converts each 1 x 1 source into both A8R8G8B8 and R8G8B8; the R8G8B8 bytes equal the A8R8G8B8
// bytes without the trailing alpha.
TEST_F(TextureLoadTest, SurfaceToSurfaceConverts) {
  struct Case {
    D3DFORMAT from;
    std::vector<BYTE> texel;
    unsigned argb;
  };
  // Worked example: A4R4G4B4 0x8F0F has alpha 8, red F, green 0 and blue F, which widen by
  // repeating the nibble to 0x88FF00FF. The X byte of X8R8G8B8 reads as alpha 0xFF.
  const Case cases[] = {
      {D3DFMT_R5G6B5, {0x1F, 0xF8}, 0xFFFF00FF},
      {D3DFMT_X1R5G5B5, {0x1F, 0x7C}, 0xFFFF00FF},
      {D3DFMT_A4R4G4B4, {0x0F, 0x8F}, 0x88FF00FF},
      {D3DFMT_X8R8G8B8, {0x56, 0x34, 0x12, 0x00}, 0xFF123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from));
    IDirect3DSurface9* source = Surface(1, 1, c.from);
    SetBytes(source, c.texel);
    IDirect3DSurface9* argb = Surface(1, 1, D3DFMT_A8R8G8B8);
    IDirect3DSurface9* rgb = Surface(1, 1, D3DFMT_R8G8B8);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(argb, nullptr, nullptr, source, nullptr, nullptr, D3DX_FILTER_NONE, 0), S_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(rgb, nullptr, nullptr, source, nullptr, nullptr, D3DX_FILTER_NONE, 0), S_OK);
    EXPECT_EQ(Bytes(argb), Argb({c.argb}));
    std::vector<BYTE> three = Argb({c.argb});
    three.pop_back();
    EXPECT_EQ(Bytes(rgb), three);
  }
  // The recorder must report no faults across all these loads.
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(TextureLoadTest, SurfaceToSurfacePointFilterAndBounds) {
  std::vector<BYTE> texels;
  // Texel i of the 4 x 4 source has B, G and R all equal to i and alpha 0xFF.
  for (BYTE i = 0; i < 16; ++i) texels.insert(texels.end(), {i, i, i, 0xFF});
  IDirect3DSurface9* source = Surface(4, 4, D3DFMT_A8R8G8B8);
  SetBytes(source, texels);
  IDirect3DSurface9* half = Surface(2, 2, D3DFMT_A8R8G8B8);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(half, nullptr, nullptr, source, nullptr, nullptr, D3DX_FILTER_POINT, 0), S_OK);
  // Texel (1, 1) of each 2 x 2 block: 5, 7, 13, 15.
  EXPECT_EQ(Bytes(half), Argb({0xFF050505, 0xFF070707, 0xFF0D0D0D, 0xFF0F0F0F}));

  const std::vector<BYTE> before = Bytes(half);
  // A source format the converter lacks fails with E_FAIL, and rectangles past the edge on either
  // side fail with D3DERR_INVALIDCALL; all of these leave `half` as it was.
  IDirect3DSurface9* wide = Surface(2, 2, D3DFMT_A2R10G10B10);
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(half, nullptr, nullptr, wide, nullptr, nullptr, D3DX_FILTER_POINT, 0),
            E_FAIL);
  // Source right edge 5 lies past the 4-wide source, and destination right edge 3 lies past the
  // 2-wide destination.
  const RECT pastSource = {2, 2, 5, 4}, pastDest = {0, 0, 3, 2};
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(half, nullptr, nullptr, source, nullptr, &pastSource, D3DX_FILTER_POINT, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(half, nullptr, &pastDest, source, nullptr, nullptr, D3DX_FILTER_POINT, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(Bytes(half), before);
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(TextureLoadTest, RenderTargetSourceIsReadThroughItsDevice) {
  // Clears the back buffer to 0xFF336699, so every texel read back into R8G8B8 is 0x99, 0x66, 0x33
  // in B, G, R order, whichever back-buffer texels point sampling picks.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), S_OK);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
  objects.push_back(backBuffer);
  IDirect3DSurface9* rgb = Surface(4, 2, D3DFMT_R8G8B8);
  // Counted after `rgb` exists and before the load, so any object the load creates and keeps shows
  // up as a difference.
  const size_t live = d3d9record::LiveObjects();
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(rgb, nullptr, nullptr, backBuffer, nullptr, nullptr, D3DX_FILTER_POINT, 0),
            S_OK);
  std::vector<BYTE> expected;
  for (int i = 0; i < 8; ++i) expected.insert(expected.end(), {0x99, 0x66, 0x33});
  EXPECT_EQ(Bytes(rgb), expected);
  EXPECT_TRUE(testkit::D3D9NoFaults());
  EXPECT_EQ(d3d9record::LiveObjects(), live);  // the system-memory copy is gone
}

// One texel's bytes: the low `bytes` bytes of `value`, little-endian.
std::vector<BYTE> Le(unsigned value, size_t bytes) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < bytes; ++i) out.push_back(BYTE(value >> (8 * i)));
  return out;
}

// Whole bytes per texel of a non-DXT format: 3 for R8G8B8, 2 for the 16-bit formats and 4 for the
// 32-bit ones.
size_t TexelBytes(D3DFORMAT format) { return Image_GetBitsPerPixel(TraitsOf(format).image) / 8; }

// Conversions with the values native D3DX gives.
TEST_F(TextureLoadTest, ConversionsGiveNativeValues) {
  struct Case {
    const char* what;
    D3DFORMAT from;
    unsigned texel;
    D3DFORMAT to;
    unsigned expected;
  };
  // Worked example for the 5-6-5 widening case: 0x9EF6 has red 19, green 55 and blue 22. These
  // widen as 19 << 3 | 19 >> 2 = 156 (0x9C), 55 << 2 | 55 >> 4 = 223 (0xDF) and 22 << 3 | 22 >> 2
  // = 181 (0xB5), and the missing alpha reads 0xFF. The luminance-and-alpha case is 0x06A2 with
  // the alpha bit set, so its grey matches the 0x7F of the L8 case above it.
  const Case cases[] = {
      {"alpha 0x23 clears the 1-bit alpha", D3DFMT_A8B8G8R8, 0x235AE892, D3DFMT_A1R5G5B5, 0x4B8B},
      {"alpha 0x7F clears the 1-bit alpha", D3DFMT_A8L8, 0x7F7F, D3DFMT_A1R5G5B5, 0x3DEF},
      {"alpha 0x80 sets the 1-bit alpha", D3DFMT_A8R8G8B8, 0x80000000, D3DFMT_A1R5G5B5, 0x8000},
      {"5-bit channels widen by repetition", D3DFMT_A1R5G5B5, 0x46B5, D3DFMT_A8R8G8B8, 0x008CADAD},
      {"5-6-5 widens by repetition", D3DFMT_R5G6B5, 0x9EF6, D3DFMT_A8R8G8B8, 0xFF9CDFB5},
      {"5-6-5 white", D3DFMT_R5G6B5, 0xFFFF, D3DFMT_A8R8G8B8, 0xFFFFFFFF},
      {"X1R5G5B5 white", D3DFMT_X1R5G5B5, 0x7FFF, D3DFMT_X8R8G8B8, 0x00FFFFFF},
      {"4-bit channels", D3DFMT_A4R4G4B4, 0xF8C4, D3DFMT_A8R8G8B8, 0xFF88CC44},
      {"red 0xF0 narrows to 29", D3DFMT_A8R8G8B8, 0xFFF00000, D3DFMT_R5G6B5, 29u << 11},
      {"green 0xF0 narrows to 59", D3DFMT_X8R8G8B8, 0x0000F000, D3DFMT_R5G6B5, 59u << 5},
      {"luminance of A1R5G5B5", D3DFMT_A1R5G5B5, 0x06A2, D3DFMT_L8, 0x7F},
      {"luminance of R5G6B5", D3DFMT_R5G6B5, 0x9EF6, D3DFMT_L8, 0xCE},
      {"luminance and alpha", D3DFMT_A1R5G5B5, 0x86A2, D3DFMT_A8L8, 0xFF7F},
      // 97.62 weighted as stored (97.44 after widening)
      {"luminance weighs the channels before widening", D3DFMT_A1R5G5B5, 0x99C8, D3DFMT_A8L8, 0xFF62},
      {"negative signed bytes", D3DFMT_Q8W8V8U8, 0xB0A08180, D3DFMT_A8R8G8B8, 0x2F00001F},
      {"positive signed bytes", D3DFMT_Q8W8V8U8, 0x7F01007F, D3DFMT_A8R8G8B8, 0xFFFF8081},
      {"luminance of signed bytes", D3DFMT_Q8W8V8U8, 0x30201000, D3DFMT_A8L8, 0xB08D},
  };
  const RECT one = {0, 0, 1, 1};
  // The narrowing cases round to nearest: 240 x 31 / 255 = 29.2 gives red 29, and 240 x 63 / 255 =
  // 59.3 gives green 59.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IDirect3DSurface9* surface = Surface(1, 1, c.to);
    // Le turns the packed value into the source's memory bytes (two for the 16-bit formats), so
    // the pitch of one texel equals that count.
    const std::vector<BYTE> texel = Le(c.texel, TexelBytes(c.from));
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texel.data(), c.from, UINT(texel.size()), nullptr,
                                        &one, D3DX_FILTER_NONE, 0),
              S_OK);
    EXPECT_EQ(Bytes(surface), Le(c.expected, TexelBytes(c.to)));
  }
}

// Every 16-bit colour into luminance: the weights apply to the channels as
// stored, then the sum widens to 8 bits; widening first and weighting after
// is one level off for 6,755 A1R5G5B5 and 13,905 R5G6B5 colours, as
// measured against native.
TEST_F(TextureLoadTest, SixteenBitColoursToLuminanceWeighTheStoredChannels) {
  // count is every value of the format, 2^15 for A1R5G5B5 and 2^16 for R5G6B5; redShift and the
  // bit widths locate the channels; differ is how many values the two orders of rounding must
  // disagree on.
  struct Case {
    D3DFORMAT from;
    unsigned count, redShift, redBits, greenBits;
    size_t differ;
  } cases[] = {{D3DFMT_A1R5G5B5, 32768, 10, 5, 5, 6755}, {D3DFMT_R5G6B5, 65536, 11, 5, 6, 13905}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from));
    std::vector<BYTE> source;
    // Each value becomes two little-endian bytes; for A1R5G5B5 the high byte also gets 0x80,
    // setting the alpha bit on every texel.
    for (unsigned v = 0; v < c.count; ++v) source.insert(source.end(), {BYTE(v), BYTE((v >> 8) | (c.count == 32768 ? 0x80 : 0))});
    // Lays the values out at 256 texels per row: 128 rows for A1R5G5B5 and 256 for R5G6B5, with a
    // row pitch of 512 bytes.
    IDirect3DSurface9* surface = Surface(256, c.count / 256, D3DFMT_L8);
    const RECT all = {0, 0, 256, LONG(c.count / 256)};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source.data(), c.from, 512, nullptr, &all,
                                        D3DX_FILTER_NONE, 0),
              S_OK);
    const std::vector<BYTE> got = Bytes(surface);
    // Repeats the top bits into the low ones: 5-bit 19 becomes 156, and 6-bit 55 becomes 223.
    const auto widen = [](unsigned v, unsigned bits) { return bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4); };
    size_t differ = 0, wrong = 0;
    for (unsigned v = 0; v < c.count; ++v) {
      const unsigned r = v >> c.redShift & 31, g = v >> 5 & ((1u << c.greenBits) - 1), b = v & 31;
      const double gMax = double((1u << c.greenBits) - 1);
      // `stored` divides each channel by its own maximum before weighting and then scales the sum
      // to 255. `widened` weights the channels in float after widening them to 8 bits. Both round
      // halves up.
      const double weighted = double(0.2125f) * r / 31.0 + double(0.7154f) * g / gMax + double(0.0721f) * b / 31.0;
      const int stored = int(std::floor(255 * weighted + 0.5));
      const float sum = 0.2125f * float(widen(r, 5)) + 0.7154f * float(widen(g, c.greenBits)) + 0.0721f * float(widen(b, 5));
      const int widened = int(std::floor(double(sum) + 0.5));
      differ += stored != widened;
      wrong += got[v] != stored;
    }
    // wrong counts texels where the loader gave something other than `stored`, and must be none.
    // differ pins how many values the two orders would separate, showing that the test does tell
    // them apart.
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(differ, c.differ);
  }
}

// Whole rows of 24-bit texels into R5G6B5 (the lightmap upload) narrow each
// channel by rounding, every 8-bit value of every channel.
TEST_F(TextureLoadTest, RowsNarrowToR5G6B5ByRounding) {
  std::vector<BYTE> source;
  // R8G8B8 memory order is B, G, R. Blue runs from 0 to 255, green from 255 down to 0, and red is
  // v * 7 wrapped to a byte; 7 being odd, that also visits every 8-bit value once.
  for (int v = 0; v < 256; ++v) source.insert(source.end(), {BYTE(v), BYTE(255 - v), BYTE(v * 7)});
  IDirect3DSurface9* surface = Surface(256, 1, D3DFMT_R5G6B5);
  const RECT row = {0, 0, 256, 1};
  // Pitch 768 is 256 texels x 3 bytes, one row.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, source.data(), D3DFMT_R8G8B8, 768, nullptr, &row,
                                      D3DX_FILTER_NONE, 0),
            S_OK);
  // Rounds to nearest: 240 into 5 bits gives (240 x 31 + 127) / 255 = 29, and into 6 bits gives
  // (240 x 63 + 127) / 255 = 59.
  const auto narrow = [](int v, int max) { return unsigned(v * max + 127) / 255; };
  std::vector<BYTE> expected;
  for (int v = 0; v < 256; ++v) {
    // Packs red into bits 11-15, green into 5-10 and blue into 0-4, then stores the word low byte
    // first.
    const unsigned word = narrow(BYTE(v * 7), 31) << 11 | narrow(255 - v, 63) << 5 | narrow(v, 31);
    expected.insert(expected.end(), {BYTE(word), BYTE(word >> 8)});
  }
  EXPECT_EQ(Bytes(surface), expected);
}

// DXT blocks decoded, and white round trips, with native values.
TEST_F(TextureLoadTest, DxtTexelsGiveNativeValues) {
  // Each colour block has equal end points and all-zero indices, so every texel takes end point 0:
  // 0xFFFF for white and 0x8410 for grey.
  const std::vector<BYTE> white = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, grey = {0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0};
  const auto withAlpha = [](std::vector<BYTE> alpha, const std::vector<BYTE>& colour) {
    alpha.insert(alpha.end(), colour.begin(), colour.end());
    return alpha;
  };
  struct Case {
    const char* what;
    D3DFORMAT format;
    std::vector<BYTE> block;
    D3DCOLOR expected;
  };
  // Worked values for 0x8410: red 16 and blue 16 widen to 132 (0x84), and green 32 to 130 (0x82).
  // The DXT3 nibbles 0xF and 0x7 widen to 0xFF and 0x77. DXT5 indices of 0 select alpha end point
  // 0, which is 0xC3.
  const Case cases[] = {
      {"DXT1 white", D3DFMT_DXT1, white, 0xFFFFFFFF},
      {"DXT1 end point 0x8410", D3DFMT_DXT1, grey, 0xFF848284},
      {"DXT3 alpha 0xF", D3DFMT_DXT3, withAlpha(std::vector<BYTE>(8, 0xFF), white), 0xFFFFFFFF},
      {"DXT3 alpha 0x7", D3DFMT_DXT3, withAlpha(std::vector<BYTE>(8, 0x77), grey), 0x77848284},
      {"DXT5 alpha end point", D3DFMT_DXT5, withAlpha({0xC3, 0x10, 0, 0, 0, 0, 0, 0}, white), 0xC3FFFFFF},
      // Index 2 of a0 > a1: (6 x 0xC3 + 0x10 + 3) / 7 = 169.
      {"DXT5 alpha between", D3DFMT_DXT5, withAlpha({0xC3, 0x10, 0x92, 0x24, 0x49, 0x92, 0x24, 0x49}, white),
       0xA9FFFFFF},
  };
  const RECT block = {0, 0, 4, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IDirect3DSurface9* surface = Surface(4, 4, D3DFMT_A8R8G8B8);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, c.block.data(), c.format, UINT(c.block.size()),
                                        nullptr, &block, D3DX_FILTER_NONE, 0),
              S_OK);
    std::vector<BYTE> expected;
    // Expects every texel of the 4 x 4 block to be the same colour, written in B, G, R, A memory
    // order.
    for (int k = 0; k < 16; ++k) expected.insert(expected.end(), {BYTE(c.expected), BYTE(c.expected >> 8),
                                                                  BYTE(c.expected >> 16), BYTE(c.expected >> 24)});
    EXPECT_EQ(Bytes(surface), expected);
  }
  // White encodes exactly in every DXT format, so encoding 64 bytes of 0xFF and converting back
  // must give the same 64 bytes.
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    SCOPED_TRACE("white round trip " + std::to_string(format));
    const std::vector<BYTE> argb(64, 0xFF);
    IDirect3DSurface9* dxt = Surface(4, 4, format);
    IDirect3DSurface9* back = Surface(4, 4, D3DFMT_A8R8G8B8);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(dxt, nullptr, nullptr, argb.data(), D3DFMT_A8R8G8B8, 16, nullptr, &block,
                                        D3DX_FILTER_NONE, 0),
              S_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(back, nullptr, nullptr, dxt, nullptr, nullptr, D3DX_FILTER_NONE, 0), S_OK);
    EXPECT_EQ(Bytes(back), argb);
  }
}

// Default-pool destinations that do not lock load through a system-memory
// copy; nothing of it stays.
TEST_F(TextureLoadTest, DefaultPoolDestinationsLoad) {
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), S_OK);
  objects.push_back(backBuffer);
  // Makes a one-level default-pool texture with the given usage and returns its level 0, or null
  // if creation fails; the ASSERT_NE in the loop catches that.
  const auto level = [&](DWORD usage) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(4, 4, 1, usage, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), S_OK);
    IDirect3DSurface9* surface = nullptr;
    if (texture) {
      objects.push_back(texture);
      EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), S_OK);
      objects.push_back(surface);
    }
    return surface;
  };
  const struct {
    const char* what;
    IDirect3DSurface9* surface;
  } cases[] = {{"texture level", level(0)}, {"render-target level", level(D3DUSAGE_RENDERTARGET)},
               {"back buffer", backBuffer}};
  // Four texels at pitch 8 form a 2 x 2 image, with texels 0-1 as its top row and texels 2-3 as
  // its bottom row.
  const std::vector<BYTE> texels = Argb({0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0});
  // `corner` covers columns 2-3 of rows 1-2 of the destination.
  const RECT two = {0, 0, 2, 2}, corner = {2, 1, 4, 3};
  IDirect3DSurface9* source = Surface(2, 2, D3DFMT_A8R8G8B8);
  SetBytes(source, texels);
  // Counted once before all three cases, so a copy kept by any of them shows up at the end.
  const size_t live = d3d9record::LiveObjects();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.surface, nullptr);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(c.surface->GetDesc(&desc), S_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(c.surface, nullptr, &corner, texels.data(), D3DFMT_A8R8G8B8, 8, nullptr, &two,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    const std::vector<BYTE> bytes = Bytes(c.surface);
    // Bytes reports rows of 4 x the width: 16 bytes for the textures and 64 for the back buffer.
    // Byte 8 of a row is column 2.
    const size_t pitch = size_t(desc.Width) * 4;
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + pitch + 8, bytes.begin() + pitch + 16),
              std::vector<BYTE>(texels.begin(), texels.begin() + 8));
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 2 * pitch + 8, bytes.begin() + 2 * pitch + 16),
              std::vector<BYTE>(texels.begin() + 8, texels.end()));
    // A surface-to-surface load into (0, 0)-(2, 2) must leave the source's bottom row in row 1,
    // columns 0-1.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(c.surface, nullptr, &two, source, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    const std::vector<BYTE> again = Bytes(c.surface);
    EXPECT_EQ(std::vector<BYTE>(again.begin() + pitch, again.begin() + pitch + 8),
              std::vector<BYTE>(texels.begin() + 8, texels.end()));
  }
  EXPECT_TRUE(testkit::D3D9NoFaults());
  EXPECT_EQ(d3d9record::LiveObjects(), live);
}

// Rectangles of no texels load nothing: done without a filter, a failure
// with one. A source format the loaders do not know fails.
TEST_F(TextureLoadTest, EmptyRectanglesAndUnknownFormats) {
  IDirect3DSurface9* source = Surface(4, 4, D3DFMT_A8R8G8B8, 0x11);
  IDirect3DSurface9* dest = Surface(4, 4, D3DFMT_A8R8G8B8, 0x22);
  const std::vector<BYTE> before = Bytes(dest);
  // `empty` has no width or height, and `flat` has zero height.
  const RECT empty = {1, 1, 1, 1}, flat = {0, 2, 4, 2}, whole = {0, 0, 4, 4};
  const std::vector<BYTE> memory(64, 0x33);
  struct Case {
    const char* what;
    const RECT* source;
    const RECT* dest;
    DWORD filter;
    HRESULT expected;
  };
  // Without a filter an empty rectangle counts as a finished load and returns D3D_OK; with any
  // filter, D3DX_DEFAULT included, it returns E_FAIL. The memory loader always needs a source
  // rectangle, so a null one is replaced by `whole`.
  const Case cases[] = {
      {"both empty, no filter", &empty, &empty, D3DX_FILTER_NONE, D3D_OK},
      {"both empty, default filter", &empty, &empty, D3DX_DEFAULT, E_FAIL},
      {"empty source, box filter", &empty, nullptr, D3DX_FILTER_BOX, E_FAIL},
      {"flat destination, no filter", nullptr, &flat, D3DX_FILTER_NONE, D3D_OK},
      {"flat destination, point filter", nullptr, &flat, D3DX_FILTER_POINT, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(dest, nullptr, c.dest, source, nullptr, c.source, c.filter, 0), c.expected);
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(dest, nullptr, c.dest, memory.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                        c.source ? c.source : &whole, c.filter, 0),
              c.expected);
  }
  // An empty destination rectangle outside the surface is refused first.
  const RECT outside[] = {{5, 5, 5, 5}, {0, 5, 4, 5}, {4, 4, 4, 4}};
  const HRESULT outsideResults[] = {D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, D3D_OK};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(dest, nullptr, &outside[i], memory.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                        &whole, D3DX_FILTER_NONE, 0),
              outsideResults[i]);
  }
  // An unknown source format, the unsupported A2R10G10B10 and an arbitrary enum value all fail
  // with E_FAIL.
  for (D3DFORMAT format : {D3DFMT_UNKNOWN, D3DFMT_A2R10G10B10, D3DFORMAT(0x12345678)}) {
    SCOPED_TRACE(std::to_string(format));
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(dest, nullptr, nullptr, memory.data(), format, 16, nullptr, &whole,
                                        D3DX_FILTER_NONE, 0),
              E_FAIL);
  }
  // Even the cases that returned D3D_OK wrote nothing: dest still holds its 0x22 fill.
  EXPECT_EQ(Bytes(dest), before);
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

}  // namespace
