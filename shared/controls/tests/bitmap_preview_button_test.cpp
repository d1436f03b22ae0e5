// The brush preview button: grey to screen pixels, when it converts again,
// and what it draws.
#include "shared/controls/bitmap_preview_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/driver.h"
#include "platform/win32/reset.h"
#include "shared/ImageLib/raw_image.h"

namespace {

// A brush's bitmap and the brush as a plug-in's button reaches them.
struct FakeBitmap {
  CRawImage* image = nullptr;
};
struct FakeBrush {
  FakeBitmap* bitmap = nullptr;
  mutable int asked = 0;
};

// A button showing a brush's bitmap, as the plug-ins' buttons do; it counts
// how often the brush is asked.
class BrushButton : public CBitmapPreviewButton {
 public:
  void SetBrush(const FakeBrush* brush) {
    m_brush = brush;
    SourceChanged();
  }

 protected:
  const CRawImage* CurrentImage() const override {
    if (!m_brush) return nullptr;
    ++m_brush->asked;
    return m_brush->bitmap ? m_brush->bitmap->image : nullptr;
  }

 private:
  const FakeBrush* m_brush = nullptr;
};

// A one-level L8 image of the given grey bytes, `width` a row.
void Fill(CRawImage& image, unsigned width, const std::vector<uint8_t>& grey) {
  uint8_t* pixels = new uint8_t[grey.size()];
  std::copy(grey.begin(), grey.end(), pixels);
  image.Free();
  image.InitFromData(width, static_cast<unsigned>(grey.size()) / width, 8, pixels);
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::SetScreenDepth(32);
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 74, 42), &frame, 1));
    brush.bitmap = &bitmap;
    bitmap.image = &image;
  }
  void TearDown() override {
    button.DestroyWindow();
    frame.DestroyWindow();
    headless::SetScreenDepth(32);
  }
  std::vector<std::string> Paint() {
    const int objects = headless::GdiObjectCount(), contexts = headless::DcCount();
    std::vector<std::string> lines = driver.Paint(&button);
    EXPECT_EQ(headless::GdiObjectCount(), objects);
    EXPECT_EQ(headless::DcCount(), contexts);
    return lines;
  }
  CWnd frame;
  BrushButton button;
  FakeBrush brush;
  FakeBitmap bitmap;
  CRawImage image;
  ui::Driver driver;
};

TEST_F(PreviewTest, GreyBecomesScreenPixels) {
  Fill(image, 3, {0x00, 0x80, 0xFF});
  button.SetImage(&image, 16);
  EXPECT_EQ(button.GetPreviewBuffer(), (std::vector<uint8_t>{0x00, 0x00, 0x10, 0x84, 0xFF, 0xFF}));
  button.SetImage(&image, 32);
  EXPECT_EQ(button.GetPreviewBuffer(), (std::vector<uint8_t>{0, 0, 0, 255, 0x80, 0x80, 0x80, 255, 255, 255, 255, 255}));
  button.SetImage(&image, 24);
  EXPECT_TRUE(button.GetPreviewBuffer().empty());
}

TEST_F(PreviewTest, ImagesItCannotShowGiveNoBuffer) {
  CRawImage colour;
  ASSERT_TRUE(colour.Create(IMG_A8R8G8B8, 4, 4, 1, false, false));
  button.SetImage(&colour, 32);
  EXPECT_TRUE(button.GetPreviewBuffer().empty());  // four bytes a pixel: would be misread
  CRawImage dxt;
  ASSERT_TRUE(dxt.Create(IMG_DXT1, 8, 8, 1, false, false));
  button.SetImage(&dxt, 32);
  EXPECT_TRUE(button.GetPreviewBuffer().empty());  // w x h bytes would overrun the blocks
  CRawImage flat;
  flat.format = IMG_L8;
  flat.width = 0;
  flat.height = 4;
  flat.mipCount = 1;
  flat.levels[0][0] = new uint8_t[4]();
  button.SetImage(&flat, 32);
  EXPECT_TRUE(button.GetPreviewBuffer().empty());
  button.SetImage(nullptr, 32);
  EXPECT_TRUE(button.GetPreviewBuffer().empty());
}

TEST_F(PreviewTest, DrawsTheImageStretchedOverTheFace) {
  Fill(image, 2, {1, 2, 3, 4});
  button.SetBrush(&brush);
  const int asked = brush.asked;
  const std::vector<std::string> lines = Paint();
  EXPECT_GT(brush.asked, asked);  // asked again at drawing
  EXPECT_EQ(button.GetPreviewDepth(), 32);
  EXPECT_EQ(button.GetPreviewBuffer().size(), 16u);
  EXPECT_EQ(lines, (std::vector<std::string>{"SelectObject(bitmap 2,2,32)",
                                             "StretchBlt(0,0,64,32,bitmap 2,2,32,0,0,2,2,13369376)",  // SRCCOPY
                                             "SelectObject(1x1x1)"}));
}

TEST_F(PreviewTest, ConvertsAgainWhenTheImageTheSizeOrTheDepthChanges) {
  Fill(image, 2, {1, 2, 3, 4});
  button.SetBrush(&brush);
  Paint();
  EXPECT_EQ(button.GetPreviewBuffer().size(), 16u);
  // The same record refilled with another size.
  Fill(image, 3, {1, 2, 3, 4, 5, 6});
  Paint();
  EXPECT_EQ(button.GetPreviewBuffer().size(), 24u);
  // The screen depth changed.
  headless::SetScreenDepth(16);
  Paint();
  EXPECT_EQ(button.GetPreviewDepth(), 16);
  EXPECT_EQ(button.GetPreviewBuffer().size(), 12u);
  // Another image.
  CRawImage other;
  Fill(other, 1, {9});
  bitmap.image = &other;
  Paint();
  EXPECT_EQ(button.GetPreviewBuffer(), (std::vector<uint8_t>{0x41, 0x08}));
}

TEST_F(PreviewTest, NothingToShowDrawsBlack) {
  const std::vector<std::string> black = {"SelectObject(stock black brush)", "SelectObject(stock black pen)",
                                          "Rectangle(0,0,64,32)", "SelectObject(stock black pen)",
                                          "SelectObject(stock white brush)"};
  EXPECT_EQ(Paint(), black);  // no source
  button.SetBrush(&brush);
  bitmap.image = nullptr;
  EXPECT_EQ(Paint(), black);  // no image
  brush.bitmap = nullptr;
  EXPECT_EQ(Paint(), black);  // no bitmap
  brush.bitmap = &bitmap;
  CRawImage colour;
  ASSERT_TRUE(colour.Create(IMG_A8R8G8B8, 4, 4, 1, false, false));
  bitmap.image = &colour;
  EXPECT_EQ(Paint(), black);  // refused image
  Fill(image, 1, {7});
  bitmap.image = &image;
  headless::SetScreenDepth(24);
  EXPECT_EQ(Paint(), black);  // a depth it does not convert to
}

}  // namespace
