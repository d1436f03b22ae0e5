// The attribute list of the key attributes window: how an item is drawn,
// which editor a click opens over a row's value, and what leaving the
// editor writes into the row and the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/dc.h"
#include "plugins/zozur/dialogs/tests/key_attributes_fixture.h"

namespace testing_zozur {
namespace {

using Names = std::vector<std::string>;

class AttrPropCtrlTest : public KeyAttributesTest {
 protected:
  // The drawing calls of item `index` in a 200 x 20 rectangle at y 40.
  std::vector<std::string> DrawnItem(int index, bool selected) {
    Zozur::CAttrPropCtrl& list = dialog->GetList();
    CClientDC dc(&list);
    DRAWITEMSTRUCT item = {};
    item.itemID = static_cast<UINT>(index);
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hwndItem = list.GetSafeHwnd();
    item.hDC = dc.GetSafeHdc();
    item.rcItem = {0, 40, 200, 60};
    headless::BeginDcCapture();
    list.DrawItem(&item);
    return headless::EndDcCapture();
  }
  int IndexOf(const char* name) {
    const Names names = Listed();
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  }
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(AttrPropCtrlTest, AnItemIsItsNameOnTheLeftAndItsValueOnTheRight) {
  CFilmTrack* light = film->CreateGLLightTrack();
  ASSERT_TRUE(film->AddTrack(light));
  CFilmKey* colour = Open(Put(light, FILMKEY_COLOR, 1.0f));
  colour->colour = Vector3{1.0f, 0.5f, 2.0f};
  dialog->SetKey(nullptr, true);
  struct Expected {
    bool selected;
    std::vector<std::string> has;
  } colourCases[] = {
      {false,
       {"SelectObject(pen 0,1,#000000)", "SelectObject(brush #F0F0F0)", "Rectangle(0,40,100,60)",
        "SelectObject(pen 0,1,#FF0000)", "Rectangle(101,40,200,60)", "SetBkMode(TRANSPARENT)", "TextOut(2,42,\"Color\")",
        "FillSolidRect(101,40,200,60,#FE7FFF)"}},
      {true,
       {"SelectObject(brush #C0C0C0)", "Rectangle(0,40,100,60)", "SelectObject(stock null brush)",
        "Rectangle(101,40,200,60)", "FillSolidRect(101,40,200,60,#FE7FFF)"}},
  };
  for (const Expected& e : colourCases) {
    const std::vector<std::string> lines = DrawnItem(0, e.selected);
    for (const std::string& line : e.has) EXPECT_TRUE(Has(lines, line)) << line << (e.selected ? " selected" : "");
  }

  // Other rows draw their text; enumerations their method name.
  Open(Put(actorTrack, FILMKEY_POSITION, 1.0f));
  EXPECT_TRUE(Has(DrawnItem(0, false), "TextOut(103,42,\"0.00000\")"));
  EXPECT_TRUE(Has(DrawnItem(IndexOf("In type"), false), "TextOut(103,42,\"Smooth\")"));
  // No row, nothing drawn.
  EXPECT_TRUE(DrawnItem(40, false).empty());
}

}  // namespace
}  // namespace testing_zozur
