// A brush's block in the brush file.
#include <cmath>
#include <string>

#include "plugins/landrik/brush/function_container.h"
#include "plugins/landrik/brush/landrik_bitmap.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/plugin_links.h"
#include "plugins/landrik/stroke/landrik_function.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"
#include "shared/props/number_text.h"

namespace Landrik {
namespace {

// Writes the indent as spaces, then the text, which carries its own newline.
void WriteLine(fs::file* file, int indent, const std::string& text) {
  const std::string line = std::string(static_cast<size_t>(indent), ' ') + text;
  file->Write(line.data(), static_cast<int>(line.size()));
}

// Gives "key( number )\n", the form that NumberValue reads back.
std::string NumberLine(const char* key, float value) {
  return std::string(key) + "( " + Props_FormatFixed(value, 5, 6) + " )\n";
}

// Only the first parameter of a keyword is read; any others are ignored.
const CTCPARSE_PARAM* FirstValue(const CTCPARSE_KEYWORD* key) { return key->params; }

// Null when there is no parameter or the first is not text, so callers must accept null, as
// SetName and FindFunction are given it.
const char* TextValue(const CTCPARSE_KEYWORD* key) {
  const CTCPARSE_PARAM* value = FirstValue(key);
  return value && value->type == CTCPARSE_TYPE_STRING ? static_cast<const CTCPARSE_STRING*>(value)->value : nullptr;
}

// A float value, else 0; a number that is not finite is logged and read as 0.
float NumberValue(const CTCPARSE_KEYWORD* key) {
  const CTCPARSE_PARAM* value = FirstValue(key);
  if (!value || value->type != CTCPARSE_TYPE_FLOAT) return 0.0f;
  const float number = static_cast<const CTCPARSE_FLOAT*>(value)->value;
  if (std::isfinite(number)) return number;
  Log_Printf("[CLandrikBrush::Load] %s is not a finite number\n", key->name);
  return 0.0f;
}

}  // namespace

// The bitmap, function and number checks all come before the first write, so a refused brush adds
// nothing to the file; a bitmap or function save that fails does so after the brush's lines have
// started.
bool CLandrikBrush::Save(fs::file* file, int indent) {
  if (!m_bitmap) {
    Log_Printf("[CLandrikBrush::Save] no bitmap\n");
    return false;
  }
  if (!m_function) {
    Log_Printf("[CLandrikBrush::Save] no function\n");
    return false;
  }
  if (!file) return false;
  if (indent < 0) indent = 0;
  // A nameless brush is written with empty name text.
  const char* name = m_hasName ? m_name.c_str() : "";
  // The reader refuses such a number, and with it the whole file.
  for (float number : {m_power, m_usageDensity, m_fade, m_hardness, m_extent})
    if (!std::isfinite(number)) {
      Log_Printf("[CLandrikBrush::Save] brush %s holds a number that is not finite\n", name);
      return false;
    }
  WriteLine(file, indent, "brush_name( " + Props_QuoteText(name) + ")\n");
  WriteLine(file, indent, "bitmap()\n");
  WriteLine(file, indent, "{\n");
  if (!m_bitmap->Save(file, indent + 2)) {
    Log_Printf("[CLandrikBrush::Save] brush %s failed to save bitmap\n", name);
    return false;
  }
  WriteLine(file, indent, "}\n");
  // The function writes its own lines at the brush's indent.
  if (!m_function->Save(file, indent)) {
    Log_Printf("[CLandrikBrush::Save] brush %s failed to save function\n", name);
    return false;
  }
  WriteLine(file, indent, NumberLine("power_modifier", m_power));
  WriteLine(file, indent, NumberLine("usage_density", m_usageDensity));
  WriteLine(file, indent, NumberLine("fade_factor", m_fade));
  WriteLine(file, indent, NumberLine("hardness", m_hardness));
  WriteLine(file, indent, NumberLine("extent", m_extent));
  // Without a mask path no mask line is written, and Load then leaves the mask untouched.
  if (!m_maskPath.empty()) WriteLine(file, indent, "mask( " + Props_QuoteText(m_maskPath.c_str()) + " )\n");
  return true;
}

// Keys may come in any order, unknown keys are ignored, and a later key overrides an earlier one
// of the same name; numbers absent from the block keep their current values.
bool CLandrikBrush::Load(const CTCPARSE_KEYWORD* first) {
  if (!first) {
    Log_Printf("[CLandrikBrush::Load] no key\n");
    return false;
  }
  // Cleared so that leftovers of an earlier Load cannot make KeepAsRead keep a stale path.
  m_unreadBitmap.clear();
  m_unreadMask.clear();
  for (const CTCPARSE_KEYWORD* key = first; key; key = key->next) {
    if (key->IsNamed("bitmap")) {
      auto* bitmap = new CLandrikBitmap();
      if (bitmap->LoadIni(key->child)) {
        SetBitmap(bitmap);
        m_unreadBitmap.clear();
      } else {
        delete bitmap;
        // Remembered for KeepAsRead; a block without a path leaves it "".
        m_unreadBitmap = CLandrikBitmap::PathIn(key->child);
      }
    } else if (key->IsNamed("function")) {
      const char* name = TextValue(key);
      // A function key without text looks up null and finds nothing, so it fails the whole brush
      // as an unknown name does.
      ILandrikFunction* prototype = BrushLink().Functions().FindFunction(name);
      if (!prototype) {
        Log_Printf("[CLandrikBrush::Load] unrecognized function %s\n", name ? name : "");
        return false;
      }
      ILandrikFunction* clone = prototype->Clone();
      // A function key without a child block takes the prototype's settings; a child block that
      // fails to load leaves the previous function in place.
      if (!key->child || clone->Load(key->child))
        SetFunction(clone);
      else
        delete clone;
    } else if (key->IsNamed("power_modifier")) {
      m_power = NumberValue(key);
    } else if (key->IsNamed("usage_density")) {
      m_usageDensity = NumberValue(key);
    } else if (key->IsNamed("fade_factor")) {
      m_fade = NumberValue(key);
    } else if (key->IsNamed("hardness")) {
      m_hardness = NumberValue(key);
    } else if (key->IsNamed("extent")) {
      m_extent = NumberValue(key);
    } else if (key->IsNamed("brush_name")) {
      SetName(TextValue(key));
    } else if (key->IsNamed("mask")) {
      if (const char* mask = TextValue(key)) {
        LoadMask(mask);
        // The mask text is remembered only when m_maskPath stayed empty after LoadMask.
        m_unreadMask = m_maskPath.empty() ? mask : "";
      }
    }
  }
  return true;
}

// Works only for a brush with no bitmap but a bitmap path remembered by Load: that brush gets a
// bitmap holding only the path, so Save writes the same block back.
bool CLandrikBrush::KeepAsRead() {
  if (m_bitmap || m_unreadBitmap.empty()) return false;
  auto* bitmap = new CLandrikBitmap();
  bitmap->KeepPath(m_unreadBitmap);
  SetBitmap(bitmap);
  // The mask is only written back, never shown.
  ReleaseMask();
  // The mask path that was read but not loaded goes back into m_maskPath so that Save writes it.
  if (!m_unreadMask.empty()) m_maskPath = m_unreadMask;
  m_unreadBitmap.clear();
  m_unreadMask.clear();
  return true;
}

}  // namespace Landrik
