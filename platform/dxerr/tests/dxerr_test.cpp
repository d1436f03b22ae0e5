/*
 * Checks the DirectX error-name lookup both ways. Known results map to their names, and a value
 * without a name maps to "Unknown". The reverse lookup rejects the fallback text, a lowercase
 * spelling and null.
 */
#include "platform/dxerr/dxerr.h"

#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"

namespace {

TEST(DxErrTest, NamesResultsAndUnknown) {
  const struct {
    HRESULT hr;
    const char* name;
  } cases[] = {
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {S_OK, "S_OK"},
      {static_cast<HRESULT>(0x12345678), "Unknown"},
  };
  // A failure message shows the result in hex, so an unexpected code can be identified.
  for (const auto& c : cases) EXPECT_STREQ(DXGetErrorString(c.hr), c.name) << std::hex << c.hr;
  // The quoted codes carry their published values.
  EXPECT_EQ(static_cast<DWORD>(D3DERR_DEVICELOST), 0x88760868u);
  EXPECT_EQ(static_cast<DWORD>(D3DERR_NOTAVAILABLE), 0x8876086Au);
}

TEST(DxErrTest, ReverseLookup) {
  HRESULT hr = S_OK;
  EXPECT_TRUE(DXGetErrorFromStringA("D3DERR_DEVICENOTRESET", &hr));
  EXPECT_EQ(hr, D3DERR_DEVICENOTRESET);
  // "Unknown" is only the fallback output, not the name of a result, so looking it up finds
  // nothing.
  EXPECT_FALSE(DXGetErrorFromStringA("Unknown", &hr));
  EXPECT_FALSE(DXGetErrorFromStringA("d3derr_devicelost", &hr));
  EXPECT_FALSE(DXGetErrorFromStringA(nullptr, &hr));
}

}  // namespace
